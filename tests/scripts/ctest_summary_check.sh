#!/usr/bin/env bash
# Checks scripts/ctest-summary.py on a real ctest run of a small made-up suite: one test of each
# outcome ctest knows (passed, failed, timed out, executable missing, skipped, disabled). A
# missing executable counts as failed, as ctest itself counts it, although its JUnit file files
# it under skipped. Then the same folder after a clean run, and a folder where ctest never ran.
#
#   ctest_summary_check.sh [CTEST]
set -euo pipefail

ctest="${1:-ctest}"

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
summarise="$here/../../scripts/ctest-summary.py"
work="$(mktemp -d "${TMPDIR:-/tmp}/gw-summary.XXXXXX")"
trap 'rm -rf "$work"' EXIT

fail() { echo "FAILED: $*"; exit 1; }

# One test of every outcome; with "clean" every test passes or is skipped.
write_suite() {
    local broken="$1"
    {
        echo 'add_test(passes "true")'
        if [ "$broken" = yes ]; then
            echo 'add_test(fails "false")'
            echo 'add_test(hangs "sleep" "10")'
            echo 'set_tests_properties(hangs PROPERTIES TIMEOUT 1)'
            echo 'add_test(missing "/nonexistent/gw-test-binary")'
        fi
        echo 'add_test(skips "sh" "-c" "echo \"[  SKIPPED ] as GoogleTest says it\"")'
        echo 'set_tests_properties(skips PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")'
        echo 'add_test(disabled "true")'
        echo 'set_tests_properties(disabled PROPERTIES DISABLED TRUE)'
    } > "$work/suite/CTestTestfile.cmake"
}

expect_summary() { # description, expected lines...
    local what="$1"; shift
    rm -f "$work/suite/results.xml" "$work/suite/Testing/Temporary/LastTestsFailed.log"
    "$ctest" --test-dir "$work/suite" --output-junit "$work/suite/results.xml" > "$work/ctest.log" 2>&1 || true
    local got expected
    got="$(python3 "$summarise" "$work/suite/results.xml" "$work/suite/Testing/Temporary/LastTestsFailed.log")"
    expected="$(printf '%s\n' "$@")"
    [ "$got" = "$expected" ] || { cat "$work/ctest.log"; fail "$what: got
$got
expected
$expected"; }
}

mkdir -p "$work/suite"
write_suite yes
expect_summary "every outcome" \
    "4 run, 1 passed, 3 failed, 2 skipped" \
    "failed: fails, hangs, missing" \
    "skipped: skips, disabled"

write_suite clean
expect_summary "a clean run after a failing one" \
    "1 run, 1 passed, 0 failed, 2 skipped" \
    "skipped: skips, disabled"

got="$(python3 "$summarise" "$work/none.xml" "$work/none.log")"
[ "$got" = "no test results (ctest did not run to the end)" ] || fail "no results: got '$got'"

status=0
python3 "$summarise" > /dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "no arguments gave status $status, expected 2"
echo "ctest summary: counts and names right for every outcome"
