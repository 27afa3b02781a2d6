# Sourced by the build scripts (through use_wine in scripts/preamble.sh): throwaway Wine
# prefixes and virtual displays, all ended by wine_env_stop. Every process started here is
# ended by its id.

: "${KELVANE_SCREEN:=1366x768}"

export WINEDEBUG=-all
# No Mono or Gecko installer, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Wine runs 32-bit Windows programs through its 32-bit loader, an i386 Linux program. Some
# machines (virtual ones whose host runs 64-bit code only) refuse to start i386 programs: there
# the Windows tests run a 64-bit build of the same sources in a 64-bit prefix. KELVANE_WINE_ARCH
# says which: win32 or win64; `wine` then names the loader that works.
if [ -z "${KELVANE_WINE_ARCH:-}" ]; then
  if /usr/lib/wine/wine --version >/dev/null 2>&1; then KELVANE_WINE_ARCH=win32; else KELVANE_WINE_ARCH=win64; fi
fi
export KELVANE_WINE_ARCH
export WINEARCH=$KELVANE_WINE_ARCH
# The build Wine runs here is the configuration of CMakePresets.json of the same name.
WINE_ENV_OWN_SHIM=""
if [ "$KELVANE_WINE_ARCH" = win64 ] && [ -z "${KELVANE_WINE_SHIM:-}" ]; then
  # Debian's wine script prefers the 32-bit loader whenever it is installed.
  KELVANE_WINE_SHIM=$(mktemp -d)
  WINE_ENV_OWN_SHIM=1
  printf '#!/bin/sh\nexec /usr/lib/wine/wine64 "$@"\n' >"$KELVANE_WINE_SHIM/wine"
  chmod +x "$KELVANE_WINE_SHIM/wine"
  export KELVANE_WINE_SHIM PATH="$KELVANE_WINE_SHIM:$PATH" WINELOADER=/usr/lib/wine/wine64
fi

# What wine_env_stop ends: the desktops and the displays by their ids, the prefixes' servers.
WINE_ENV_DESKTOP_PIDS=()
WINE_ENV_DISPLAY_PIDS=()
WINE_ENV_PREFIXES=()

# Starts Xvfb on a display number it picks itself (-displayfd: no check-then-start race with
# another run) and exports DISPLAY.
wine_env_start_display() {
  local numberFile pid
  numberFile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${KELVANE_SCREEN}x24" -nolisten tcp 3>"$numberFile" >/dev/null 2>&1 &
  pid=$!
  WINE_ENV_DISPLAY_PIDS+=("$pid")
  local i n=""
  for i in $(seq 1 200); do
    n=$(tr -dc '0-9' <"$numberFile")
    # Xvfb writes the number and a line end once it accepts connections.
    if [ -n "$n" ] && [ "$(wc -l <"$numberFile")" -ge 1 ]; then break; fi
    n=""
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.05
  done
  rm -f "$numberFile"
  if [ -z "$n" ]; then
    echo "wine-env: Xvfb did not start" >&2; return 1
  fi
  export DISPLAY=":$n"
}

# wine_env_boot PREFIX_DIR: a new prefix there, booted, with one virtual desktop of
# KELVANE_SCREEN for every process, so that hiding or destroying a window does not wait for a
# window manager that Xvfb does not have. Its server has ended when this returns.
wine_env_boot() {
  local WINEPREFIX=$1
  export WINEPREFIX
  rm -rf "$WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  wine wineboot -i >/dev/null 2>&1 || { echo "wine-env: wineboot failed" >&2; return 1; }
  wineserver -w
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$KELVANE_SCREEN" /f >/dev/null 2>&1
  # Windows links its dialog fonts to a CJK font, so Chinese shows under any code page; a new
  # prefix has no such link and draws boxes under 1252.
  local face
  for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif"; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v "$face" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1
  done
  # Debian's Wine 8 looks for its own fonts at "Z:\usr\share\wine\../fonts", a path its file
  # lookup does not resolve and not where fonts-wine puts them (/usr/share/wine/fonts), so none
  # of them loads. Without Marlett the caption buttons draw as its letters "0 1 r". Fonts in
  # the prefix's own Fonts folder do load; Marlett alone changes nothing but those buttons.
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" ||
    { echo "wine-env: Wine's Marlett font is missing (fonts-wine)" >&2; return 1; }
  wineserver -w
}

