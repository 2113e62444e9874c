#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite with ctest; then runs the
# engine and plug-in suites and the in-process host checks again in a ThreadSanitizer and an
# AddressSanitizer build (the host plays on an audio thread of its own while the message loop
# ticks, so it exercises the processor's threads as a host does).
#   scripts/test.sh            everything
#   GW_SKIP_SANITIZERS=1 scripts/test.sh   only the Release build's suite
# Tests never see the real user folders: HOME, GW_SETTINGS_FILE and GW_STYLE_FILE point into a
# temporary folder for the whole run. Window tests run on a private virtual display.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${GW_JOBS:-$(nproc)}"
SANITIZE_LABELS="${GW_SANITIZE_LABELS:-^(engine|plugin|host)$}"
started=$(date +%s)

step() { echo; echo "==== $* ($(( $(date +%s) - started )) s)"; }

step "setup"
"$ROOT/scripts/setup.sh"

# The compiler cache stays in the real home even while the tests run with a temporary one.
export CCACHE_DIR="${CCACHE_DIR:-${HOME:-/root}/.cache/ccache}"

step "build (Release)"
"$ROOT/scripts/build.sh"

# ---- the temporary user folders ------------------------------------------------------------
TEST_TMP="$(mktemp -d "${TMPDIR:-/tmp}/gainwright-tests.XXXXXX")"
cleanup() { rm -rf "$TEST_TMP"; }
trap cleanup EXIT
mkdir -p "$TEST_TMP/home"
export HOME="$TEST_TMP/home"
export GW_SETTINGS_FILE="$TEST_TMP/home/settings.json"
export GW_STYLE_FILE="$TEST_TMP/home/style.json"
export XDG_CONFIG_HOME="$TEST_TMP/home/.config"

# A failing stage does not stop the later ones, so one run reports everything; the script fails
# at the end when any stage failed.
failed=()
run_ctest() {
    local name="$1" dir="$2"; shift 2
    if ! "$ROOT/scripts/with-xvfb.sh" ctest --test-dir "$dir" --output-on-failure -j "$JOBS" "$@"; then
        failed+=("$name")
    fi
}

step "tests (Release)"
run_ctest "Release" "$ROOT/build"

if [ "${GW_SKIP_SANITIZERS:-0}" != "1" ]; then
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
    export ASAN_OPTIONS="halt_on_error=1 detect_leaks=0 ${ASAN_OPTIONS:-}"
    export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 ${UBSAN_OPTIONS:-}"
    for sanitizer in thread address; do
        dir="$ROOT/build-$sanitizer"
        step "build ($sanitizer sanitizer)"
        # Configure first, then build only what runs under the sanitizer: the plug-in bundles,
        # the plug-in host (a JUCE build of its own) and the benchmarks would only add build time.
        GW_BUILD_DIR="$dir" GW_BUILD_TARGETS="gw_engine" \
            "$ROOT/scripts/build.sh" -DGW_SANITIZE=$sanitizer -DGW_BUILD_BENCH=OFF
        suites="$(ninja -C "$dir" -t targets all | sed -n 's/^\(gw_\(engine\|plugin\)_tests\|gainwright-host\): .*/\1/p' | sort -u | tr '\n' ' ')"
        if [ -n "$suites" ]; then
            GW_BUILD_DIR="$dir" GW_BUILD_TARGETS="$suites" "$ROOT/scripts/build.sh"
            step "tests ($sanitizer sanitizer: $SANITIZE_LABELS)"
            run_ctest "$sanitizer sanitizer" "$dir" -L "$SANITIZE_LABELS"
        fi
    done
fi

# ---- the project-state fuzz target (a self-contained stage) ----------------------------------
# A bounded run of the loader's fuzz target; anything it finds lands in tests/fuzz/regressions/.
# GW_SKIP_FUZZ=1 skips it, GW_FUZZ_SECONDS sets its length (default 60).
if [ "${GW_SKIP_FUZZ:-0}" != "1" ]; then
    step "fuzz (project state, ${GW_FUZZ_SECONDS:-60} s)"
    if ! "$ROOT/scripts/fuzz.sh"; then
        failed+=("fuzz")
    fi
fi

if [ ${#failed[@]} -gt 0 ]; then
    step "FAILED: ${failed[*]} (after $(( $(date +%s) - started )) s)"
    exit 1
fi
step "all tests passed in $(( $(date +%s) - started )) s"
