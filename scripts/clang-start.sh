#!/usr/bin/env bash
# Starts the Clang-built program (scripts/clang-build.sh) in the Wine prefix and on the display
# that scripts/wine-env.sh has set up, and has await_window wait for its window, click
# Initialize and wait for the template to be drawn. Exit status 0 when all of that happened.
. "$(dirname "$0")/preamble.sh"
: "${WINEPREFIX:?clang-start: no Wine prefix; source scripts/wine-env.sh and start one}"
: "${DISPLAY:?clang-start: no display}"

use_chinese_locale
start_and_await "$root/build/clang" "$root/build/clang/start" 60
echo "clang-start: window at $(cat "$root/build/clang/start/rect.txt")"
