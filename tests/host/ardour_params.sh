#!/usr/bin/env bash
# What Ardour 7 makes of Gainwright's parameters, headless (ardour7-lua on Ardour's dummy backend).
#
#   ardour_params.sh LV2-BUNDLE VST3-BUNDLE GAINWRIGHT-HOST
#
# 1. A session holds the LV2 (track LV2) and the VST3 (track VST3). Ardour's descriptor of each
#    parameter (range, step, integer, enumeration, switch, the labels of a choice) must offer what
#    the processor holds (`gainwright-host params`): see ardour/params_tool.py.
# 2. Values off the steps set through Ardour's controls (Ride 80.4, Source 2.5, Character 1.5,
#    Aim 0.6) are held by the processor as 80, Bass (2), Forward (2), Line -18 (1): its saved
#    state holds those in both formats, and still does once the session is reopened.
# Everything happens in a temporary folder that is also HOME; the test stops what it started.
set -euo pipefail

lv2="$(cd "$1" && pwd)"
vst3="$(cd "$2" && pwd)"
host="$(cd "$(dirname "$3")" && pwd)/$(basename "$3")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/ardour"
py=/usr/bin/python3

for tool in ardour7-lua; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)"; exit 1; }
done

session_name=ardour-params
log_skip=call-slot
source "$(dirname "${BASH_SOURCE[0]}")/jack_session.sh"
source "$(dirname "${BASH_SOURCE[0]}")/ardour_bundles.sh"
# JUCE in the plug-ins opens the X display ":0.0" when DISPLAY is unset; a display nobody serves
# keeps them off any X server that happens to run here.
export DISPLAY=":$((7000 + $$ % 1000))"
install_bundles_for_ardour "$lv2" "$vst3"
write_ardour_config
export_scanned_vst3_id

ardour_lua() { # mode, log
    GW_MODE="$1" timeout 240 ardour7-lua -X "$here/params.lua" >"$work/$2" 2>&1
}

"$host" params >"$work/params.txt"
ardour_lua make make.log || fail "Ardour's session script failed"
grep -q '^saved' "$work/make.log" || fail "Ardour did not save the session"

# 1. The descriptors.
"$py" "$here/params_tool.py" descriptors "$work/make.log" "$work/params.txt" \
    || fail "Ardour's descriptors do not offer what the processor holds"

# 2. The values off the steps, as set and as reopened.
grep '^CONTROL' "$work/make.log"
held="ride=80 source=2 character=2 aimMode=1"
"$py" "$here/params_tool.py" states "$work/sess/sess.ardour" | tee "$work/states.txt"
"$py" "$here/params_tool.py" holds "$work/states.txt" $held || fail "the saved states do not hold what the processor holds"
ardour_lua reopen reopen.log || fail "Ardour could not reopen the session"
grep '^CONTROL' "$work/reopen.log"
"$py" "$here/params_tool.py" states "$work/sess/reopened.ardour" | tee "$work/reopened.txt"
"$py" "$here/params_tool.py" holds "$work/reopened.txt" $held || fail "the reopened session's states do not hold what the processor holds"
echo "passed: Ardour's descriptors of the LV2's and the VST3's parameters offer what the processor holds, and values set off the steps are held on them"
