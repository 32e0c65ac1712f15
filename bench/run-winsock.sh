#!/usr/bin/env bash
# Builds and runs the sockets benchmark: one time query through the layer
# beside the same exchange over plain POSIX calls, against the project's
# own RFC 868 server on loopback.
#   bash bench/run-winsock.sh [build-dir] [benchmark options...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
shift || true
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_winsock >/dev/null
exec "$build/bench/bench_winsock" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
