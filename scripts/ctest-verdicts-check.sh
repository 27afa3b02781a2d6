#!/usr/bin/env bash
# Checks how the test scripts count CTest's results: a project of tests that pass, fail and skip
# in each way CTest knows is run by the CTest here, and the verdict that scripts/ctest-verdicts.sh
# reads from its JUnit file for each test, and the summary line of scripts/tally.sh, must be the
# expected ones. Needs CMake and Python 3 only; takes a few seconds.
. "$(dirname "$0")/preamble.sh"

dir=build/ctest-verdicts-check
# Each case: the verdict expected | the test's name | its command | its properties (CMake).
cases=(
  "passed|passes|sh -c [=[exit 0]=]|"
  "failed|fails|sh -c [=[exit 1]=]|"
  "failed|runs out of time|sh -c [=[sleep 30]=]|TIMEOUT 1"
  "skipped|skips itself by its output|sh -c [=[echo '[  SKIPPED ] not here'; exit 0]=]|SKIP_REGULAR_EXPRESSION [=[\[  SKIPPED \]]=]"
  "skipped|skips itself by its exit code|sh -c [=[exit 77]=]|SKIP_RETURN_CODE 77"
  "passed|prints a skip mark but cannot skip|sh -c [=[echo '[  SKIPPED ] not here'; exit 0]=]|"
  "failed|has no program|/nonexistent/kelvane-check-program|"
  "failed|sets up a fixture and fails|sh -c [=[exit 1]=]|FIXTURES_SETUP broken"
  "failed|needs the fixture that failed|sh -c [=[exit 0]=]|FIXTURES_REQUIRED broken"
  "skipped|is disabled|sh -c [=[exit 0]=]|DISABLED TRUE"
  "passed|fails as it must|sh -c [=[exit 1]=]|WILL_FAIL TRUE"
  "passed|names <xml> & \"quotes\"|sh -c [=[echo '<&>'; exit 0]=]|"
)

rm -rf "$dir"
mkdir -p "$dir/source"
{
  echo 'cmake_minimum_required(VERSION 3.21)'
  echo 'project(ctest_verdicts_check NONE)'
  echo 'enable_testing()'
  for row in "${cases[@]}"; do
    IFS='|' read -r _ name command properties <<<"$row"
    echo "add_test(NAME [=[$name]=] COMMAND $command)"
    if [ -n "$properties" ]; then echo "set_tests_properties([=[$name]=] PROPERTIES $properties)"; fi
  done
} >"$dir/source/CMakeLists.txt"
cmake -S "$dir/source" -B "$dir" >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log" >&2; exit 1; }

log="$dir/ctest.log"
ctest --test-dir "$dir" --output-junit "$root/$dir/ctest-junit.xml" >"$log" 2>&1 || true
verdicts=$(bash scripts/ctest-verdicts.sh "$dir/ctest-junit.xml")

faults=0
fault() { echo "ctest-verdicts-check: $*" >&2; faults=$((faults + 1)); }
passed=0 failed=0 skipped=0 skipped_names=()
for row in "${cases[@]}"; do
  IFS='|' read -r expected name _ <<<"$row"
  got=$(grep -Fx -e "passed $name" -e "failed $name" -e "skipped $name" <<<"$verdicts" | cut -d' ' -f1 || true)
  if [ "$got" != "$expected" ]; then fault "\"$name\": expected $expected, got ${got:-no verdict}"; fi
  case $expected in
    passed) passed=$((passed + 1)) ;;
    failed) failed=$((failed + 1)) ;;
    skipped) skipped=$((skipped + 1)); skipped_names+=("$name") ;;
  esac
done
got=$(wc -l <<<"$verdicts")
if [ "$got" -ne ${#cases[@]} ]; then fault "expected ${#cases[@]} verdicts, got $got"; fi

# The summary line of runs of some of the tests: CTest's options | the line before its time. A
# run whose JUnit file cannot be read is no pass, though CTest says 0 when it cannot write it.
runs=(
  "|tests: $passed passed, $failed failed, $skipped skipped (${skipped_names[*]}), in "
  "-R ^passes\$|tests: 1 passed, 0 failed, in "
  "-R ^skips|tests: 0 passed, 0 failed, 2 skipped (${skipped_names[*]:0:2}), in "
  "-R matches-no-test|tests: 0 passed, 0 failed, in "
  "-R matches-no-test --no-tests=error|tests: 0 passed, 1 failed, in "
  "-R ^passes\$ --output-junit /nonexistent/junit.xml|tests: 0 passed, 1 failed, in "
)
for run in "${runs[@]}"; do
  IFS='|' read -r options expected <<<"$run"
  # A shell of its own for each run: counts of its own.
  # shellcheck disable=SC2086
  got=$(. scripts/tally.sh && run_ctest "$dir" $options >>"$log" 2>&1 && tally_summary) && summed=0 || summed=$?
  if [ "${got#"$expected"}" = "$got" ]; then
    fault "ctest ${options:-with no options}: expected the line \"$expected...\", got \"$got\""
  fi
  # The line's status: 0 only where nothing failed.
  case $expected in
    *" 0 failed"*) [ $summed -eq 0 ] || fault "ctest ${options:-with no options}: expected status 0, got $summed" ;;
    *) [ $summed -ne 0 ] || fault "ctest ${options:-with no options}: expected a failure status, got 0" ;;
  esac
done

if [ $faults -ne 0 ]; then
  echo "ctest-verdicts-check: $faults faults; CTest's output:" >&2
  cat "$log" >&2
  exit 1
fi
echo "ctest-verdicts-check: ${#cases[@]} tests, each counted as expected ($(ctest --version | head -n 1))"
