#!/usr/bin/env bash
# Checks the host checks' clean-up (tests/host/started.sh): a process that ignores its SIGTERM is
# named and killed after the grace time instead of holding the check until its time-out, and the
# clean-up fails only when that process is a host (here a stand-in named jalv). Processes that
# stop when asked are waited for, for as long as the grace time.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/gw-stop.XXXXXX")"
trap 'rm -rf "$work"' EXIT
source "$here/../host/started.sh"
stop_grace_seconds=3

fail() { echo "FAILED: $*"; exit 1; }

# sleep under a host's name; an ignored signal stays ignored across exec.
cp "$(command -v sleep)" "$work/jalv"

pids=()
(trap '' TERM; exec sleep 100) &
pids+=($!)
bash -c 'trap "sleep 1; exit 0" TERM; while :; do sleep 0.1; done' &
pids+=($!)
sleep 0.3
status=0
out="$(stop_started)" || status=$?
[ "$status" -eq 0 ] || fail "a JACK tool that would not stop failed the check"
grep -q "^sleep ([0-9]*) did not stop within 3 s of SIGTERM: killed$" <<<"$out" || fail "no word of the stuck tool: $out"
[ "$(grep -c "did not stop" <<<"$out")" -eq 1 ] || fail "a process that stopped in 1 s was reported: $out"
for pid in "${pids[@]}"; do
    kill -0 "$pid" 2>/dev/null && fail "process $pid is still there"
done

pids=()
(trap '' TERM; exec "$work/jalv" 100) &
pids+=($!)
sleep 0.3
status=0
out="$(stop_started)" || status=$?
[ "$status" -eq 1 ] || fail "a host that hung on SIGTERM did not fail the check ($status)"
grep -q "^jalv ([0-9]*) did not stop" <<<"$out" || fail "no word of the stuck host: $out"
echo "passed"
