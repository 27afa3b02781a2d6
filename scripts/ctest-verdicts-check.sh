#!/usr/bin/env bash
# Checks how the test scripts count CTest's results: a project of tests that pass, fail and skip
# in each way CTest knows, and of stand-ins for GoogleTest programs whose cases pass, fail, skip
# or match no filter, is run by the CTest here, and the verdicts that scripts/ctest-verdicts.sh
# reads from its JUnit file and the programs' case files, and the summary line of
# scripts/tally.sh, must be the expected ones. Needs CMake and Python 3 only; takes a few seconds.
. "$(dirname "$0")/preamble.sh"

dir=build/ctest-verdicts-check
# The caller's filter is not the checks'.
unset GTEST_FILTER
# A stand-in for a GoogleTest program: fake-gtest.sh EXIT_CODE [VERDICT:Suite.Case...] writes
# the cases to its GTEST_OUTPUT file as GoogleTest does, VERDICT being passed, failed, skipped or
# disabled, prints GoogleTest's mark for each skipped one, and exits with EXIT_CODE. With
# CHECK_NO_CASE_FILE set it writes nothing, as a program that ended before it could.
fake_gtest="$root/$dir/source/fake-gtest.sh"
# Each case: the verdicts expected, separated by ";", each a verdict and what follows the test's
# name in the verdict's line | the test's name | its command | its properties (CMake; CASES: a
# GoogleTest program, counted by its cases).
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
  "passed: A.One;passed: I/P.Two/0|cases-pass|sh $fake_gtest 0 passed:A.One passed:I/P.Two/0|CASES"
  "passed: A.One;failed: A.Two;skipped: A.Three;skipped: A.DISABLED_Four|cases-fail|sh $fake_gtest 1 passed:A.One failed:A.Two skipped:A.Three disabled:A.DISABLED_Four|CASES"
  "skipped: A.One|cases-skip-and-the-test-too|sh $fake_gtest 0 skipped:A.One|CASES SKIP_REGULAR_EXPRESSION [=[\[  SKIPPED \]]=]"
  "failed: no case ran|cases-none-ran|sh $fake_gtest 0|CASES"
  "failed: wrote no results of its cases|cases-not-written|sh -c [=[exit 0]=]|CASES"
  "passed: A.One;failed: failed besides its cases|cases-pass-but-the-program-fails|sh $fake_gtest 1 passed:A.One|CASES"
  "failed|cases-not-written-and-the-program-fails|sh -c [=[exit 1]=]|CASES"
)

