#!/usr/bin/env bash
# Builds the project-state fuzz target with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs it for a bounded time over the seed states
# in tests/fuzz/seeds, the kept cases in tests/fuzz/regressions and a working corpus in the build
# folder. Every crash, hang or memory blow-up found is written into tests/fuzz/regressions/ and
# the script fails: commit the file, since the plug-in suite loads every case kept there.
#   scripts/fuzz.sh                    60 seconds
#   GW_FUZZ_SECONDS=600 scripts/fuzz.sh
# GW_FUZZ_BUILD_DIR picks another build folder; GW_JOBS the build's parallelism.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${GW_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
FUZZ_SECONDS="${GW_FUZZ_SECONDS:-60}"
KEPT="$ROOT/tests/fuzz/regressions"

GW_BUILD_DIR="$BUILD_DIR" GW_BUILD_TARGETS="gw_state_fuzz" "$ROOT/scripts/build.sh" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DGW_SANITIZE=fuzzer -DGW_BUILD_TESTS=OFF -DGW_BUILD_BENCH=OFF

# Loading touches no per-user file, but the run gets folders of its own all the same.
RUN_TMP="$(mktemp -d "${TMPDIR:-/tmp}/gainwright-fuzz.XXXXXX")"
trap 'rm -rf "$RUN_TMP"' EXIT
export HOME="$RUN_TMP" XDG_CONFIG_HOME="$RUN_TMP/.config"
export GW_SETTINGS_FILE="$RUN_TMP/settings.json" GW_STYLE_FILE="$RUN_TMP/style.json"

export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1 ${UBSAN_OPTIONS:-}"

corpus="$BUILD_DIR/state-corpus"
mkdir -p "$corpus" "$KEPT"
# -timeout: one state taking seconds is a hang on the host's thread; -rss_limit_mb: a state that
# makes the loader allocate without bound. The first folder receives what the run learns.
"$BUILD_DIR/gw_state_fuzz" "$corpus" "$ROOT/tests/fuzz/seeds" "$KEPT" \
    -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 -max_len=131072 \
    -artifact_prefix="$KEPT/" -print_final_stats=1
