#!/usr/bin/env bash
# Installs what building, running and testing need, on Debian 12.
set -euo pipefail

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev libfltk1.3-dev libxcursor-dev libxinerama-dev
          libx11-dev xvfb xdotool xclip x11-apps x11-utils imagemagick rdate xinetd hyperfine time util-linux
          procps netbase strace
          desktop-file-utils appstream man-db lintian dpkg-dev file
          zlib1g-dev libxft-dev
          debhelper devscripts python3  # the Debian package: dh, hardening-check, the autopkgtest's server
          twm
          clang libclang-rt-14-dev)  # the fuzz targets: clang and its libFuzzer and sanitizer run times

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
