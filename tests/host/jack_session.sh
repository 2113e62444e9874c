# Shared by the checks that run the LV2 in real hosts: a private folder, HOME and the per-user
# files inside it, a JACK server of its own with the dummy driver, and a clean-up that stops every
# process the check started, clients first. Source it, then call start_jack.
#
#   session_name   names the folder and the server (default jalv), set before sourcing
#   log_skip       lines matching it are left out of the logs fail shows (a host's chatter)
#
#   work     the private folder          pids   processes to stop at the end, in start order
#   fail MSG prints MSG and the logs' tails, and exits 1
#   wait_for SECONDS WHAT COMMAND...     retries COMMAND every 0.1 s, fails with WHAT

work="$(mktemp -d "${TMPDIR:-/tmp}/gw-${session_name:-jalv}.XXXXXX")"
pids=()
source "$(dirname "${BASH_SOURCE[0]}")/started.sh"
cleanup() {
    local status=$?
    exec 3>&- 2>/dev/null || true
    stop_started || status=1
    rm -rf "$work"
    exit $status
}
trap cleanup EXIT

mkdir -p "$work/home"
export HOME="$work/home"
export XDG_CONFIG_HOME="$work/home/.config"
export GW_SETTINGS_FILE="$work/home/settings.json"
export GW_STYLE_FILE="$work/home/style.json"
export JACK_DEFAULT_SERVER="gw-${session_name:-jalv}-$$"
export JACK_NO_START_SERVER=1
export JACK_NO_AUDIO_RESERVATION=1

fail() {
    echo "FAILED: $*"
    for log in "$work"/*.log; do
        [ -f "$log" ] || continue
        echo "--- $(basename "$log")"
        if [ -n "${log_skip:-}" ]; then grep -v -e "$log_skip" "$log" | tail -20; else tail -20 "$log"; fi
    done
    exit 1
}

wait_for() { # seconds, description, command...
    local limit="$1" what="$2"; shift 2
    for _ in $(seq 1 $((limit * 10))); do
        if "$@" >/dev/null 2>&1; then return 0; fi
        sleep 0.1
    done
    fail "$what"
}

start_jack() {
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
    pids+=($!)
    wait_for 10 "the JACK server did not start" jack_lsp
}
