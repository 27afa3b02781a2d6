#!/usr/bin/env bash
# wine-test.sh PATTERN: builds the Windows tests and runs those whose CTest names match PATTERN
# (a regular expression: e2e.commands runs both code pages' runs, e2e.commands.cp1252 one) under
# Wine, on the same two seats as make test, and ends with make test's summary line for them. A
# pattern that matches no test fails. GTEST_FILTER, when set, picks GoogleTest cases of tests
# that choose none themselves; one that matches no case of the tests run fails.
. "$(dirname "$0")/preamble.sh"
. scripts/tally.sh
pattern=${1:?"usage: make wine-test T=<CTest name pattern>, e.g. T=e2e.window"}

bash scripts/setup.sh
use_wine
build "$KELVANE_WINE_ARCH"
wine_env_start_seats
run_ctest "build/$KELVANE_WINE_ARCH" -R "$pattern" -j"$(nproc)" --no-tests=error
kelvane_run_exit_actions

tally_summary
