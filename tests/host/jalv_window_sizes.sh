#!/usr/bin/env bash
# The window's size chips in jalv.gtk3 (the LV2's X11 window embedded by suil), driven by
# xdotool on the caller's X display (scripts/with-xvfb.sh, with a screen that holds 150 %): every
# chip changes the plug-in's window in one click, growing and shrinking; jalv's window grows with
# it and never stays smaller; jalv logs no size conflict ("natural size must be >= min size").
# (jalv's own window keeps a larger size it once had: GTK leaves a window the user may resize at
# its size when what it holds gets smaller.)
#
#   jalv_window_sizes.sh BUNDLE.lv2
set -euo pipefail

bundle="$(cd "$1" && pwd)"
uri="https://fernwick.audio/plugins/gainwright"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
screen="$here/x11_screen.py"

[ -n "${DISPLAY:-}" ] || { echo "no X display: run through scripts/with-xvfb.sh"; exit 1; }
for tool in jackd jalv.gtk3 jack_lsp xdotool xwininfo python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)"; exit 1; }
done

session_name=jalvsizes
source "$here/jack_session.sh"
export LV2_PATH="$(dirname "$bundle")"
export NO_AT_BRIDGE=1 GTK_A11Y=none
printf '{"tourOff": true}\r\n' > "$GW_SETTINGS_FILE"

start_jack
stdbuf -oL jalv.gtk3 -n gainwright "$uri" >"$work/jalv.log" 2>&1 &
pids+=($!)
wait_for 20 "the plug-in's window did not appear in jalv" python3 "$screen" find 1120 700
# The plug-in's own window: of the windows 1120 x 700 (it, and jalv's and the window manager's
# around it), the one whose size hints JUCE wrote as the size it placed.
plugin=""
for w in $(python3 "$screen" find 1120 700); do
    if xprop -id "$w" WM_NORMAL_HINTS | grep -q "user specified size"; then plugin="$w"; fi
done
[ -n "$plugin" ] || fail "no window of the plug-in's among the 1120 x 700 ones"
top="$(xdotool search --name '^Gainwright$' | head -1)"
[ -n "$top" ] || fail "no jalv window named Gainwright"
sleep 1

size_of() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
scale=100
# The centres on the 1120 x 700 canvas of the "···" button and of the size chips in its panel,
# which stays open while the chips are clicked.
click_canvas() { # x y on the canvas at the current scale
    xdotool mousemove --window "$plugin" $(( $1 * scale / 100 )) $(( $2 * scale / 100 )) click 1
    sleep 0.4
}
chip() { # percent
    local i
    case "$1" in 90) i=0 ;; 100) i=1 ;; 125) i=2 ;; 150) i=3 ;; esac
    click_canvas $(( 875 + 63 * i )) 160
}
expect_size() { # percent
    # Held for half a second: a size the host does not allow is put back by it after a moment.
    local w=$(( 1120 * $1 / 100 )) h=$(( 700 * $1 / 100 )) got top_got held=0
    for _ in $(seq 1 60); do
        got="$(size_of "$plugin")"; top_got="$(size_of "$top")"
        local tw="${top_got%x*}" th="${top_got#*x}"
        if [ "$got" = "${w}x${h}" ] && [ "$tw" -ge "$w" ] && [ "$th" -ge "$h" ]; then
            held=$(( held + 1 )); [ "$held" -ge 5 ] && return 0
        else
            held=0
        fi
        sleep 0.1
    done
    python3 "$screen" shot "$work/../jalv-sizes-fail.png" || true
    fail "after one click on $1 %: the plug-in's window is $got and jalv's $top_got (want ${w}x${h})"
}

click_canvas 1086 28
for step in 125 100 150 90 150 100 125 90 100 150; do
    chip "$step"
    expect_size "$step"
    echo "$step %: plug-in $(size_of "$plugin"), jalv $(size_of "$top")"
    scale="$step"
done
if grep -q "natural size must be >= min size" "$work/jalv.log"; then
    fail "jalv logged a size conflict: $(grep -m1 'natural size' "$work/jalv.log")"
fi
echo "passed: every size chip changed the plug-in's window in one click, both ways, and jalv's window held it"
