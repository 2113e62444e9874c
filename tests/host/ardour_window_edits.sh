#!/usr/bin/env bash
# Edits made in the plug-in's own window in Ardour 7 (its GUI, on the caller's X display, which
# scripts/with-xvfb.sh gives; JACK's dummy driver) reach the session: Ardour marks the session
# changed, and its own save keeps them.
#
#   ardour_window_edits.sh LV2-BUNDLE VST3-BUNDLE GAINWRIGHT-HOST MAKE-EXAMPLE-TAKE.py [SHOT.png]
#
# 1. A headless session holds the LV2 (track Stereo) and the VST3 (track StereoVST3), both given
#    a project analysed by `gainwright-host ride --state-out`, and reopens with both windows open.
# 2. Ardour opens it unchanged (its title has no "*"). In each plug-in window in turn: a click
#    takes the keys, the pointer leaves the window and comes back, Right selects the first move
#    and X rejects it. After each, the title of
#    Ardour's window must carry the "*" of a changed session.
# 3. Ctrl+S in Ardour's editor saves it; the saved session holds a rejected move in both.
# 4. Space in the LV2's and in the VST3's window starts and stops Ardour's transport.
# 5. Each size chip changes the LV2's and the VST3's window in one click, both ways, and Ardour's
#    window around each follows it down as well as up.
set -euo pipefail

lv2="$(cd "$1" && pwd)"
vst3="$(cd "$2" && pwd)"
host="$(cd "$(dirname "$3")" && pwd)/$(basename "$3")"
take_script="$4"
shot="${5:-}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
py=/usr/bin/python3
screen="$here/x11_screen.py"

[ -n "${DISPLAY:-}" ] || { echo "no X display: run through scripts/with-xvfb.sh"; exit 1; }
for tool in jackd jack_lsp ardour ardour7-lua xdotool; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)"; exit 1; }
done

session_name=ardourwin
log_skip='ALSA lib\|^$'
source "$here/jack_session.sh"
source "$here/ardour_bundles.sh"
export NO_AT_BRIDGE=1 GTK_A11Y=none
install_bundles_for_ardour "$lv2" "$vst3"
# The windows should show the project, not the tour over it.
printf '{"tourOff": true}\r\n' > "$GW_SETTINGS_FILE"

# Ardour's first start asks nothing (the .a7 marker) and connects to the running JACK server by
# itself (an active JACK engine state and try-autostart-engine).
write_ardour_config '    <Option name="try-autostart-engine" value="1"/>' "$(cat <<'EXTRA'
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="JACK" driver="Dummy" device="Default" input-device="" output-device="" sample-rate="48000"
               buffer-size="512" n-periods="2" input-latency="0" output-latency="0" input-channels="0"
               output-channels="0" active="1" lm-input="" lm-output="" use-buffered-io="0" midi-option="None"
               lru="1700000000">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
EXTRA
)"
touch "$XDG_CONFIG_HOME/ardour7/.a7"
export_scanned_vst3_id

# 1. The session, its analysed project and its open windows.
"$py" "$take_script" "$work/take.wav" >/dev/null
"$host" ride "$work/take.wav" "$work/ridden.wav" --state-out "$work/project.state" --speed 0 >"$work/ride.log" 2>&1 \
    || fail "gainwright-host ride failed"
# Made on the JACK server Ardour reopens it on, so that it has no change of devices to report.
start_jack
timeout 240 ardour7-lua -X "$here/ardour/plugin_session.lua" >"$work/make.log" 2>&1 || fail "Ardour could not make the session"
grep -q '^NO-VST3' "$work/make.log" && fail "Ardour did not find the VST3"
session="$work/sess/sess.ardour"
"$py" "$here/ardour/session_tool.py" inject "$session" "$work/project.state"
"$py" "$here/ardour/saved_edits.py" open-windows "$session"
"$py" "$here/ardour/saved_edits.py" decisions "$session" | tee "$work/before.txt"

ardour "$session" >"$work/ardour.log" 2>&1 &
pids+=($!)

title() { xdotool getwindowname "$main" 2>/dev/null; }
for _ in $(seq 1 1200); do xdotool search --name '^\*?sess - Ardour$' >/dev/null 2>&1 && break; sleep 0.1; done
xdotool search --name '^\*?sess - Ardour$' >/dev/null 2>&1 || { xwininfo -root -tree | grep '"' | head; python3 "$screen" shot "$work/../ardour-fail.png"; fail "Ardour did not open the session"; }
main="$(xdotool search --name '^\*?sess - Ardour$' | head -1)"
wait_for 60 "the plug-in windows did not open" sh -c "[ \$(python3 '$screen' find 1120 700 | wc -l) -ge 2 ]"
sleep 3
[ -n "$shot" ] && python3 "$screen" shot "$shot"

# 2. Each window's edit marks the session changed; Ctrl+S in the editor saves it again.
changed() { title | grep -q '^\*'; }
edit_in() { # window title
    local w
    w="$(xdotool search --name "^$1" | head -1)"
    [ -n "$w" ] || fail "no window \"$1\""
    xdotool windowraise "$w"
    # A click on the status line below the map (it does nothing but take the keys); the pointer
    # leaves for the bare screen and comes back without a click; then the first move and its
    # rejection.
    xdotool mousemove --window "$w" 509 656 click 1
    sleep 0.5
    xdotool mousemove 5 995
    sleep 0.5
    xdotool mousemove --window "$w" 509 400
    sleep 0.5
    xdotool key Right
    sleep 0.3
    xdotool key x
}
save_in_editor() {
    xdotool windowraise "$main"
    xdotool mousemove --window "$main" 600 20 click 1
    xdotool key ctrl+s
    for _ in $(seq 1 100); do changed || return 0; sleep 0.1; done
    fail "Ctrl+S did not save the session ($(title))"
}
# Now and then Ardour takes the session as changed right after opening it (windows it places
# while the session loads): a save first, so that the edits start from an unchanged session.
if changed; then
    echo "note: Ardour opened the session as changed ($(title)); saved before the edits"
    save_in_editor
