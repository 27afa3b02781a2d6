#!/usr/bin/env bash
# The fast loop: the portable tests of the hosts document against the in-memory platform, and
# of the window's slicing of a long text, built for this machine with AddressSanitizer and
# UndefinedBehaviorSanitizer (the native configuration of CMakePresets.json, in build/native).
# No Wine, and nothing installed that they do not need. Ends with make test's summary line for
# them, which counts their cases.
. "$(dirname "$0")/preamble.sh"
. scripts/tally.sh

bash scripts/setup.sh native
build native
run_ctest build/native
tally_summary
