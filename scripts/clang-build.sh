#!/usr/bin/env bash
# Builds the program a second time, with Clang for the same target (the clang configuration of
# CMakePresets.json: cmake/clang-mingw-i686.cmake) and every warning an error: the nearest
# check here that the code stays standard C++ for compilers other than GCC. Builds await_window
# too, with which the Clang-built program can be started under Wine (scripts/clang-start.sh).
. "$(dirname "$0")/preamble.sh"
build clang kelvane await_window
