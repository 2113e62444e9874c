#!/usr/bin/env bash
# The built LV2 and VST3 in Ardour 7, headless (Debian's ardour: ardour7-lua, ardour7-export).
#
#   ardour_checks.sh LV2-BUNDLE VST3-BUNDLE GAINWRIGHT-HOST MAKE-EXAMPLE-TAKE.py
#
# 1. A session with the tracks Mono (one input) and Stereo holding the LV2 and StereoVST3 holding
#    the VST3 records the example take played in through a JACK server with the dummy driver.
#    Right after insertion Ardour's controls of the LV2 show the processor's defaults.
# 2. Values set through Ardour's controls by the values the bundle gives the choices' labels
#    (Source "Vocal", Character "Forward", Aim "Off") reach the processor as those choices: the
#    saved LV2 states hold them, and the controls of the reopened session show what they hold.
# 3. A project analysed by `gainwright-host ride --state-out` goes into every Gainwright of the
#    session, whose regions start the take at timeline 0, and `ardour7-export` renders each track
#    offline (freewheel) on its own. Each export must match `gainwright-host play --state-in` of
#    the same state over the audio the track holds, within -90 dBFS RMS.
# Everything happens in a temporary folder that is also HOME; the test stops what it started.
set -euo pipefail

lv2="$(cd "$1" && pwd)"
vst3="$(cd "$2" && pwd)"
host="$(cd "$(dirname "$3")" && pwd)/$(basename "$3")"
take_script="$4"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/ardour"
py=/usr/bin/python3 # python3-jack-client and numpy are Debian's
limit_dbfs=-90

for tool in jackd jack_lsp ardour7-lua ardour7-export sox; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)"; exit 1; }
done

session_name=ardour
log_skip=call-slot
source "$(dirname "${BASH_SOURCE[0]}")/jack_session.sh"
source "$(dirname "${BASH_SOURCE[0]}")/ardour_bundles.sh"
# JUCE in the plug-ins opens the X display ":0.0" when DISPLAY is unset; a display nobody serves
# keeps them off any X server that happens to run here (and off its going away mid-test).
export DISPLAY=":$((7000 + $$ % 1000))"
install_bundles_for_ardour "$lv2" "$vst3"
write_ardour_config
export_scanned_vst3_id

"$py" "$take_script" "$work/take.wav" >/dev/null
"$host" ride "$work/take.wav" "$work/ridden.wav" --state-out "$work/project.state" --speed 0 >"$work/ride.log" 2>&1 \
    || fail "gainwright-host ride failed"
export GW_SECS="$(sox --i -D "$work/take.wav" | awk '{printf "%d", $1 + 1}')"

start_jack

ardour_lua() { # mode, log
    GW_MODE="$1" timeout 240 ardour7-lua -X "$here/session.lua" >"$work/$2" 2>&1
}

# 1. Record the take into the three tracks while Ardour rolls.
ardour_lua make make.log &
ardour=$!
pids+=($ardour)
for _ in $(seq 1 600); do grep -q '^REC-READY' "$work/make.log" 2>/dev/null && break; kill -0 $ardour 2>/dev/null || break; sleep 0.1; done
grep -q '^REC-READY' "$work/make.log" || fail "Ardour did not start recording"
"$py" "$here/jplay.py" "$work/take.wav" '1=ardour:Mono/audio_in 1' \
    '1=ardour:Stereo/audio_in 1' '2=ardour:Stereo/audio_in 2' \
    '1=ardour:StereoVST3/audio_in 1' '2=ardour:StereoVST3/audio_in 2' >"$work/jplay.log" 2>&1 || fail "the player failed"
wait $ardour || fail "Ardour's session script failed"
grep -q '^NO-VST3' "$work/make.log" && fail "Ardour did not find the VST3"
grep -q '^saved' "$work/make.log" || fail "Ardour did not save the session"
grep '^VALUE' "$work/make.log"
"$host" params >"$work/params.txt"
"$py" "$here/session_tool.py" host-values "$work/make.log" inserted "$work/params.txt" \
    || fail "right after insertion Ardour's controls do not show the processor's defaults"
# The rest needs no JACK: Ardour moves regions and exports on its own dummy backend.
stop_started
pids=()

# 2. The labels' values reach the processor as their choices.
"$py" "$here/session_tool.py" states "$work/sess/sess.ardour" | tee "$work/states.txt"
for track in Mono Stereo; do
    line="$(grep "^$track " "$work/states.txt")" || fail "no LV2 state saved for $track"
    for want in ride=80 source=1 character=2 aimMode=0 split=1; do
        grep -qw "$want" <<<"$line" || fail "$track: the saved state holds no $want ($line)"
    done
done

# 3. The take starts at timeline 0, the analysed project goes in, each track is exported alone.
audio="$work/sess/interchange/sess/audiofiles"
align="$("$py" "$here/session_tool.py" lag "$work/take.wav" "$audio/Take1_Stereo-1%L.wav")"
echo "the take starts $align frames into the recording"
GW_ALIGN="$align" ardour_lua align align.log || fail "Ardour could not move the regions"
grep '^REGION' "$work/align.log"
grep '^VALUE' "$work/align.log"
"$py" "$here/session_tool.py" host-values "$work/align.log" reopened "$work/params.txt" "$work/states.txt" \
    || fail "in the reopened session Ardour's controls do not show the values the processor holds"
"$py" "$here/session_tool.py" inject "$work/sess/aligned.ardour" "$work/project.state"

frames="$(sox --i -s "$work/take.wav")"
sox "$audio/Take1_Mono-1.wav" "$work/in-Mono.wav" trim "${align}s" "${frames}s" remix 1 1
for track in Stereo StereoVST3; do
    sox -M "$audio/Take1_$track-1%L.wav" "$audio/Take1_$track-1%R.wav" "$work/in-$track.wav" trim "${align}s" "${frames}s"
done

tracks="Mono Stereo StereoVST3"
for track in $tracks; do
    "$py" "$here/session_tool.py" only "$work/sess/aligned.ardour" "$work/sess/only-$track.ardour" "$track"
    # Ardour 7.3 sometimes aborts while it frees its export channels after writing the file.
    for attempt in 1 2 3; do
        rc=0
        timeout 240 ardour7-export -b float -o "$work/export-$track.wav" "$work/sess" "only-$track" >"$work/export-$track.log" 2>&1 || rc=$?
        [ $rc -eq 0 ] && break
        echo "ardour7-export of $track ended with $rc (attempt $attempt)"
    done
    [ $rc -eq 0 ] || fail "ardour7-export of $track failed"
    "$host" play "$work/in-$track.wav" "$work/ref-$track.wav" --state-in "$work/project.state" --speed 0 >"$work/play-$track.log" 2>&1 \
        || fail "gainwright-host play failed for $track"
    "$py" "$here/session_tool.py" compare "$work/in-$track.wav" "$work/export-$track.wav"
    "$py" "$here/session_tool.py" compare "$work/ref-$track.wav" "$work/export-$track.wav" "$limit_dbfs" || fail "$track's export does not ride"
done
echo "passed: Ardour's choices reach the processor, and offline exports ($tracks) ride as gainwright-host plays the project"
