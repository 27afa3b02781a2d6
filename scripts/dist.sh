#!/usr/bin/env bash
# Builds the release files into dist/: the portable zip, the installer and SHA256SUMS. A build
# of its own (build/dist, Release, no tests); every time stamp in the files is the last
# commit's, so another clone of the same commit writes the same bytes.
# With a certificate (KELVANE_SIGN_PKCS12 and the other variables packaging/sign.py reads) the
# programs are signed, in a build of their own (build/dist-signed): the unsigned build stays.
set -euo pipefail
cd "$(dirname "$0")/.."
# Called from make: the build tool below is a make of its own, not a sub-make of ours.
unset MAKEFLAGS MAKELEVEL MFLAGS
root=$(pwd)
if [ -n "${KELVANE_SIGN_PKCS12:-}" ]; then
  build="$root/build/dist-signed" sign=ON
else
  build="$root/build/dist" sign=OFF
fi

bash scripts/setup.sh
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKELVANE_TESTS=OFF -DKELVANE_SIGN=$sign >/dev/null
cmake --build "$build" -j2 --target kelvane_dist

rm -rf dist
mkdir -p dist
cp "$build"/dist/* dist/
(cd dist && sha256sum -c SHA256SUMS)
echo "dist: kelvane.exe is $(stat -c %s "$build/ui/kelvane.exe") bytes"
if [ $sign = ON ]; then
  echo "dist: signed kelvane.exe ($(stat -c %s "$build/packaging/signed/kelvane.exe") bytes)," \
    "the installer and its uninstaller with $KELVANE_SIGN_PKCS12"
fi
ls -l dist
