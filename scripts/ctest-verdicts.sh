#!/usr/bin/env bash
# ctest-verdicts.sh FILE [BUILD_DIR]: reads the JUnit file of a CTest run (ctest --output-junit
# FILE) and prints one line for each test in it: "passed", "failed" or "skipped", a space, its
# name. With the run's BUILD_DIR, a GoogleTest program (a test whose environment sets
# GTEST_OUTPUT: cmake/test_cases.cmake) counts by its cases instead, each named
# "<test>: <Suite.Case>", read from the file it wrote; a program that wrote none, or ran no case,
# is a failure ("<test>: <why>"), and so is one that failed besides its cases. Under a
# GTEST_FILTER of the caller's, a program that ran no case counts for nothing, and the run fails
# only when the filter matched no case of any of them.
# Fails, printing nothing, when FILE is not such a file (a run that ended before it wrote it).
# ctest-verdicts.sh --clear BUILD_DIR: removes the case files of BUILD_DIR's tests before a run,
# so that none is taken from an earlier one.
set -euo pipefail
if [ "${1:-}" = --clear ]; then
  mode=clear file="" build_dir=${2:?"usage: ctest-verdicts.sh --clear <build folder>"}
else
  mode=verdicts file=${1:?"usage: ctest-verdicts.sh <CTest's JUnit file> [<build folder>]"} build_dir=${2:-}
fi

exec python3 - "$mode" "$file" "$build_dir" <<'PYTHON'
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

mode, junit, build_dir = sys.argv[1:4]

# CTest marks "notrun" both a test that skipped itself and one it could not run at all (its
# program missing, a fixture it needs failed), which its own summary counts as failed; only
# these messages of <skipped> say the test skipped itself.
SKIPPED_ITSELF = ("SKIP_REGULAR_EXPRESSION_MATCHED", "SKIP_RETURN_CODE=")
CASES_SETTING = "GTEST_OUTPUT=xml:"
FILTER = os.environ.get("GTEST_FILTER", "")

def verdict(case):
    status = case.get("status")
    if status == "run":
        return "passed"
    # Disabled by its DISABLED property: it neither ran nor failed.
    if status == "disabled":
        return "skipped"
    skipped = case.find("skipped")
    if status == "notrun" and skipped is not None and \
            skipped.get("message", "").startswith(SKIPPED_ITSELF):
        return "skipped"
    return "failed"

def case_files(build_dir):
    """The file each test of build_dir writes its cases to, by the test's name."""
    listing = subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    files = {}
    for test in json.loads(listing).get("tests", []):
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        for setting in properties.get("ENVIRONMENT", []):
            if setting.startswith(CASES_SETTING):
                # GoogleTest takes a relative path from the folder the program started in.
                folder = properties.get("WORKING_DIRECTORY", build_dir)
                files[test["name"]] = os.path.join(folder, setting[len(CASES_SETTING):])
    return files

def case_verdicts(path):
    """The verdict and name of each case in a GoogleTest XML file; None when there is none."""
    try:
        with open(path, "rb") as file:
            # A failure message may hold the bytes of a text in any code page.
            text = file.read().decode("utf-8", errors="replace")
        root = ElementTree.fromstring(text)
    except (OSError, ElementTree.ParseError):
        return None
    verdicts = []
    for case in root.iter("testcase"):
        name = case.get("classname", "") + "." + case.get("name", "")
        if case.find("failure") is not None or case.find("error") is not None:
            verdicts.append(("failed", name))
        elif case.get("status") == "run" and case.get("result") != "skipped":
            verdicts.append(("passed", name))
        else:  # skipped by GTEST_SKIP, or disabled by its name
            verdicts.append(("skipped", name))
    return verdicts

def test_verdicts(case, files):
    name, test = case.get("name", ""), verdict(case)
    if name not in files:
        return [(test, name)]
    cases = case_verdicts(files[name])
    if cases is None:
        return [("failed", name + ": wrote no results of its cases")] if test == "passed" \
            else [(test, name)]
    lines = [(v, name + ": " + case_name) for v, case_name in cases]
    if test == "failed" and not any(v == "failed" for v, _ in cases):
        lines.append(("failed", name + ": failed besides its cases"))
    elif not cases and not FILTER:
        lines.append(("failed", name + ": no case ran"))
    return lines

if mode == "clear":
    for path in case_files(build_dir).values():
        if os.path.exists(path):
            os.remove(path)
    sys.exit(0)

try:
    cases = list(ElementTree.parse(junit).getroot().iter("testcase"))
except (OSError, ElementTree.ParseError) as error:
    sys.exit("ctest-verdicts: " + str(error))
files = case_files(build_dir) if build_dir else {}
counted = 0
for case in cases:
    lines = test_verdicts(case, files)
    if case.get("name", "") in files:
        counted += len(lines)
    for v, name in lines:
        print(v + " " + name)
if FILTER and counted == 0 and any(case.get("name", "") in files for case in cases):
    print("failed GTEST_FILTER=" + FILTER + ": matched no case")
PYTHON
