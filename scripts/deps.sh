#!/usr/bin/env bash
# Installs what building, running and testing need, on Debian 12.
set -euo pipefail

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libfltk1.3-dev libxcursor-dev libxinerama-dev
          libx11-dev xvfb xdotool xclip x11-apps x11-utils imagemagick rdate xinetd hyperfine time util-linux
          procps netbase strace iproute2
          desktop-file-utils appstream man-db lintian dpkg-dev file
          zlib1g-dev libxft-dev
          debhelper devscripts python3  # the Debian package: dh, hardening-check, the autopkgtest's server
          twm openbox
          clang libclang-rt-14-dev)  # the fuzz targets: clang and its libFuzzer and sanitizer run times

# Time servers that are only unpacked, never installed as services.
bash "$(dirname "$0")/fetch-peers.sh" || true

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