fi
for name in "Stereo: Gainwright .*LV2" "StereoVST3: Gainwright .*VST3"; do
    edit_in "$name"
    for _ in $(seq 1 100); do changed && break; sleep 0.1; done
    [ -n "$shot" ] && python3 "$screen" shot "${shot%.png}-${name%%:*}.png"
    changed || fail "a move rejected in $name left the session unchanged ($(title))"
    echo "after a rejected move in $name: $(title)"
    save_in_editor
done

# 3. The saved session holds the rejected move of each.
"$py" "$here/ardour/saved_edits.py" decisions "$session" | tee "$work/after.txt"
for track in Stereo StereoVST3; do
    grep -q "^$track .* rejects=1$" "$work/after.txt" || fail "the saved session holds no rejected move for $track"
done

# 4. Keys the window has no use for go on to Ardour: Space pressed in the LV2's and in the VST3's
#    window (each has the keys after a click) starts the transport and stops it again, which
#    moves Ardour's playhead (kept in instant.xml by its save) on from where it stood.
playhead() { grep -o 'playhead="[0-9]*"' "$work/sess/instant.xml" | cut -d'"' -f2 | sort -n | tail -1; }
for name in "Stereo: Gainwright .*LV2" "StereoVST3: Gainwright .*VST3"; do
    before="$(playhead)"
    w="$(xdotool search --name "^$name" | head -1)"
    xdotool windowraise "$w"
    xdotool mousemove --window "$w" 509 656 click 1
    sleep 0.5
    xdotool key space
    sleep 1.5
    xdotool key space
    sleep 0.5
    # The transport's move marks the session changed; saving it writes where the playhead is.
    xdotool windowraise "$main"
    xdotool mousemove --window "$main" 600 20 click 1
    xdotool key ctrl+s
    for _ in $(seq 1 50); do [ "$(playhead)" != "$before" ] && break; sleep 0.1; done
    after="$(playhead)"
    echo "Space in $name: Ardour's playhead from ${before:-none} to ${after:-none}"
    [ -n "$after" ] && [ "$after" -gt "$(( ${before:-0} + 4800 ))" ] || fail "Space in $name did not reach Ardour's transport"
done
# 5. The size chips change each plug-in's own window in one click, growing and shrinking, and
#    Ardour's window around it follows, both ways: it keeps the margin it had around the plug-in's
#    window when it opened (its toolbar), never a larger size it once had.
size_of() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
chips_in() { # window title, steps...
    local name="$1" w plugin scale=100 step i want held got outer margin_w margin_h
    shift
    w="$(xdotool search --name "^$name" | head -1)"
    [ -n "$w" ] || fail "no window \"$name\""
    xdotool windowraise "$w"
    sleep 0.5
    # The plug-in's own window: the innermost of the 1120 x 700 ones inside Ardour's.
    plugin="$(xwininfo -tree -id "$w" | awk '/ 1120x700\+/ {print $1}' | tail -1)"
    [ -n "$plugin" ] || fail "no 1120 x 700 window of the plug-in's in $name"
    outer="$(size_of "$w")"
    margin_w=$(( ${outer%x*} - 1120 )) margin_h=$(( ${outer#*x} - 700 ))
    xdotool mousemove --window "$plugin" 1086 28 click 1
    sleep 0.5
    for step in "$@"; do
        case "$step" in 90) i=0 ;; 100) i=1 ;; 125) i=2 ;; 150) i=3 ;; esac
        xdotool mousemove --window "$plugin" $(( (875 + 63 * i) * scale / 100 )) $(( 160 * scale / 100 )) click 1
        want="$(( 1120 * step / 100 ))x$(( 700 * step / 100 ))"
        local want_outer="$(( 1120 * step / 100 + margin_w ))x$(( 700 * step / 100 + margin_h ))"
        held=0
        for _ in $(seq 1 60); do
            got="$(size_of "$plugin")" outer="$(size_of "$w")"
            if [ "$got" = "$want" ] && [ "$outer" = "$want_outer" ]; then
                held=$(( held + 1 )); [ "$held" -ge 5 ] && break
            else
                held=0
            fi
            sleep 0.1
        done
        [ "$held" -ge 5 ] || { python3 "$screen" shot "$work/../ardour-sizes-fail.png" || true
            fail "after one click on $step % in $name: the plug-in's window is $got (want $want), Ardour's $outer (want $want_outer)"; }
        echo "$step % in $name: the plug-in's window $got, Ardour's $outer"
        scale="$step"
    done
}
chips_in "Stereo: Gainwright .*LV2" 125 100 90 150 100
chips_in "StereoVST3: Gainwright .*VST3" 125 100 90 150 100 125 90 100
echo "passed: a move rejected in the LV2's and the VST3's window marks Ardour's session changed, Ardour's save keeps it, Space in the LV2's and the VST3's window starts Ardour's transport, and each plug-in's window, LV2 and VST3, takes each size chip both ways with Ardour's window following it"