# The folder of a booted prefix kept for copying (build/wine-pristine), made when there is
# none for this Wine, architecture and screen: booting one takes 10 to 15 seconds, a copy one.
# A prefix names no folder of its own inside, so a copy works wherever it lies.
wine_env_pristine() {
  local version dir
  version=$(wine --version 2>/dev/null | tr -c 'A-Za-z0-9.\n-' '_')
  dir="$root/build/wine-pristine/$KELVANE_WINE_ARCH-$version-$KELVANE_SCREEN"
  if [ ! -f "$dir/.booted" ]; then
    rm -rf "$root/build/wine-pristine"
    echo "== booting a Wine prefix to copy ($version, $KELVANE_WINE_ARCH)" >&2
    wine_env_boot "$dir.new" >&2 || return 1
    mv "$dir.new" "$dir"
    touch "$dir/.booted"
  fi
  printf '%s\n' "$dir"
}

# wine_env_start PREFIX_DIR: a fresh prefix there (an old one is removed), copied from the
# pristine one, with its server and desktop running on DISPLAY.
wine_env_start() {
  local pristine
  pristine=$(wine_env_pristine) || return 1
  export WINEPREFIX="$1"
  rm -rf "$WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  cp -a "$pristine" "$WINEPREFIX"
  WINE_ENV_PREFIXES+=("$WINEPREFIX")
  # The first Wine process that needs them starts the server and the desktop, and they inherit
  # its output: were that a test's, its runner would wait for them to end, long after the test.
  # Start both here, apart from any test; the desktop lasts until the server is ended.
  wineserver -p
  wine explorer.exe /desktop=Default,"$KELVANE_SCREEN" >/dev/null 2>&1 </dev/null &
  WINE_ENV_DESKTOP_PIDS+=("$!")
  wine cmd /c exit >/dev/null 2>&1 </dev/null
}

# wine_env_start_seat NAME FOLDER: a display and a prefix of their own (in FOLDER/NAME), for
# tests that must not share a desktop or a hosts file with those of another seat; what a
# process needs to run there is written to FOLDER/NAME.env (scripts/wine-seat.sh reads it).
# Both stay exported afterwards.
wine_env_start_seat() {
  local name=$1 folder=$2
  wine_env_start_display
  wine_env_start "$folder/$name"
  printf 'export DISPLAY=%q WINEPREFIX=%q\n' "$DISPLAY" "$WINEPREFIX" >"$folder/$name.env"
}

# The two seats the Windows tests run on (tests/CMakeLists.txt), one for each code page, in
# build/wine-test; KELVANE_WINE_SEATS tells scripts/wine-seat.sh where they are. The seat of
# 936 starts last and stays exported, for what runs outside CTest.
wine_env_start_seats() {
  export KELVANE_WINE_SEATS="$root/build/wine-test"
  rm -rf "$KELVANE_WINE_SEATS"
  mkdir -p "$KELVANE_WINE_SEATS"
  wine_env_start_seat cp1252 "$KELVANE_WINE_SEATS"
  wine_env_start_seat cp936 "$KELVANE_WINE_SEATS"
}

wine_env_stop() {
  local pid prefix
  # The desktops first, then every prefix's server, then the displays.
  for pid in "${WINE_ENV_DESKTOP_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  for prefix in "${WINE_ENV_PREFIXES[@]}"; do
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
  done
  for pid in "${WINE_ENV_DISPLAY_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  WINE_ENV_DESKTOP_PIDS=()
  WINE_ENV_DISPLAY_PIDS=()
  WINE_ENV_PREFIXES=()
  # A script started from another that made the shim leaves it to that one.
  if [ -n "$WINE_ENV_OWN_SHIM" ]; then
    rm -rf "$KELVANE_WINE_SHIM"
    WINE_ENV_OWN_SHIM=""
  fi
}
