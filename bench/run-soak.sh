#!/usr/bin/env bash
# Many whole queries in one process (bench_soak): builds it and rfc868d
# (Release), starts rfc868d on 127.0.0.1, runs the queries without the clock
# capability and on the simulated clock, and prints the figures per block,
# the verdict and the machine's load.
#   bash bench/run-soak.sh [build-dir] [bench_soak options...]
#     (default /tmp/clockwell-soak; options: --queries N --block N
#      --proto alternate|tcp|udp, default 10000, 1000, alternate)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-/tmp/clockwell-soak}
shift || true

cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_soak rfc868d >/dev/null

nocap=(setpriv --bounding-set -sys_time)
bounding=$("${nocap[@]}" awk '/^CapBnd:/ {print $2}' /proc/self/status)
if (( (16#$bounding >> 25) & 1 )); then
  echo "run-soak: setpriv did not drop CAP_SYS_TIME" >&2
  exit 1
fi

work=$(mktemp -d /tmp/clockwell-soak.XXXXXX)
server=""
cleanup() {
  if [[ -n $server ]]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

"$build/rfc868d" --port 0 --udp-port 0 --lifetime 900 \
  --port-file "$work/ports" --services-file "$work/services" >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do [[ -s $work/services ]] && break; sleep 0.05; done
[[ -s $work/services ]] || { echo "run-soak: rfc868d did not start" >&2; exit 1; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u CLOCKWELL_DISPLAY -u CLOCKWELL_HOSTS -u CLOCKWELL_TRANSCRIPT \
  -u CLOCKWELL_SCRIPT CLOCKWELL_CLOCK=simulated CLOCKWELL_SERVICES="$work/services" \
  "${nocap[@]}" timeout 900 "$build/bench/bench_soak" "$@" || status=$?
echo
echo "Machine: $(nproc) CPUs, $(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo), kernel $(uname -r);" \
  "load average $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after; $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Build: $build (Release), tree at $(git -C "$src" rev-parse --short HEAD 2>/dev/null || echo unknown)"
exit "$status"
