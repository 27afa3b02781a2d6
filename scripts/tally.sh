# Sourced after scripts/preamble.sh by the scripts that run tests: the counts of passed, failed
# and skipped tests over every suite and check a script runs, and the one line that sums them up.

tally_started=$SECONDS
tally_passed=0
tally_failed=0
tally_skipped=0
tally_skipped_names=()
tally_status=0

# run_ctest DIR [ctest options]: runs one suite and adds its tests to the counts, as CTest's
# JUnit file gives them, a GoogleTest program by its cases (scripts/ctest-verdicts.sh), and
# names each failure. A test that skipped itself (the platform cannot show what it checks)
# counts as skipped, not as passed.
run_ctest() {
  local dir=$1; shift
  local junit="$root/$dir/ctest-junit.xml" rc=0 verdicts verdict name failures=0
  rm -f "$junit"
  bash scripts/ctest-verdicts.sh --clear "$dir" || rc=$?
  ctest --test-dir "$dir" --output-on-failure --output-junit "$junit" "$@" || rc=$?
  if verdicts=$(bash scripts/ctest-verdicts.sh "$junit" "$dir"); then
    while read -r verdict name; do
      case $verdict in
        "") ;;
        passed) tally_passed=$((tally_passed + 1)) ;;
        skipped) tally_skipped=$((tally_skipped + 1)); tally_skipped_names+=("$name") ;;
        *) failures=$((failures + 1)); echo "failed: $name" ;;
      esac
    done <<<"$verdicts"
  else
    failures=1
  fi
  # CTest failed without a test to blame: no test matched, or it stopped before the tests.
  if [ $rc -ne 0 ] && [ $failures -eq 0 ]; then failures=1; fi
  tally_failed=$((tally_failed + failures))
  if [ $failures -ne 0 ]; then tally_status=1; fi
}

# step NAME COMMAND...: one check outside CTest, counted as one test.
step() {
  local name=$1; shift
  if "$@"; then
    tally_passed=$((tally_passed + 1)); echo "$name: passed"
  else
    tally_failed=$((tally_failed + 1)); tally_status=1; echo "$name: FAILED"; return 1
  fi
}

# Prints the line that sums up every count and the time since this file was sourced; its
# status is 0 only when nothing failed.
tally_summary() {
  local elapsed=$((SECONDS - tally_started)) took
  printf -v took '%d min %02d s' $((elapsed / 60)) $((elapsed % 60))
  if [ "$tally_skipped" -gt 0 ]; then
    local names
    printf -v names '%s, ' "${tally_skipped_names[@]}"
    echo "tests: $tally_passed passed, $tally_failed failed, $tally_skipped skipped" \
      "(${names%, }), in $took"
  else
    echo "tests: $tally_passed passed, $tally_failed failed, in $took"
  fi
  return $tally_status
}
