#!/usr/bin/env bash
# Fetches the time servers the end-to-end tests run against but that must
# not be installed as system services: each package is downloaded and
# unpacked into .peers/PACKAGE at the project's top, never installed or
# started. Safe to run again; a package already unpacked is kept.
set -euo pipefail
cd "$(dirname "$0")/.."
peers=$PWD/.peers
packages=(inetutils-inetd  # its internal time service answers UDP with 8 bytes
          chrony)          # chronyd, an NTP server (run with -x: no clock control)
mkdir -p "$peers"
for p in "${packages[@]}"; do
  [ -d "$peers/$p/usr" ] && continue
  scratch=$(mktemp -d)
  if (cd "$scratch" && apt-get download "$p" >/dev/null 2>&1); then
    rm -rf "$peers/$p.new"
    dpkg-deb -x "$scratch"/"$p"_*.deb "$peers/$p.new"
    mv "$peers/$p.new" "$peers/$p"
    echo "Unpacked $p into .peers/$p"
  else
    echo "Could not download $p: the tests that need it are skipped" >&2
  fi
  rm -rf "$scratch"
done
