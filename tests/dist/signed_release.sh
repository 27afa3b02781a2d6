#!/usr/bin/env bash
# Makes throwaway certificates and builds the release signed with them, as make dist does when
# given a certificate, in WORK_DIR/build: the dist-signed configuration of CMakePresets.json,
# with the toolchain of the build under test. The certificates, valid for a few days, go to
# WORK_DIR/certificate:
#   root.pem, root.key      a root of their own, that issued the two below
#   signer.pem, signer.key  a code-signing certificate, the one the release is signed with
#   signer.p12, password    the same, as make dist takes it, and the PKCS#12 file's password
#   tsa.pem, tsa.key        a time-stamp authority's certificate
# Usage: signed_release.sh SOURCE_DIR TOOLCHAIN_FILE WORK_DIR
set -euo pipefail
source_dir=$1 toolchain=$2 work=$3
# Called from a make: the build below is a make of its own.
unset MAKEFLAGS MAKELEVEL MFLAGS

rm -rf "$work"
cert="$work/certificate"
mkdir -p "$cert"
log="$work/build.log"
# The password has a space in it, and reaches no command line here either.
KELVANE_SIGN_PASSWORD="throwaway $(openssl rand -hex 12)"
export KELVANE_SIGN_PASSWORD KELVANE_SIGN_PKCS12="$cert/signer.p12"
unset KELVANE_SIGN_TIMESTAMP_URL
(umask 077 && printf '%s' "$KELVANE_SIGN_PASSWORD" >"$cert/password")

# issue NAME SUBJECT EXTENDED_KEY_USAGE: NAME.key and NAME.pem, issued by the root. A time-stamp
# authority's key usage must be marked critical; a code-signing one usually is not.
issue() {
  openssl req -new -newkey rsa:2048 -noenc -keyout "$cert/$1.key" -out "$cert/$1.csr" \
    -subj "$2" &&
  printf '%s\n' "basicConstraints=critical,CA:FALSE" "keyUsage=critical,digitalSignature" \
    "extendedKeyUsage=$3" >"$cert/$1.ext" &&
  openssl x509 -req -in "$cert/$1.csr" -CA "$cert/root.pem" -CAkey "$cert/root.key" \
    -set_serial "0x$(openssl rand -hex 16)" -days 7 -extfile "$cert/$1.ext" -out "$cert/$1.pem"
}

if ! {
  openssl req -x509 -newkey rsa:2048 -noenc -keyout "$cert/root.key" -out "$cert/root.pem" \
    -days 7 -subj "/CN=Kelvane Test Root" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" &&
  issue signer "/CN=Kelvane Test Signer/O=Tamrel" codeSigning &&
  issue tsa "/CN=Kelvane Test Time Stamps" critical,timeStamping &&
  openssl pkcs12 -export -inkey "$cert/signer.key" -in "$cert/signer.pem" \
    -certfile "$cert/root.pem" -passout env:KELVANE_SIGN_PASSWORD -out "$KELVANE_SIGN_PKCS12"
} >"$log" 2>&1; then
  cat "$log"
  echo "cannot make the test certificates"
  exit 1
fi

if ! { cmake -S "$source_dir" --preset dist-signed -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" &&
  cmake --build "$work/build" -j2 --target kelvane_dist; } >>"$log" 2>&1; then
  cat "$log"
  echo "the signed release did not build"
  exit 1
fi
grep 'Signing\|Making' "$log"
ls -l "$work/build/dist"
