#!/usr/bin/env bash
# Checks scripts/with-xvfb.sh: the command runs with a display and its status comes back, and a
# window manager that dies at start fails the run with status 2 and its own message (a broken
# test environment, not a test failure). The dying window manager is a stand-in found first on
# PATH that prints evilwm's complaint about missing fonts and exits.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
with_xvfb="$here/../../scripts/with-xvfb.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/gw-xvfb.XXXXXX")"
trap 'rm -rf "$work"' EXIT

fail() { echo "FAILED: $*"; exit 1; }

status=0
"$with_xvfb" sh -c 'test -n "$DISPLAY" && exit 7' || status=$?
[ "$status" -eq 7 ] || fail "the command's status 7 came back as $status"

mkdir "$work/bin"
cat > "$work/bin/evilwm" <<'WM'
#!/bin/sh
echo "couldn't find a font to use: try starting with -fn fontname" >&2
exit 1
WM
chmod +x "$work/bin/evilwm"

status=0
PATH="$work/bin:$PATH" "$with_xvfb" touch "$work/ran" > "$work/out.log" 2>&1 || status=$?
[ "$status" -eq 2 ] || { cat "$work/out.log"; fail "a dead window manager gave status $status, expected 2"; }
[ ! -e "$work/ran" ] || fail "the command ran without a window manager"
grep -q "couldn't find a font to use" "$work/out.log" || { cat "$work/out.log"; fail "the window manager's own message is missing"; }
echo "with-xvfb: status passed through; a dead window manager gives status 2 with its message"
