#!/usr/bin/env bash
# Runs a command inside a private virtual X display with a small window manager, for the window
# tests that need real windows and mouse input. Starts Xvfb on a free display (Xvfb picks it),
# starts evilwm on it, runs the command with DISPLAY set, then stops both and returns the
# command's exit status.
#
# usage: scripts/with-xvfb.sh COMMAND [ARGS...]
#
# GW_XVFB_SCREEN sets the screen's size and depth (1600x1000x24 unless it names another).
#
# Exit status 2 means the test environment is broken, not that a test failed: Xvfb or the window
# manager could not start (their own messages are printed), or the command line was empty.
set -u

if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGS...]" >&2
    exit 2
fi

for tool in Xvfb evilwm; do
    if ! command -v "$tool" > /dev/null 2>&1; then
        echo "$0: $tool is not installed (apt-get install xvfb xauth evilwm)" >&2
        exit 2
    fi
done

work="$(mktemp -d)"
xvfb_pid=""
wm_pid=""

stop_all() {
    if [ -n "$wm_pid" ]; then kill "$wm_pid" 2> /dev/null; wait "$wm_pid" 2> /dev/null; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2> /dev/null; wait "$xvfb_pid" 2> /dev/null; fi
    rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 130' INT TERM

# -displayfd: Xvfb chooses a free display number itself and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 "${GW_XVFB_SCREEN:-1600x1000x24}" -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!

for _ in $(seq 1 100); do
    if [ -s "$work/display" ]; then break; fi
    if ! kill -0 "$xvfb_pid" 2> /dev/null; then break; fi
    sleep 0.05
done

if [ ! -s "$work/display" ]; then
    echo "$0: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 2
fi

export DISPLAY=":$(tr -d '[:space:]' < "$work/display")"

# evilwm is given the core font "fixed" (xfonts-base, and built into Xvfb): its default
# "variable" names a Helvetica that only the optional 75 and 100 dpi font packages carry. Without
# a font it exits at once, and windows then die with X errors.
evilwm -fn fixed > "$work/wm.log" 2>&1 &
wm_pid=$!

# Give it time to take the display (or to fail), then make sure it is still there.
sleep 0.3
if ! kill -0 "$wm_pid" 2> /dev/null; then
    wait "$wm_pid" 2> /dev/null
    wm_status=$?
    wm_pid=""
    echo "$0: the window manager (evilwm) exited at start with status $wm_status; its output:" >&2
    sed 's/^/    /' "$work/wm.log" >&2
    echo "$0: broken test environment (scripts/setup.sh installs evilwm and the X core fonts)" >&2
    exit 2
fi

"$@"
status=$?
exit $status
