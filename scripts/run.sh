#!/usr/bin/env bash
# Builds the program and starts it under Wine on the current display. With no display it
# starts a virtual one, takes a screenshot of the window into the build folder and ends.
# Whatever Wine started for it (its server, its desktop) ends when the program does.
. "$(dirname "$0")/preamble.sh"

bash scripts/setup.sh
# The 32-bit program, or a 64-bit build of it where this machine runs no 32-bit code.
use_wine
build "$KELVANE_WINE_ARCH" kelvane
exe="$root/build/$KELVANE_WINE_ARCH/ui/kelvane.exe"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  # A prefix of its own that lasts between runs, so the hosts file a user saved is still there.
  export WINEPREFIX="$root/build/wine-run-$KELVANE_WINE_ARCH"
  if [ ! -d "$WINEPREFIX" ]; then wine_env_start "$WINEPREFIX"; fi
  echo "run: starting $exe on $DISPLAY"
  wine "$exe" >/dev/null 2>&1
else
  # No display: the program on a virtual one, pictured with the stock template loaded.
  KELVANE_SHOT="$root/build/screenshot.png" bash scripts/screenshot.sh
fi
