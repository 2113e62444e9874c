#!/usr/bin/env bash
# The plug-in's window in jalv.gtk3 with hostile per-user files and a hostile update feed: every
# file the window and the processor read (the settings, the style file, the update state file and
# the preset folder) holds what crashed or froze the host before (JSON nested 100,000 deep, presets
# that loop the framework's XML parser or overflow its stack, a FIFO named as a preset that blocks
# whoever opens it), and the feed on a loopback server is 100,000 nested arrays. The check waits
# for the window (the editor reads the preset folder before it shows), for the window's automatic
# update check to fetch that feed, and then for jalv to survive reading it; it fails when the
# window does not appear, when jalv dies, or when it does not quit cleanly.
#
#   jalv_hostile.sh BUNDLE.lv2 FEED_SERVER.py OUT.png
set -euo pipefail

bundle="$(cd "$1" && pwd)"
feed_server="$2"
shot="$3"
uri="https://fernwick.audio/plugins/gainwright"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
screen="$here/x11_screen.py"

[ -n "${DISPLAY:-}" ] || { echo "no X display: run through scripts/with-xvfb.sh"; exit 1; }
for tool in jackd jalv.gtk3 jack_lsp python3 mkfifo; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)"; exit 1; }
done

session_name=jalv-hostile
source "$here/jack_session.sh"
export LV2_PATH="$(dirname "$bundle")"
export NO_AT_BRIDGE=1 GTK_A11Y=none

# ---- the hostile files ------------------------------------------------------------------------
nested() { # open close depth [inside]
    python3 -c 'import sys; o, c, n = sys.argv[1], sys.argv[2], int(sys.argv[3]); i = sys.argv[4] if len(sys.argv) > 4 else ""; sys.stdout.write(o * n + i + c * n)' "$@"
}
app_data="$XDG_CONFIG_HOME/Application Support/Fernwick"
presets="$app_data/Gainwright/Presets"
updates="$app_data/Updates"
mkdir -p "$presets" "$updates" "$work/site/files"

# Exactly at the settings file's size limit, and deep enough to overflow the parser's stack.
nested '[' '' 65536 > "$GW_SETTINGS_FILE"
nested '[' ']' 60000 > "$GW_STYLE_FILE"
{ printf '{"gainwright": {"answer": "{}", "checkedAt": 1, "skip": "", "x": '; nested '[' ']' 100000; printf '}}'; } \
    > "$updates/state.json"
printf '<?xml version="1.0"?><GainwrightPreset ride="40"><?p x?>text</GainwrightPreset>' > "$presets/instruction.gwpreset"
{ printf '<GainwrightPreset ride="40">'; nested '<a>' '</a>' 26250; printf '</GainwrightPreset>'; } > "$presets/deep.gwpreset"
printf '<GainwrightPreset ride="60.0" preserve="80.0"' > "$presets/cut.gwpreset"
printf '<GainwrightPreset character="-2147483649" silence="abc"/>' > "$presets/numbers.gwpreset"
mkfifo "$presets/x.gwpreset"

# ---- the hostile feed -------------------------------------------------------------------------
nested '[' '' 100000 > "$work/site/files/updates.json"
python3 "$feed_server" "$work/site" >"$work/feed-server.log" 2>&1 &
pids+=($!)
wait_for 10 "the feed server did not start" test -s "$work/site/port"
export GW_UPDATE_SITE_ROOT="http://127.0.0.1:$(cat "$work/site/port")" GW_UPDATE_DOMAIN=127.0.0.1

start_jack

mkfifo "$work/jalv.in"
stdbuf -oL jalv.gtk3 -n gainwright "$uri" <"$work/jalv.in" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
pids+=($jalv_pid)
exec 3>"$work/jalv.in"

alive() { kill -0 "$jalv_pid" 2>/dev/null; }
wait_for 20 "jalv.gtk3 did not load $uri" sh -c 'jack_lsp | grep -q "^gainwright:audio_out_2$"'
wait_for 20 "the plug-in's window did not appear in jalv (a preset or settings file held it)" python3 "$screen" find 1120 700
alive || fail "jalv died with the window open"

# The window's automatic check fetches the feed; reading it is the moment the host went down.
wait_for 30 "the window's update check never fetched the feed" grep -q "^/updates.json" "$work/site/requests.log"
for _ in $(seq 1 30); do
    alive || fail "jalv died after fetching the hostile feed"
    sleep 0.1
done
python3 "$screen" find 1120 700 >/dev/null || fail "the window went away after the feed was read"
python3 "$screen" shot "$shot" || fail "could not photograph the screen"
alive || fail "jalv died with the hostile files in place"

# The hostile files are where they were: nothing the plug-in read was taken as its own.
[ -p "$presets/x.gwpreset" ] || fail "the FIFO in the preset folder was replaced"

kill -TERM "$jalv_pid"
status=0
for _ in $(seq 1 100); do
    alive || break
    sleep 0.1
done
alive && fail "jalv did not quit"
wait "$jalv_pid" || status=$?
[ "$status" -eq 0 ] || fail "jalv exited with status $status on closing"
echo "passed: jalv.gtk3 kept running with hostile per-user files and a hostile feed ($shot)"
