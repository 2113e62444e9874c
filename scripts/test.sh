#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite with ctest; then runs the
# engine, plug-in and editor suites and the in-process host checks again in a ThreadSanitizer and an
# AddressSanitizer build (the host plays on an audio thread of its own while the message loop
# ticks, so it exercises the processor's threads as a host does).
#   scripts/test.sh            everything
#   GW_SKIP_SANITIZERS=1 scripts/test.sh   only the Release build's suite
# Tests never see the real user folders: HOME, GW_SETTINGS_FILE and GW_STYLE_FILE point into a
# temporary folder for the whole run. Window tests run on a private virtual display.
#
# The run is a list of stages. A failing stage does not stop the later ones (except the set-up,
# without which nothing runs), so one run reports everything; the last lines of the output are
# the summary, one line per stage, and the script fails when any stage failed. To add a stage,
# call `run_stage NAME COMMAND...` for a command that passes or fails, or
# `run_test_stage NAME BUILD_DIR [CTEST ARGS...]` for a ctest run, whose summary line also
# counts the tests run, passed, failed and skipped and names the failing ones.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${GW_JOBS:-$(nproc)}"
# The labels run under the sanitizers; a suite's label is its name, so the suites built are the
# words of the pattern (the host checks need gainwright-host, always built).
SANITIZE_LABELS="${GW_SANITIZE_LABELS:-^(engine|plugin|editor|updater|host)$}"
SANITIZE_SUITES="$(grep -o '[a-z0-9]\+' <<<"$SANITIZE_LABELS" | paste -sd'|' | sed 's/|/\\|/g')"
started=$(date +%s)

# ---- stages and the summary -----------------------------------------------------------------
summary=()        # the summary's lines, stage by stage
failed_stages=()

elapsed() { echo $(( $(date +%s) - $1 )); }
step() { echo; echo "==== $* ($(elapsed "$started") s)"; }

# Records one stage's line: name, result, time taken.
record() { # name, result, seconds
    summary+=("$(printf '%-36s %-28s %5d s' "$1" "$2" "$3")")
}

# run_stage NAME COMMAND...: runs one stage; returns the command's status.
run_stage() {
    local name="$1" stage_started status=0
    shift
    step "$name"
    stage_started=$(date +%s)
    "$@" || status=$?
    if [ "$status" -eq 0 ]; then
        record "$name" "passed" "$(elapsed "$stage_started")"
    else
        record "$name" "FAILED (exit status $status)" "$(elapsed "$stage_started")"
        failed_stages+=("$name")
    fi
    return "$status"
}

# A stage that cannot run because one it needs failed: listed, and counted as failed.
not_run() { # name, reason
    record "$1" "NOT RUN ($2)" 0
    failed_stages+=("$1")
}

# run_test_stage NAME BUILD_DIR [CTEST ARGS...]: ctest on a private display, then the counts.
# Exit status 2 from with-xvfb.sh is a broken test environment; its message is printed above.
run_test_stage() {
    local name="$1" dir="$2" status=0 line
    shift 2
    local junit="$dir/Testing/gw-results.xml" failed_log="$dir/Testing/Temporary/LastTestsFailed.log"
    # ctest leaves the failed list of an earlier run in place when nothing fails.
    rm -f "$junit" "$failed_log"
    run_stage "$name" "$ROOT/scripts/with-xvfb.sh" ctest --test-dir "$dir" --output-on-failure \
        --no-tests=error --output-junit "$junit" -j "$JOBS" "$@" || status=$?
    if [ "$status" -eq 2 ] && [ ! -f "$junit" ]; then
        summary+=("    the test environment is broken: see the message of with-xvfb.sh above")
        return "$status"
    fi
    while IFS= read -r line; do
        summary+=("    $line")
    done < <(python3 "$ROOT/scripts/ctest-summary.py" "$junit" "$failed_log")
    return "$status"
}

