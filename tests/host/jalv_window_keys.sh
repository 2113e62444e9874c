#!/usr/bin/env bash
# The plug-in's window in jalv.gtk3 (an LV2 X11 window embedded by suil), on the caller's X
# display (scripts/with-xvfb.sh gives one, with evilwm, whose focus follows the pointer):
# once the user has clicked in the window, its keys work until the user clicks elsewhere, also
# after the pointer has left the host's window and come back without a click.
#
#   jalv_window_keys.sh BUNDLE.lv2 GAINWRIGHT-HOST MAKE-EXAMPLE-TAKE.py
#
# jalv loads a project analysed by `gainwright-host ride --state-out`. A click on the status
# line below the map (it does nothing else), then the pointer leaves jalv's window for the bare
# screen and comes back; Right selects the first move and X rejects it. A rejection is a change
# to the saved state, which the plug-in tells its host with state:StateChanged on its event
# output: jalv's dump (-d) of what the plug-in sends shows it. Ctrl+Z then takes it back (a
# second notice).
set -euo pipefail

bundle="$(cd "$1" && pwd)"
host="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
take_script="$3"
uri="https://fernwick.audio/plugins/gainwright"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
screen="$here/x11_screen.py"

[ -n "${DISPLAY:-}" ] || { echo "no X display: run through scripts/with-xvfb.sh"; exit 1; }
for tool in jackd jalv.gtk3 jack_lsp xdotool python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)"; exit 1; }
done

session_name=jalvkeys
source "$here/jack_session.sh"
export LV2_PATH="$(dirname "$bundle")"
export NO_AT_BRIDGE=1 GTK_A11Y=none
printf '{"tourOff": true}\r\n' > "$GW_SETTINGS_FILE"

python3 "$take_script" "$work/take.wav" >/dev/null
"$host" ride "$work/take.wav" "$work/ridden.wav" --state-out "$work/project.state" --speed 0 >"$work/ride.log" 2>&1 \
    || fail "gainwright-host ride failed"
python3 "$here/jalv_state_dir.py" "$work/project.state" "$work/statedir"

start_jack
stdbuf -oL jalv.gtk3 -d -n gainwright -l "$work/statedir" "$uri" >"$work/jalv.log" 2>&1 &
pids+=($!)
wait_for 20 "the plug-in's window did not appear in jalv" python3 "$screen" find 1120 700
plugin="$(python3 "$screen" find 1120 700 | head -1)"
sleep 1

notices() { grep -c 'StateChanged' "$work/jalv.log" || true; }
wait_notices() { # count, what
    for _ in $(seq 1 50); do [ "$(notices)" -ge "$1" ] && return 0; sleep 0.1; done
    python3 "$screen" shot "$work/../jalv-keys-fail.png" || true
    fail "$2"
}
[ "$(notices)" -eq 0 ] || fail "the plug-in told of a change before any edit"

xdotool mousemove --window "$plugin" 509 622 click 1
sleep 0.5
# Off the host's window to the bare screen, and back, without a click.
xdotool mousemove 5 5
sleep 0.5
xdotool mousemove --window "$plugin" 509 400
sleep 0.5
xdotool key Right
sleep 0.3
xdotool key x
wait_notices 1 "Right and X after the pointer left and came back did not reject a move"
xdotool mousemove 5 5
sleep 0.5
xdotool mousemove --window "$plugin" 600 400
sleep 0.5
xdotool key ctrl+z
wait_notices 2 "Ctrl+Z after the pointer left and came back did not undo"
echo "passed: the window's keys work after the pointer left jalv's window and came back"
