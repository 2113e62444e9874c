#!/usr/bin/env bash
# The window's size chips in jalv.gtk3 (the LV2's X11 window embedded by suil), driven by
# xdotool on the caller's X display (scripts/with-xvfb.sh, with a screen that holds 150 %): every
# chip changes the plug-in's window in one click, growing and shrinking; jalv's window grows with
# it both ways, keeping the margin it had around it when it opened (never a larger size it once
# had); a drag of the corner grip smaller and then larger does the same; jalv logs no size
# conflict ("natural size must be >= min size").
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
# What jalv's window holds besides the plug-in's (its menu, when it shows one).
opened_top="$(size_of "$top")"
margin_w=$(( ${opened_top%x*} - 1120 )) margin_h=$(( ${opened_top#*x} - 700 ))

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
    expect_dims $(( 1120 * $1 / 100 )) $(( 700 * $1 / 100 )) "one click on $1 %"
}
expect_dims() { # width height what
    # Held for half a second: a size the host does not allow is put back by it after a moment.
    # Exact for a grip drag too: its last motion and its release reach the window (a click or a
    # release left in the X connection's queue used to be lost, leaving the drag a step short).
    local w="$1" h="$2" got top_got held=0
    for _ in $(seq 1 60); do
        got="$(size_of "$plugin")"; top_got="$(size_of "$top")"
        local tw="${top_got%x*}" th="${top_got#*x}" gw="${got%x*}" gh="${got#*x}"
        if [ "$gw" -eq "$w" ] && [ "$gh" -eq "$h" ] \
            && [ "$tw" -eq $(( gw + margin_w )) ] && [ "$th" -eq $(( gh + margin_h )) ]; then
            held=$(( held + 1 )); [ "$held" -ge 5 ] && return 0
        else
            held=0
        fi
        sleep 0.1
    done
    python3 "$screen" shot "$work/../jalv-sizes-fail.png" || true
    fail "after $3: the plug-in's window is $got and jalv's $top_got (want ${w}x${h} and jalv's ${margin_w}x${margin_h} larger)"
}

click_canvas 1086 28
for step in 125 100 150 90 150 100 125 90 100 150; do
    chip "$step"
    expect_size "$step"
    echo "$step %: plug-in $(size_of "$plugin"), jalv $(size_of "$top")"
    scale="$step"
done
# The corner grip, dragged by the same distance both ways from 150 %: its rule keeps the larger of
# the two proposed scales, so 280 px in narrows the window to 125 % and 175 px out grows it back.
grip_drag() { # distance (negative: smaller)
    local x y w h i
    eval "$(xwininfo -id "$plugin" | awk '/Absolute upper-left X/ {print "x=" $4} /Absolute upper-left Y/ {print "y=" $4} /Width:/ {print "w=" $2} /Height:/ {print "h=" $2}')"
    x=$(( x + w - 8 )); y=$(( y + h - 8 ))
    xdotool mousemove "$x" "$y"; sleep 0.2
    xdotool mousedown 1; sleep 0.2
    for i in $(seq 1 10); do
        xdotool mousemove $(( x + $1 * i / 10 )) $(( y + $1 * i / 10 )); sleep 0.05
    done
    sleep 0.2; xdotool mouseup 1; sleep 0.4
}
grip_drag -280
expect_dims 1400 875 "a grip drag 280 px smaller from 150 %"
echo "grip smaller: plug-in $(size_of "$plugin"), jalv $(size_of "$top")"
grip_drag 175
expect_dims 1680 1050 "a grip drag 175 px larger from 125 %"
echo "grip larger: plug-in $(size_of "$plugin"), jalv $(size_of "$top")"
if grep -q "natural size must be >= min size" "$work/jalv.log"; then
    fail "jalv logged a size conflict: $(grep -m1 'natural size' "$work/jalv.log")"
fi
echo "passed: every size chip changed the plug-in's window in one click, both ways, the grip shrank and grew it, and jalv's window followed it both ways"