rm -rf "$dir"
mkdir -p "$dir/source"
cat >"$fake_gtest" <<'SH'
exit_code=$1; shift
if [ -n "${CHECK_NO_CASE_FILE:-}" ]; then exit "$exit_code"; fi
file=${GTEST_OUTPUT#xml:}
mkdir -p "$(dirname "$file")"
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo "<testsuites tests=\"$#\" name=\"AllTests\">"
  for case in "$@"; do
    verdict=${case%%:*} full=${case#*:}
    suite=${full%.*} name=${full##*.}
    echo "  <testsuite name=\"$suite\">"
    case $verdict in
      passed) echo "    <testcase name=\"$name\" status=\"run\" result=\"completed\" classname=\"$suite\" />" ;;
      # A message with bytes of another code page, as a failure may print them.
      failed) printf '    <testcase name="%s" status="run" result="completed" classname="%s">\n' "$name" "$suite"
              printf '      <failure message="expected 1, got \376\377" type=""><![CDATA[x]]></failure>\n    </testcase>\n' ;;
      skipped) echo "[  SKIPPED ] $full"
               echo "    <testcase name=\"$name\" status=\"run\" result=\"skipped\" classname=\"$suite\"><skipped message=\"not here\"/></testcase>" ;;
      disabled) echo "    <testcase name=\"$name\" status=\"notrun\" result=\"suppressed\" classname=\"$suite\" />" ;;
    esac
    echo '  </testsuite>'
  done
  echo '</testsuites>'
} >"$file"
exit "$exit_code"
SH
{
  echo 'cmake_minimum_required(VERSION 3.21)'
  echo 'project(ctest_verdicts_check NONE)'
  echo 'enable_testing()'
  echo "include([=[$root/cmake/test_cases.cmake]=])"
  for row in "${cases[@]}"; do
    IFS='|' read -r _ name command properties <<<"$row"
    echo "add_test(NAME [=[$name]=] COMMAND $command)"
    if [[ $properties == CASES* ]]; then
      echo "kelvane_count_cases([=[$name]=])"
      properties=${properties#CASES}
    fi
    if [ -n "$properties" ]; then echo "set_tests_properties([=[$name]=] PROPERTIES $properties)"; fi
  done
} >"$dir/source/CMakeLists.txt"
cmake -S "$dir/source" -B "$dir" >"$dir/configure.log" 2>&1 || { cat "$dir/configure.log" >&2; exit 1; }

log="$dir/ctest.log"
ctest --test-dir "$dir" --output-junit "$root/$dir/ctest-junit.xml" >"$log" 2>&1 || true
faults=0
fault() { echo "ctest-verdicts-check: $*" >&2; faults=$((faults + 1)); }
verdicts=$(bash scripts/ctest-verdicts.sh "$dir/ctest-junit.xml" "$dir") ||
  fault "scripts/ctest-verdicts.sh failed on the run's files"
passed=0 failed=0 skipped=0 lines=0 skipped_names=()
for row in "${cases[@]}"; do
  IFS='|' read -r expectations name _ <<<"$row"
  IFS=';' read -ra expectations <<<"$expectations"
  for expected in "${expectations[@]}"; do
    verdict=${expected%%:*} line="$name${expected#"${expected%%:*}"}"
    if ! grep -Fxq "$verdict $line" <<<"$verdicts"; then
      got=$(grep -Fx -e "passed $line" -e "failed $line" -e "skipped $line" <<<"$verdicts" | cut -d' ' -f1 || true)
      fault "\"$line\": expected $verdict, got ${got:-no verdict}"
    fi
    lines=$((lines + 1))
    case $verdict in
      passed) passed=$((passed + 1)) ;;
      failed) failed=$((failed + 1)) ;;
      skipped) skipped=$((skipped + 1)); skipped_names+=("$line") ;;
    esac
  done
done
got=$(wc -l <<<"$verdicts")
if [ "$got" -ne $lines ]; then fault "expected $lines verdicts, got $got"; fi

# The summary line of runs of some of the tests: CTest's options, after a variable to set for the
# run if any | the line before its time. A run whose JUnit file cannot be read is no pass, though
# CTest says 0 when it cannot write it.
join() { local joined; printf -v joined '%s, ' "$@"; echo "${joined%, }"; }
runs=(
  "|tests: $passed passed, $failed failed, $skipped skipped ($(join "${skipped_names[@]}")), in "
  "-R ^passes\$|tests: 1 passed, 0 failed, in "
  "-R ^skips|tests: 0 passed, 0 failed, 2 skipped ($(join "${skipped_names[@]:0:2}")), in "
  "-R matches-no-test|tests: 0 passed, 0 failed, in "
  "-R matches-no-test --no-tests=error|tests: 0 passed, 1 failed, in "
  "-R ^passes\$ --output-junit /nonexistent/junit.xml|tests: 0 passed, 1 failed, in "
  "-R ^cases-pass\$|tests: 2 passed, 0 failed, in "
  "-R ^cases-none-ran\$|tests: 0 passed, 1 failed, in "
  # The file an earlier run left is not this run's.
  "CHECK_NO_CASE_FILE=1 -R ^cases-pass\$|tests: 0 passed, 1 failed, in "
  # A filter of the caller's: a program that ran no case counts for nothing, unless none ran.
  "GTEST_FILTER=A.*|tests: $passed passed, $((failed - 1)) failed, $skipped skipped ($(join "${skipped_names[@]}")), in "
  "GTEST_FILTER=NoSuch.* -R ^cases-none-ran\$|tests: 0 passed, 1 failed, in "
)
for run in "${runs[@]}"; do
  IFS='|' read -r options expected <<<"$run"
  # A shell of its own for each run: counts and an environment of its own.
  # shellcheck disable=SC2086
  got=$(if [[ $options =~ ^([A-Z_]+=[^ ]*)\ ?(.*)$ ]]; then
          export "${BASH_REMATCH[1]}"; options=${BASH_REMATCH[2]}
        fi
        . scripts/tally.sh && run_ctest "$dir" $options >>"$log" 2>&1 && tally_summary) && summed=0 || summed=$?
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
echo "ctest-verdicts-check: ${#cases[@]} tests, $lines verdicts, each as expected ($(ctest --version | head -n 1))"