print_summary() {
    echo
    echo "==== summary"
    local line
    for line in "${summary[@]}"; do
        echo "$line"
    done
    if [ ${#failed_stages[@]} -gt 0 ]; then
        local names="" name
        for name in "${failed_stages[@]}"; do
            names+="${names:+, }$name"
        done
        echo "==== FAILED: $names (run took $(elapsed "$started") s)"
    else
        echo "==== all stages passed (run took $(elapsed "$started") s)"
    fi
}

finish() {
    print_summary
    [ ${#failed_stages[@]} -eq 0 ]
}

# ---- set-up and the Release build ----------------------------------------------------------
if ! run_stage "setup" "$ROOT/scripts/setup.sh"; then
    finish
    exit 1
fi

# The compiler cache stays in the real home even while the tests run with a temporary one.
export CCACHE_DIR="${CCACHE_DIR:-${HOME:-/root}/.cache/ccache}"

release_built=1
run_stage "build (Release)" "$ROOT/scripts/build.sh" || release_built=0

# ---- the temporary user folders ------------------------------------------------------------
TEST_TMP="$(mktemp -d "${TMPDIR:-/tmp}/gainwright-tests.XXXXXX")"
cleanup() { rm -rf "$TEST_TMP"; }
trap cleanup EXIT
mkdir -p "$TEST_TMP/home"
export HOME="$TEST_TMP/home"
export GW_SETTINGS_FILE="$TEST_TMP/home/settings.json"
export GW_STYLE_FILE="$TEST_TMP/home/style.json"
export XDG_CONFIG_HOME="$TEST_TMP/home/.config"
# An opened window looks for updates: at a loopback port where nothing listens.
export GW_UPDATE_SITE_ROOT="http://127.0.0.1:9"
export GW_UPDATE_DOMAIN="127.0.0.1"

if [ "$release_built" -eq 1 ]; then
    run_test_stage "tests (Release)" "$ROOT/build" || true
else
    not_run "tests (Release)" "the build failed"
fi

# ---- the sanitizer builds ------------------------------------------------------------------
# Configure first, then build only what runs under the sanitizer: the plug-in bundles, the
# plug-in host (a JUCE build of its own) and the benchmarks would only add build time.
build_sanitized() { # sanitizer, build folder
    # Called as a stage, so errexit is off in here: every step returns its failure itself.
    GW_BUILD_DIR="$2" GW_BUILD_TARGETS="gw_engine" \
        "$ROOT/scripts/build.sh" -DGW_SANITIZE="$1" -DGW_BUILD_BENCH=OFF || return
    local suites
    suites="$(ninja -C "$2" -t targets all | sed -n "s/^\\(gw_\\($SANITIZE_SUITES\\)_tests\\|gainwright-host\\): .*/\\1/p" | sort -u | tr '\n' ' ')" || return
    if [ -z "$suites" ]; then
        echo "no test suites to build in $2"
        return 1
    fi
    GW_BUILD_DIR="$2" GW_BUILD_TARGETS="$suites" "$ROOT/scripts/build.sh"
}

if [ "${GW_SKIP_SANITIZERS:-0}" != "1" ]; then
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
    export ASAN_OPTIONS="halt_on_error=1 detect_leaks=0 ${ASAN_OPTIONS:-}"
    export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 ${UBSAN_OPTIONS:-}"
    for sanitizer in thread address; do
        dir="$ROOT/build-$sanitizer"
        if run_stage "build ($sanitizer sanitizer)" build_sanitized "$sanitizer" "$dir"; then
            run_test_stage "tests ($sanitizer sanitizer)" "$dir" -L "$SANITIZE_LABELS" || true
        else
            not_run "tests ($sanitizer sanitizer)" "the build failed"
        fi
    done
fi

# ---- the fuzz targets -------------------------------------------------------------------------
# A bounded run of the fuzz targets (the project-state loader and the readers of the per-user
# files and the update feed, sharing the time); anything they find lands in tests/fuzz/regressions/.
# GW_SKIP_FUZZ=1 skips it, GW_FUZZ_SECONDS sets its length in all (default 60).
if [ "${GW_SKIP_FUZZ:-0}" != "1" ]; then
    run_stage "fuzz (project state, per-user files, feed: ${GW_FUZZ_SECONDS:-60} s)" "$ROOT/scripts/fuzz.sh" || true
fi

finish
