#!/usr/bin/env bash
# Checks scripts/install.sh: the bundles land where LV2 and VST3 hosts look for them, and a host
# finds and loads them there. lv2ls/lv2info (lilv, the library most LV2 hosts use) find the LV2;
# the stand-in's plug-in host loads the installed VST3. Everything goes into temporary folders.
#
#   install_check.sh BUILD_DIR GAINWRIGHT_HOST
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
install="$here/../../scripts/install.sh"
build_dir="$1"
host="$2"
uri="https://fernwick.audio/plugins/gainwright"
vst3_binary="Gainwright.vst3/Contents/x86_64-linux/Gainwright.so"

for tool in lv2ls lv2info; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs lilv-utils)"; exit 1; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/gw-install.XXXXXX")"
trap 'rm -rf "$work"' EXIT
export GW_BUILD_DIR="$build_dir"

fail() { echo "FAILED: $*"; exit 1; }

# Fails unless lv2ls lists the plug-in and lv2info places it in the bundle $1, with the
# environment changes that follow (env arguments).
expect_lv2_bundle() {
    local expected="$1"; shift
    env "$@" lv2ls > "$work/lv2ls.txt" 2>&1 || true
    grep -qxF "$uri" "$work/lv2ls.txt" || { cat "$work/lv2ls.txt"; fail "lv2ls ($*) does not list $uri"; }
    env "$@" lv2info "$uri" > "$work/lv2info.txt" 2>&1 || true
    local seen
    seen="$(sed -n 's|^[[:space:]]*Bundle:[[:space:]]*file://||p' "$work/lv2info.txt" | head -1)"
    [ "$seen" = "$expected" ] || { cat "$work/lv2info.txt"; fail "lilv ($*) found the LV2 in '$seen', not in $expected"; }
}

# 1. Into a prefix: PREFIX/lib/lv2 and PREFIX/lib/vst3. Installing twice replaces the bundles.
prefix="$work/prefix"
"$install" --prefix "$prefix" > "$work/install.log" || { cat "$work/install.log"; fail "install --prefix"; }
"$install" --prefix "$prefix" > "$work/install.log" || { cat "$work/install.log"; fail "second install --prefix"; }
[ -z "$(find "$prefix" -name '*.new')" ] || fail "a half-copied bundle is left behind"
expect_lv2_bundle "$prefix/lib/lv2/Gainwright.lv2/" LV2_PATH="$prefix/lib/lv2"
[ -f "$prefix/lib/vst3/$vst3_binary" ] || fail "no $vst3_binary under $prefix/lib/vst3"
HOME="$work" GW_SETTINGS_FILE="$work/settings.json" GW_STYLE_FILE="$work/style.json" \
    XDG_CONFIG_HOME="$work/.config" "$host" check --plugin "$prefix/lib/vst3/Gainwright.vst3" \
    > "$work/check.log" 2>&1 || { cat "$work/check.log"; fail "the installed VST3 does not load"; }
echo "prefix: lilv finds the LV2 in $prefix/lib/lv2, the installed VST3 loads"

# 2. The default: the user's ~/.lv2 and ~/.vst3, which hosts search without being told.
user_home="$work/home"
mkdir -p "$user_home"
HOME="$user_home" "$install" > "$work/install.log" || { cat "$work/install.log"; fail "install (user)"; }
expect_lv2_bundle "$user_home/.lv2/Gainwright.lv2/" -u LV2_PATH HOME="$user_home"
[ -f "$user_home/.vst3/$vst3_binary" ] || fail "no $vst3_binary under ~/.vst3"
echo "user: lilv's default search path finds the LV2 in ~/.lv2, the VST3 is in ~/.vst3"

# 3. Refusals: a bad command line (status 2) and a build folder without bundles (status 1).
expect_status() { # expected status, description, command...
    local expected="$1" what="$2" status=0; shift 2
    "$@" > "$work/refusal.log" 2>&1 || status=$?
    [ "$status" -eq "$expected" ] || { cat "$work/refusal.log"; fail "$what: status $status, expected $expected"; }
}
expect_status 2 "unknown option" "$install" --everywhere
expect_status 2 "--prefix without a folder" "$install" --prefix
expect_status 2 "extra argument" "$install" --system extra
expect_status 1 "nothing built" env GW_BUILD_DIR="$work/empty-build" "$install" --prefix "$work/p2"
grep -q "build first" "$work/refusal.log" || fail "the missing build is not named: $(cat "$work/refusal.log")"
[ ! -e "$work/p2" ] || fail "a failed install created $work/p2"
echo "refusals: bad command lines and a missing build fail and install nothing"
