#!/usr/bin/env bash
# Builds the release files into dist/: the portable zip, the installer and SHA256SUMS. A build
# of its own (the dist configuration of CMakePresets.json: build/dist, Release, no tests);
# every time stamp in the files is the last commit's, so another clone of the same commit
# writes the same bytes.
# With a certificate (KELVANE_SIGN_PKCS12 and the other variables packaging/sign.py reads) the
# programs are signed, in a build of their own (dist-signed: build/dist-signed): the unsigned
# build stays.
. "$(dirname "$0")/preamble.sh"

preset=dist
if [ -n "${KELVANE_SIGN_PKCS12:-}" ]; then preset=dist-signed; fi
build="build/$preset"

bash scripts/setup.sh
build "$preset" kelvane_dist

rm -rf dist
mkdir -p dist
cp "$build"/dist/* dist/
(cd dist && sha256sum -c SHA256SUMS)
echo "dist: kelvane.exe is $(stat -c %s "$build/ui/kelvane.exe") bytes"
if [ "$preset" = dist-signed ]; then
  echo "dist: signed kelvane.exe ($(stat -c %s "$build/packaging/signed/kelvane.exe") bytes)," \
    "the installer and its uninstaller with $KELVANE_SIGN_PKCS12"
fi
ls -l dist
