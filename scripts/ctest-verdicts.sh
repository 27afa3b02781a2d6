#!/usr/bin/env bash
# ctest-verdicts.sh FILE: reads the JUnit file of a CTest run (ctest --output-junit FILE) and
# prints one line for each test in it: "passed", "failed" or "skipped", a space, its name.
# Fails, printing nothing, when FILE is not such a file (a run that ended before it wrote it).
set -euo pipefail
file=${1:?"usage: ctest-verdicts.sh <CTest's JUnit file>"}

exec python3 - "$file" <<'PYTHON'
import sys
import xml.etree.ElementTree as ElementTree

# CTest marks "notrun" both a test that skipped itself and one it could not run at all (its
# program missing, a fixture it needs failed), which its own summary counts as failed; only
# these messages of <skipped> say the test skipped itself.
SKIPPED_ITSELF = ("SKIP_REGULAR_EXPRESSION_MATCHED", "SKIP_RETURN_CODE=")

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

try:
    cases = ElementTree.parse(sys.argv[1]).getroot().iter("testcase")
    lines = [verdict(case) + " " + case.get("name", "") for case in cases]
except (OSError, ElementTree.ParseError) as error:
    sys.exit("ctest-verdicts: " + str(error))
for line in lines:
    print(line)
PYTHON
