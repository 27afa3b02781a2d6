#!/usr/bin/env bash
# Builds everything and runs every test: the portable tests natively under the sanitizers, the
# journal parser under libFuzzer for 30 s (scripts/fuzz.sh), then the Windows tests under Wine,
# on two seats side by side (a virtual display and a throwaway prefix each, one for code page
# 936 and one for 1252; tests/CMakeLists.txt says which test runs where). Builds the program
# with Clang as well (scripts/clang-build.sh) and, where Wine runs 32-bit programs, starts that
# build under Wine too. Ends with one line that sums up everything (scripts/tally.sh), each test
# counted as CTest's JUnit file gives it and each GoogleTest program by its cases, after a check
# of that counting itself.
. "$(dirname "$0")/preamble.sh"
. scripts/tally.sh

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

echo "== how the tests are counted"
step counts.ctest bash scripts/ctest-verdicts-check.sh || true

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

tally_summary
