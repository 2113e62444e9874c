#!/usr/bin/env bash
# The plug-in's window in a real host from Debian: jalv's GTK front end (jalv.gtk3, which embeds
# an LV2's X11 window) loads the built LV2 under a JACK server with the dummy driver, on the X
# display of the caller (scripts/with-xvfb.sh gives a private one). The check waits for the
# plug-in's 1120 x 700 window, photographs the screen into OUT.png, and then asks jalv to quit:
# it fails when the window does not appear or when jalv dies or does not exit cleanly.
#
#   jalv_window.sh BUNDLE.lv2 OUT.png
set -euo pipefail

bundle="$(cd "$1" && pwd)"
shot="$2"
uri="https://fernwick.audio/plugins/gainwright"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
screen="$here/x11_screen.py"

[ -n "${DISPLAY:-}" ] || { echo "no X display: run through scripts/with-xvfb.sh"; exit 1; }
for tool in jackd jalv.gtk3 jack_lsp python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)"; exit 1; }
done

source "$here/jack_session.sh"
export LV2_PATH="$(dirname "$bundle")"
# GTK asks the session bus for its settings and accessibility; there is none here.
export NO_AT_BRIDGE=1 GTK_A11Y=none

start_jack

# The photograph should show the window itself rather than the tour over it: the check's own
# settings file switches the tour off.
printf '{"tourOff": true}\r\n' > "$GW_SETTINGS_FILE"

mkfifo "$work/jalv.in"
stdbuf -oL jalv.gtk3 -n gainwright "$uri" <"$work/jalv.in" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
pids+=($jalv_pid)
exec 3>"$work/jalv.in"

wait_for 20 "jalv.gtk3 did not load $uri" sh -c 'jack_lsp | grep -q "^gainwright:audio_out_2$"'
grep -q "Plugin: *$uri" "$work/jalv.log" || fail "jalv loaded something else"
wait_for 20 "the plug-in's window did not appear in jalv" python3 "$screen" find 1120 700
sleep 1 # let the first polls paint
kill -0 "$jalv_pid" 2>/dev/null || fail "jalv died with the window open"
python3 "$screen" shot "$shot" || fail "could not photograph the screen"
echo "window shown by jalv.gtk3: $(python3 "$screen" find 1120 700 | tr '\n' ' ')"

# jalv quits on a termination signal, closing the window and the plug-in in order.
kill -TERM "$jalv_pid"
status=0
for _ in $(seq 1 100); do
    kill -0 "$jalv_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$jalv_pid" 2>/dev/null && fail "jalv did not quit"
wait "$jalv_pid" || status=$?
[ "$status" -eq 0 ] || fail "jalv exited with status $status on closing"
echo "passed: jalv.gtk3 showed the plug-in's window ($shot) and closed it cleanly"
