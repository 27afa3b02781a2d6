#!/usr/bin/env bash
# The uninstaller a signed installer writes is signed too: installs it silently under Wine into
# WORK_DIR, keeps the uninstall.exe it wrote, uninstalls with it, and checks its signature.
# Usage: check_signed_uninstaller.sh SETUP_EXE WORK_DIR CHECK_SIGNATURES_PY ROOT_PEM SIGNER_PEM
set -euo pipefail
setup=$1 work=$2 check=$3 root_pem=$4 signer_pem=$5
# Generous: an installer under a loaded Wine takes a few seconds.
deadline=120

rm -rf "$work"
mkdir -p "$work/Kelvane"
folder=$(winepath -w "$work/Kelvane")
# /D must come last and takes the rest of the line, spaces included.
if ! timeout "$deadline" wine "$setup" /S "/D=$folder" </dev/null >"$work/wine.log" 2>&1; then
  cat "$work/wine.log"
  echo "expected the installer to install into $folder and exit with 0"
  exit 1
fi
if [ ! -f "$work/Kelvane/uninstall.exe" ]; then
  echo "expected the installer to write $work/Kelvane/uninstall.exe, got: $(ls "$work/Kelvane")"
  exit 1
fi
cp "$work/Kelvane/uninstall.exe" "$work/uninstall.exe"
# The registry entry and the Start-menu shortcut go with the uninstaller; _?= keeps it from
# copying itself away first, so it has finished when wine returns.
if ! timeout "$deadline" wine "$work/Kelvane/uninstall.exe" /S "_?=$folder" \
    </dev/null >>"$work/wine.log" 2>&1 || [ -e "$work/Kelvane/kelvane.exe" ]; then
  cat "$work/wine.log"
  echo "expected the uninstaller to remove $work/Kelvane/kelvane.exe"
  exit 1
fi
python3 "$check" --root "$root_pem" --signer "$signer_pem" \
  --signed "$work/uninstall.exe" "Kelvane Uninstall"
