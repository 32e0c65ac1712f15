#!/usr/bin/env bash
# Builds into build/ (or $1); extra arguments go to cmake. The compiler's
# output goes to the build directory's build.log, shown when it fails.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
echo "Building in $dir ..."
mkdir -p "$dir"
if ! { cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" && cmake --build "$dir" -j"$(nproc)"; } >"$dir/build.log" 2>&1; then
  tail -n 60 "$dir/build.log"
  echo "Build failed; the whole log is in $dir/build.log."
  exit 1
fi
