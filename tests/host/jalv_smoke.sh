#!/usr/bin/env bash
# Smoke test of the built LV2 in a real host from Debian: jalv under a JACK server with the
# dummy driver. jack-play plays a generated part into the plug-in, jack_capture records what
# comes out, and jack_transport starts and stops the transport (the plug-in sees the position
# the way LV2 hosts send it). Nothing has been analysed, so the plug-in must pass the audio
# through at unity gain. The test starts its own server under a name of its own and stops
# everything it started.
#
#   jalv_smoke.sh BUNDLE.lv2 MAKE-EXAMPLE-TAKE.py [GAIN-DB SYMBOL=VALUE ...]
#
# With a gain and control values, jalv sets those controls (-c) before it runs the plug-in, and
# the audio must come out at that gain: the values of the control ports reach the processor.
set -euo pipefail

bundle="$(cd "$1" && pwd)"
take_script="$2"
gain_db="${3:-0}"
controls=()
for c in "${@:4}"; do controls+=(-c "$c"); done
uri="https://fernwick.audio/plugins/gainwright"
seconds=5

for tool in jackd jalv jack-play jack_capture jack_transport jack_lsp sox; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)"; exit 1; }
done

source "$(dirname "${BASH_SOURCE[0]}")/jack_session.sh"
export LV2_PATH="$(dirname "$bundle")"

python3 "$take_script" "$work/full.wav" >/dev/null
sox "$work/full.wav" "$work/part.wav" trim 0 "$seconds"

start_jack

# jalv reads commands from its standard input and quits at its end: keep it open. Line
# buffering lets the log show what it loaded while it still runs.
mkfifo "$work/jalv.in"
stdbuf -oL jalv -n gainwright -x "${controls[@]}" "$uri" <"$work/jalv.in" >"$work/jalv.log" 2>&1 &
pids+=($!)
exec 3>"$work/jalv.in"
wait_for 15 "jalv did not load $uri" sh -c 'jack_lsp | grep -q "^gainwright:audio_out_2$"'
grep -q "Plugin: *$uri" "$work/jalv.log" || fail "jalv loaded something else"

jack_capture --daemon --jack-transport --channels 2 \
    --port gainwright:audio_out_1 --port gainwright:audio_out_2 \
    --filename "$work/captured.wav" >"$work/capture.log" 2>&1 &
capture_pid=$!
pids+=($capture_pid)
JACK_PLAY_CONNECT_TO='gainwright:audio_in_%d' jack-play -t -u -n player "$work/part.wav" >"$work/play.log" 2>&1 &
pids+=($!)
wait_for 10 "the player and the recorder did not connect" \
    sh -c 'jack_lsp -c gainwright:audio_in_2 | grep -q player: && jack_lsp -c gainwright:audio_out_2 | grep -q jack_capture:'

echo play | timeout 10 jack_transport >"$work/transport.log" 2>&1
sleep $((seconds + 1))
echo stop | timeout 10 jack_transport >>"$work/transport.log" 2>&1
# The recorder ends by itself when the transport stops.
for _ in $(seq 1 100); do
    kill -0 "$capture_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$capture_pid" 2>/dev/null && fail "jack_capture did not stop with the transport"
[ -s "$work/captured.wav" ] || fail "nothing recorded"

stat_of() { # file, sox stat name
    sox "$1" -n stats 2>&1 | awk -v key="$2" 'index($0, key) == 1 { print $4; exit }'
}
in_peak="$(stat_of "$work/part.wav" "Pk lev dB")"
out_peak="$(stat_of "$work/captured.wav" "Pk lev dB")"
in_rms="$(stat_of "$work/part.wav" "RMS Pk dB")"
out_rms="$(stat_of "$work/captured.wav" "RMS Pk dB")"
echo "played peak $in_peak dB, loudest 50 ms $in_rms dB; recorded peak $out_peak dB, loudest 50 ms $out_rms dB"
python3 - "$in_peak" "$out_peak" "$in_rms" "$out_rms" "$gain_db" <<'EOF' || fail "the plug-in did not pass the audio at $gain_db dB"
import sys
a, b, c, d, g = (float(x) for x in sys.argv[1:])
sys.exit(0 if abs(a + g - b) < 1.0 and abs(c + g - d) < 1.0 else 1)
EOF
echo "passed: jalv ran $uri and passed the audio at $gain_db dB ${controls[*]}"
