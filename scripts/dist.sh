#!/usr/bin/env bash
# Builds the release files into dist/: the portable zip, the installer and SHA256SUMS. A build
# of its own (the dist configuration of CMakePresets.json: build/dist, Release, no tests);
# every time stamp in the files is the last commit's, so another clone of the same commit
# writes the same bytes.
. "$(dirname "$0")/preamble.sh"

bash scripts/setup.sh
build dist kelvane_dist

rm -rf dist
mkdir -p dist
cp build/dist/dist/* dist/
(cd dist && sha256sum -c SHA256SUMS)
echo "dist: kelvane.exe is $(stat -c %s build/dist/ui/kelvane.exe) bytes"
ls -l dist
