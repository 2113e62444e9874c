#!/usr/bin/env bash
# Installs the built plug-in bundles where Linux hosts look for them.
#   scripts/install.sh                 ~/.lv2/Gainwright.lv2 and ~/.vst3/Gainwright.vst3 (this user)
#   scripts/install.sh --system        /usr/local/lib/lv2 and /usr/local/lib/vst3 (every user; root)
#   scripts/install.sh --prefix DIR    DIR/lib/lv2 and DIR/lib/vst3
# It installs what scripts/build.sh (or scripts/run.sh) built in build/ (GW_BUILD_DIR names
# another folder) and builds nothing itself. A bundle already installed there is replaced.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${GW_BUILD_DIR:-$ROOT/build}"
ARTEFACTS="$BUILD_DIR/Gainwright_artefacts/Release"

usage() {
    echo "usage: $0 [--system | --prefix DIR]" >&2
    exit 2
}

case "${1:-}" in
    "")
        : "${HOME:?HOME is not set}"
        lv2_dir="$HOME/.lv2"
        vst3_dir="$HOME/.vst3"
        [ $# -eq 0 ] || usage
        ;;
    --system)
        [ $# -eq 1 ] || usage
        lv2_dir="/usr/local/lib/lv2"
        vst3_dir="/usr/local/lib/vst3"
        ;;
    --prefix)
        [ $# -eq 2 ] && [ -n "$2" ] || usage
        lv2_dir="$2/lib/lv2"
        vst3_dir="$2/lib/vst3"
        ;;
    *)
        usage
        ;;
esac

bundles=("$ARTEFACTS/LV2/Gainwright.lv2" "$ARTEFACTS/VST3/Gainwright.vst3")
for bundle in "${bundles[@]}"; do
    if [ ! -d "$bundle" ]; then
        echo "$0: $bundle is missing: build first (scripts/build.sh)" >&2
        exit 1
    fi
done

# Copied beside the old bundle first and swapped in by renaming, so an interrupted install never
# leaves a half-copied bundle where a host would load it.
install_bundle() {
    local bundle="$1" dir="$2"
    local name target
    name="$(basename "$bundle")"
    target="$dir/$name"
    mkdir -p "$dir"
    rm -rf "$target.new"
    cp -R "$bundle" "$target.new"
    rm -rf "$target"
    mv "$target.new" "$target"
    echo "installed $target"
}

install_bundle "${bundles[0]}" "$lv2_dir"
install_bundle "${bundles[1]}" "$vst3_dir"
