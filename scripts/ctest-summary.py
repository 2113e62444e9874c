#!/usr/bin/env python3
"""Sums up one ctest run for the end of scripts/test.sh.

    ctest-summary.py JUNIT.xml LAST_TESTS_FAILED.log

JUNIT.xml is what `ctest --output-junit` wrote; LAST_TESTS_FAILED.log is ctest's own list of the
tests it counts as failed (Testing/Temporary/LastTestsFailed.log, "NUMBER:NAME" lines; absent
when nothing failed). That list is what decides failure: the JUnit file files a test whose
executable is missing under skipped. Prints "N run, P passed, F failed, S skipped", then a
"failed:" line and a "skipped:" line naming the tests when there are any.
"""
import sys
import xml.etree.ElementTree as ET

NAMES_SHOWN = 40


def failed_names(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = [line.strip() for line in f]
    except FileNotFoundError:
        return []
    return [line.split(":", 1)[1] if ":" in line else line for line in lines if line]


def test_cases(path):
    """(name, status) of every test in the JUnit file, or None when there is no readable file."""
    try:
        root = ET.parse(path).getroot()
    except (FileNotFoundError, ET.ParseError):
        return None
    return [(case.get("name", ""), case.get("status", "")) for case in root.iter("testcase")]


def named(label, names):
    shown = ", ".join(names[:NAMES_SHOWN])
    more = len(names) - NAMES_SHOWN
    return f"{label}: {shown}" + (f" and {more} more" if more > 0 else "")


def summary_lines(cases, failed):
    if cases is None:
        return ["no test results (ctest did not run to the end)"] + ([named("failed", failed)] if failed else [])
    failed_set = set(failed)
    skipped = [name for name, status in cases if name not in failed_set and status in ("notrun", "disabled")]
    run = len(cases) - len(skipped)
    lines = [f"{run} run, {run - len(failed)} passed, {len(failed)} failed, {len(skipped)} skipped"]
    if failed:
        lines.append(named("failed", failed))
    if skipped:
        lines.append(named("skipped", skipped))
    return lines


def main(argv):
    if len(argv) != 3:
        print("usage: ctest-summary.py JUNIT.xml LAST_TESTS_FAILED.log", file=sys.stderr)
        return 2
    for line in summary_lines(test_cases(argv[1]), failed_names(argv[2])):
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
