#!/usr/bin/env bash
# Configures and builds a Release tree with Ninja and ccache.
#   scripts/build.sh [cmake configure arguments...]
# The folder is build/ unless GW_BUILD_DIR names another; GW_BUILD_TARGETS (space separated)
# builds only those targets; GW_JOBS sets the parallelism (default: all cores).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${GW_BUILD_DIR:-$ROOT/build}"
JOBS="${GW_JOBS:-$(nproc)}"

# Paths relative to the source root and the build date macros ignored, so every build folder
# of this checkout (and a fresh clone in another folder) shares the cache.
export CCACHE_BASEDIR="$ROOT"
export CCACHE_SLOPPINESS=time_macros
export CCACHE_NOHASHDIR=1

cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    "$@"

targets=()
for t in ${GW_BUILD_TARGETS:-}; do
    targets+=(--target "$t")
done
cmake --build "$BUILD_DIR" -j "$JOBS" "${targets[@]}"
