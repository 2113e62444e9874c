#!/usr/bin/env bash
# Configures and builds a Release tree with Ninja and ccache.
#   scripts/build.sh [cmake configure arguments...]
# The folder is build/ unless GW_BUILD_DIR names another; GW_BUILD_TARGETS (space separated)
# builds only those targets; GW_JOBS sets the parallelism (default: all cores).
# When the output is not a terminal, a progress line comes every GW_PROGRESS_SECONDS (default
# 10; 0 turns it off) while no build step finishes.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${GW_BUILD_DIR:-$ROOT/build}"
JOBS="${GW_JOBS:-$(nproc)}"
PROGRESS_SECONDS="${GW_PROGRESS_SECONDS:-10}"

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
run_build() { cmake --build "$BUILD_DIR" -j "$JOBS" "${targets[@]}"; }

# On a terminal ninja shows its own status line, which names the step running.
if [ -t 1 ] || [ "$PROGRESS_SECONDS" -le 0 ]; then
    run_build
    exit 0
fi

# Otherwise ninja prints a step only when it has finished, and one compile of JUCE's amalgamated
# GUI sources under a sanitizer takes minutes: without a sign of life the log looks hung. The
# last "[done/total]" ninja printed is kept in a file; while it gets no newer, a line says how
# far the build is.
export NINJA_STATUS="[%f/%t] "
last_step="$(mktemp)"
started=$(date +%s)
report_progress() {
    while sleep "$PROGRESS_SECONDS" < /dev/null > /dev/null 2>&1; do
        if [ $(( $(date +%s) - $(stat -c %Y "$last_step") )) -ge "$PROGRESS_SECONDS" ]; then
            local done_total
            done_total="$(cat "$last_step")"
            echo "build: still working after $(( $(date +%s) - started )) s, ${done_total:-0/?} steps done"
        fi
    done
}
report_progress &
progress_pid=$!
stop_progress() {
    local status=$?
    kill "$progress_pid" 2> /dev/null || true
    wait "$progress_pid" 2> /dev/null || true
    rm -f "$last_step"
    return $status
}
trap stop_progress EXIT

run_build 2>&1 | while IFS= read -r line; do
    printf '%s\n' "$line"
    if [[ "$line" =~ ^\[([0-9]+/[0-9]+)\] ]]; then
        printf '%s\n' "${BASH_REMATCH[1]}" > "$last_step"
    fi
done
