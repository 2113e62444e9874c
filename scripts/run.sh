#!/usr/bin/env bash
# The main job: installs what is missing, builds, writes the example take and lets the host
# stand-in list the parameters, capture the take and ride it.
#   scripts/run.sh            (output in build/: example-take.wav, example-ridden.wav)
# GW_SPEED sets the host's playback speed (default 4: four times real time; 1 as a host plays).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SPEED="${GW_SPEED:-4}"

"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh"

HOST="$ROOT/build/gainwright-host"
TAKE="$ROOT/build/example-take.wav"
python3 "$ROOT/scripts/make-example-take.py" "$TAKE"

echo; echo "==== gainwright-host params"
"$HOST" params
echo; echo "==== gainwright-host capture $TAKE"
"$HOST" capture "$TAKE" --speed "$SPEED"
echo; echo "==== gainwright-host ride $TAKE $ROOT/build/example-ridden.wav"
"$HOST" ride "$TAKE" "$ROOT/build/example-ridden.wav" --speed "$SPEED"
