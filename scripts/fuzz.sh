#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs each for a bounded slice of the run: the project-state loader half of
# it, the readers of outside text (the update feed, the update state file, the settings, style
# and preset files) the other half between them. Each starts from its seeds in tests/fuzz/seeds
# (the state's at the top, every reader's in a folder named for it), the cases kept before and
# a working corpus in the build folder. Every crash, hang or memory blow-up found is written into
# tests/fuzz/regressions/ (a reader's into its folder there) and the script fails: commit the
# file, since the plug-in suite runs every case kept there.
#   scripts/fuzz.sh                    60 seconds in all
#   GW_FUZZ_SECONDS=600 scripts/fuzz.sh
# GW_FUZZ_BUILD_DIR picks another build folder; GW_JOBS the build's parallelism.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${GW_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
FUZZ_SECONDS="${GW_FUZZ_SECONDS:-60}"
SEEDS="$ROOT/tests/fuzz/seeds"
KEPT="$ROOT/tests/fuzz/regressions"
READERS="feed update-state settings style preset"

targets="gw_state_fuzz"
for reader in $READERS; do
    targets="$targets gw_${reader//-/_}_fuzz"
done
GW_BUILD_DIR="$BUILD_DIR" GW_BUILD_TARGETS="$targets" "$ROOT/scripts/build.sh" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DGW_SANITIZE=fuzzer -DGW_BUILD_TESTS=OFF -DGW_BUILD_BENCH=OFF

# The targets put the files they read in folders of their own; the run gets its own all the same.
RUN_TMP="$(mktemp -d "${TMPDIR:-/tmp}/gainwright-fuzz.XXXXXX")"
trap 'rm -rf "$RUN_TMP"' EXIT
export HOME="$RUN_TMP" XDG_CONFIG_HOME="$RUN_TMP/.config" TMPDIR="$RUN_TMP"
export GW_SETTINGS_FILE="$RUN_TMP/settings.json" GW_STYLE_FILE="$RUN_TMP/style.json"

export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1 ${UBSAN_OPTIONS:-}"

# Half the time for the state, the rest shared; every target gets at least a few seconds.
readers_count=$(echo $READERS | wc -w)
state_seconds=$(( FUZZ_SECONDS / 2 > 5 ? FUZZ_SECONDS / 2 : 5 ))
reader_seconds=$(( (FUZZ_SECONDS - FUZZ_SECONDS / 2) / readers_count ))
reader_seconds=$(( reader_seconds > 3 ? reader_seconds : 3 ))

# -timeout: one input taking seconds is a hang on the host's thread; -rss_limit_mb: an input
# that makes the reader allocate without bound. The first folder receives what the run learns.
fuzz() { # target, seconds, max length, corpus, kept folder, seed folder
    mkdir -p "$4" "$5"
    "$BUILD_DIR/$1" "$4" "$6" "$5" \
        -max_total_time="$2" -timeout=10 -rss_limit_mb=2048 -max_len="$3" \
        -artifact_prefix="$5/" -print_final_stats=1
}

status=0
fuzz gw_state_fuzz "$state_seconds" 131072 "$BUILD_DIR/state-corpus" "$KEPT" "$SEEDS" || status=1
for reader in $READERS; do
    echo "fuzz: $reader for $reader_seconds s"
    fuzz "gw_${reader//-/_}_fuzz" "$reader_seconds" 65536 "$BUILD_DIR/$reader-corpus" "$KEPT/$reader" "$SEEDS/$reader" \
        || status=1
done
exit $status
