#!/usr/bin/env bash
# Builds the program, starts it under the Chinese locale on a virtual display and in a Wine
# prefix of its own, loads the stock template with its Initialize button, and saves a picture
# of the window as docs/screenshot.png (KELVANE_SHOT names another file).
. "$(dirname "$0")/preamble.sh"
shot=${KELVANE_SHOT:-$root/docs/screenshot.png}

bash scripts/setup.sh
# The 32-bit program, or a 64-bit build of it where this machine runs no 32-bit code.
use_wine
build "$KELVANE_WINE_ARCH" kelvane await_window
build=$root/build/$KELVANE_WINE_ARCH
work="$build/screenshot"
mkdir -p "$work" "$(dirname "$shot")"

wine_env_start_display
wine_env_start "$work/prefix"

use_chinese_locale
start_and_await "$build" "$work" 90
read -r left top width height <"$work/rect.txt"
import -window root "$work/screen.png"
convert "$work/screen.png" -crop "${width}x${height}+${left}+${top}" +repage "$shot"
echo "screenshot: $shot (${width}x${height} at $left,$top)"
