#!/usr/bin/env bash
# Builds everything and runs every test: the portable tests natively under the sanitizers, the
# journal parser under libFuzzer for 30 s (scripts/fuzz.sh), then the Windows tests under Wine,
# on two seats side by side (a virtual display and a throwaway prefix each, one for code page
# 936 and one for 1252; tests/CMakeLists.txt says which test runs where). Builds the program
# with Clang as well (scripts/clang-build.sh) and, where Wine runs 32-bit programs, starts that
# build under Wine too. Ends with one line that sums up everything.
. "$(dirname "$0")/preamble.sh"

started=$SECONDS
bash scripts/setup.sh
jobs=$(nproc)

build native
build win32
# Decides whether Wine can run the 32-bit build here; if not, a 64-bit build is tested.
use_wine
winbuild=build/$KELVANE_WINE_ARCH
if [ "$winbuild" != build/win32 ]; then
  echo "== this machine does not run i386 programs: the Windows tests run a 64-bit build"
  build "$KELVANE_WINE_ARCH"
fi

passed=0
failed=0
skipped=0
skipped_names=""
status=0
# run_ctest DIR [ctest options]: runs one suite and adds its counts to the totals. A test that
# skipped itself (the platform cannot show what it checks) counts as skipped, not as passed.
run_ctest() {
  local dir=$1; shift
  local log="$dir/ctest.log" rc=0
  ctest --test-dir "$dir" --output-on-failure "$@" 2>&1 | tee "$log" || rc=$?
  [ "${PIPESTATUS[0]}" -eq 0 ] || rc=1
  local line
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [ -n "$line" ]; then
    local f t
    f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    t=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
    local names s
    names=$(sed -nE 's/^[[:space:]]*[0-9]+ - (.*) \(Skipped\)$/\1/p' "$log" | tr '\n' ' ')
    s=$(wc -w <<<"$names")
    passed=$((passed + t - f - s))
    failed=$((failed + f))
    skipped=$((skipped + s))
    skipped_names="$skipped_names$names"
  elif [ $rc -ne 0 ]; then
    failed=$((failed + 1))
  fi
  [ $rc -eq 0 ] || status=1
}

# step NAME COMMAND...: one check outside CTest, counted in the totals as one test.
step() {
  local name=$1; shift
  if "$@"; then
    passed=$((passed + 1)); echo "$name: passed"
  else
    failed=$((failed + 1)); status=1; echo "$name: FAILED"; return 1
  fi
}

echo "== the program built with Clang, warnings as errors"
clang_built=0
step clang.build bash scripts/clang-build.sh && clang_built=1

echo "== native tests"
run_ctest build/native -j"$jobs"

echo "== the journal parser under libFuzzer"
step fuzz.journal bash scripts/fuzz.sh 30 || true

# The release's own checks (its packages, its rebuild, its signatures) are the 32-bit
# release's; a 64-bit tree adds only what runs under Wine.
wine_tests=()
if [ "$winbuild" != build/win32 ]; then
  echo "== tests of the 32-bit release that need no Wine"
  run_ctest build/win32 -LE windows
  wine_tests=(-L windows)
fi

echo "== Windows tests under Wine ($KELVANE_WINE_ARCH)"
wine_env_start_seats
run_ctest "$winbuild" -j"$jobs" "${wine_tests[@]}"
# The Clang build is 32-bit: Wine starts it only where this machine runs 32-bit programs.
if [ $clang_built -eq 1 ] && [ "$KELVANE_WINE_ARCH" = win32 ]; then
  step clang.start bash scripts/clang-start.sh || true
fi
kelvane_run_exit_actions

elapsed=$((SECONDS - started))
printf -v took '%d min %02d s' $((elapsed / 60)) $((elapsed % 60))
if [ "$skipped" -gt 0 ]; then
  echo "tests: $passed passed, $failed failed, $skipped skipped (${skipped_names% }), in $took"
else
  echo "tests: $passed passed, $failed failed, in $took"
fi
exit $status
