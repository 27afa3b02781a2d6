#!/usr/bin/env bash
# setup.sh [native]: installs what building, running and testing Kelvane needs on Debian 12, and
# only what is missing. With "native", only what the native tests need (make unit): no Wine, no
# MinGW-w64, no locale. Safe to run again: a machine that has everything installs nothing.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

case ${1:-} in
  "" | native) ;;
  *) echo "usage: setup.sh [native]" >&2; exit 2 ;;
esac

# The Debian packages needed; those dpkg does not know as installed are installed. The native
# tests need a C++ compiler with its sanitizers, CMake, GoogleTest's source, and Python for the
# scripts' helpers.
packages=(cmake make g++ googletest python3)
if [ "${1:-}" != native ]; then
  packages+=(
    g++-mingw-w64-i686 binutils-mingw-w64-i686 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    clang lld llvm libclang-rt-14-dev
    wine wine64 wine32:i386 fonts-wine xvfb xauth x11-utils locales fonts-wqy-microhei
    imagemagick nsis faketime osslsigncode openssl
  )
fi
need=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  if [ "$status" != "install ok installed" ]; then need+=("$package"); fi
done

need_locale=0
if [ "${1:-}" != native ] && ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  need_locale=1
fi

if [ ${#need[@]} -gt 0 ]; then
  echo "setup: installing ${need[*]}"
  if [[ " ${need[*]} " == *:i386\ * ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

if [ "$need_locale" -eq 1 ]; then
  echo "setup: generating zh_CN.UTF-8"
  if ! grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'zh_CN.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null
fi
