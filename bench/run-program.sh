#!/usr/bin/env bash
# Benchmarks of the whole program as a user runs it, against the project's
# own RFC 868 server on 127.0.0.1:
#   1. one command-line query (`veskorn 127.0.0.1`, terminal display) beside
#      `rdate -p` on the same server, over TCP and UDP: wall time (hyperfine)
#      and peak RSS (/usr/bin/time -f %M);
#   2. a run without a display loads no GUI library (LD_DEBUG=libs);
#   3. the CPU a UDP query uses while a silent server lets it time out after
#      about 4 s, on the real clock.
# Every veskorn runs with CAP_SYS_TIME dropped from its bounding set, so it
# cannot move this machine's clock; all but the CPU runs also use the
# simulated clock. rdate only prints (-p).
#
#   bash bench/run-program.sh [build-dir]     (default /tmp/clockwell-bench)
#
# Environment: ROUNDS (rounds of timing, default 3), RUNS (timed runs per
# command and round, default 100), RSS_RUNS (runs per RSS figure, default
# 20), EXE_LINKER_FLAGS (linker flags of the build, to compare link choices;
# default none).
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-/tmp/clockwell-bench}
rounds=${ROUNDS:-3}
runs=${RUNS:-100}
rss_runs=${RSS_RUNS:-20}

for tool in cmake hyperfine setpriv rdate awk timeout; do
  command -v "$tool" >/dev/null || { echo "run-program: $tool is needed" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "run-program: /usr/bin/time is needed" >&2; exit 1; }

# Whatever runs beneath this can never gain CAP_SYS_TIME (bit 25).
nocap=(setpriv --bounding-set -sys_time)
bounding=$("${nocap[@]}" awk '/^CapBnd:/ {print $2}' /proc/self/status)
if (( (16#$bounding >> 25) & 1 )); then
  echo "run-program: setpriv did not drop CAP_SYS_TIME" >&2
  exit 1
fi

echo "== building veskorn and rfc868d in $build"
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_EXE_LINKER_FLAGS="${EXE_LINKER_FLAGS:-}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target veskorn rfc868d >/dev/null
veskorn=$build/veskorn

work=$(mktemp -d /tmp/clockwell-bench.XXXXXX)
servers=()
cleanup() {
  for pid in "${servers[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# start_server NAME [rfc868d options]: a server of bounded lifetime; its
# ports land in $work/NAME.ports, a services file in $work/NAME.services.
start_server() {
  local name=$1
  shift
  "$build/rfc868d" --port 0 --udp-port 0 --lifetime 600 --port-file "$work/$name.ports" \
    --services-file "$work/$name.services" "$@" >"$work/$name.log" 2>&1 &
  servers+=($!)
  for _ in $(seq 100); do
    [[ -s $work/$name.ports && -s $work/$name.services ]] && return 0
    sleep 0.05
  done
  echo "run-program: rfc868d $name did not start" >&2
  exit 1
}
port() { awk -v kind="$2" '$1 == kind {print $2}' "$work/$1.ports"; }

# profile NAME LINES...: a profile directory holding VESKORN.INI.
profile() {
  local dir=$work/$1
  shift
  mkdir -p "$dir"
  printf '%s\n' '[Pellaro]' "$@" >"$dir/VESKORN.INI"
}

# simulated PROFILE COMMAND...: no display, the simulated clock, no clock
# capability; COMMAND is veskorn itself or a tool that runs it.
simulated() {
  local dir=$work/$1
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u CLOCKWELL_DISPLAY -u CLOCKWELL_HOSTS \
    CLOCKWELL_CLOCK=simulated CLOCKWELL_SERVICES="$work/main.services" CLOCKWELL_PROFILE_DIR="$dir" \
    "${nocap[@]}" "$@"
}

# real PROFILE COMMAND...: the same on the real clock, still without the
# capability, against the silent server.
real() {
  local dir=$work/$1
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u CLOCKWELL_DISPLAY -u CLOCKWELL_HOSTS -u CLOCKWELL_CLOCK \
    CLOCKWELL_SERVICES="$work/silent.services" CLOCKWELL_PROFILE_DIR="$dir" \
    "${nocap[@]}" "$@"
}

# csv FILE ROW FIELD: a field of hyperfine's CSV (row 1 = first command).
csv() { awk -F, -v row="$2" -v field="$3" 'NR == row + 1 {print $field}' "$1"; }
ms() { awk -v s="$1" 'BEGIN {printf "%.2f", s * 1000}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
verdict() { awk -v r="$1" -v max="$2" 'BEGIN {print (r <= max) ? "met" : "MISSED"}'; }
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

start_server main
tcp_port=$(port main tcp)
udp_port=$(port main udp)
# Timeouts keep a lost reply from holding a run: 5 s for TCP, 4 s for UDP.
profile tcp 'TCPTimeout=5'
profile udp 'UseTCP=0' 'UDPTimeout=1' 'TCPTimeout=5'

# Each program once, so that only working runs are timed.
check_query() {
  local name=$1 expect=$2 out
  out=$(simulated "$name" "$veskorn" 127.0.0.1)
  if ! grep -q "$expect" <<<"$out" || ! grep -q 'System time set to' <<<"$out"; then
    printf 'run-program: the %s query failed:\n%s\n' "$name" "$out" >&2
    exit 1
  fi
}
check_query tcp '\[127.0.0.1\]'
check_query udp 'sending UDP datagram'
rdate -p -o "$tcp_port" 127.0.0.1 >/dev/null
rdate -p -u -o "$udp_port" 127.0.0.1 >/dev/null

summary=()
add() { summary+=("$*"); }

echo "== wall time: $rounds rounds of $runs runs each, after 10 warm-up runs"
for proto in tcp udp; do
  if [[ $proto == tcp ]]; then rdate_cmd="rdate -p -o $tcp_port 127.0.0.1"
  else rdate_cmd="rdate -p -u -o $udp_port 127.0.0.1"; fi
  : >"$work/$proto.rounds"
  for round in $(seq "$rounds"); do
    # Every other round rdate goes first, so a drifting load favours neither.
    if (( round % 2 )); then order=("$veskorn 127.0.0.1" "$rdate_cmd"); v_row=1; r_row=2
    else order=("$rdate_cmd" "$veskorn 127.0.0.1"); v_row=2; r_row=1; fi
    f=$work/$proto-$round.csv
    simulated "$proto" timeout 300 hyperfine -N --style basic --warmup 10 --runs "$runs" \
      --export-csv "$f" "${order[@]}"
    echo "$(csv "$f" "$v_row" 4) $(csv "$f" "$r_row" 4) $(csv "$f" "$v_row" 7) $(csv "$f" "$r_row" 7)" \
      >>"$work/$proto.rounds"
  done
  check_query "$proto" 'System time set to'
  rows=$work/$proto.rounds
  v=$(awk '{print $1}' "$rows" | median)
  r=$(awk '{print $2}' "$rows" | median)
  x=$(awk '{print $1 / $2}' "$rows" | median)
  spread=$(awk '{printf "%s%.2f", (NR > 1 ? ", " : ""), $1 / $2}' "$rows")
  add "| wall, ${proto^^} | $(ms "$v") ms (min $(ms "$(awk '{print $3}' "$rows" | sort -g | head -1)")) |" \
    "$(ms "$r") ms (min $(ms "$(awk '{print $4}' "$rows" | sort -g | head -1)")) |" \
    "$(ratio "$x" 1)x (rounds: $spread) | at most 1.0x: $(verdict "$x" 1.0) |"
done

echo "== peak RSS: median of $rss_runs runs each"
for proto in tcp udp; do
  : >"$work/rss-v" && : >"$work/rss-r"
  for _ in $(seq "$rss_runs"); do
    simulated "$proto" /usr/bin/time -f %M -a -o "$work/rss-v" "$veskorn" 127.0.0.1 >/dev/null
    if [[ $proto == tcp ]]; then
      /usr/bin/time -f %M -a -o "$work/rss-r" rdate -p -o "$tcp_port" 127.0.0.1 >/dev/null
    else
      /usr/bin/time -f %M -a -o "$work/rss-r" rdate -p -u -o "$udp_port" 127.0.0.1 >/dev/null
    fi
  done
  v=$(median <"$work/rss-v")
  r=$(median <"$work/rss-r")
  x=$(ratio "$v" "$r")
  add "| peak RSS, ${proto^^} | $v KiB | $r KiB | ${x}x | at most 2x: $(verdict "$x" 2.0) |"
done

echo "== libraries loaded without a display"
LD_DEBUG=libs simulated tcp "$veskorn" 127.0.0.1 >/dev/null 2>"$work/ld.txt"
grep -q 'calling init: .*libc\.so' "$work/ld.txt" || { echo "run-program: LD_DEBUG gave nothing" >&2; exit 1; }
loaded=$(grep -o 'calling init: [^ ]*' "$work/ld.txt" | awk '{print $3}' | sed 's|.*/||' | sort -u | tr '\n' ' ')
if grep -Eiq 'fltk|libX11|libXft|libfontconfig' "$work/ld.txt"; then gui="loaded: MISSED"; else gui="none: met"; fi
[[ -f $build/veskorn-fltk.so ]] || gui="$gui (no FLTK module was built)"
gui_line="GUI libraries in a run without a display: $gui. Objects initialised (setpriv's, then veskorn's): $loaded"

echo "== CPU of a UDP query that times out (real clock, 3 runs of about 4 s)"
start_server silent --no-tcp --udp-mode silent
profile silent 'UseTCP=0' 'UDPTimeout=1'
real silent timeout 120 hyperfine -N --style basic --runs 3 --output "$work/silent.out" \
  --export-csv "$work/silent.csv" "$veskorn 127.0.0.1"
if ! grep -q 'WSAETIMEDOUT' "$work/silent.out" || grep -q 'System time set' "$work/silent.out"; then
  printf 'run-program: the silent query did not time out:\n%s\n' "$(cat "$work/silent.out")" >&2
  exit 1
fi
user=$(csv "$work/silent.csv" 1 5)
sys=$(csv "$work/silent.csv" 1 6)
cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN {printf "%.2f", (u + s) * 1000}')
wall=$(awk -v w="$(csv "$work/silent.csv" 1 2)" 'BEGIN {printf "%.3f", w}')
add "| CPU, UDP query timing out | $cpu ms (user $(ms "$user"), sys $(ms "$sys")) in $wall s | | | under 10 ms: $(verdict "$cpu" 9.999) |"

echo
echo "Machine: $(nproc) CPUs, $(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo), kernel $(uname -r)," \
  "load $(cut -d' ' -f1-3 /proc/loadavg); $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Build: $build (RelWithDebInfo${EXE_LINKER_FLAGS:+, linked with $EXE_LINKER_FLAGS})"
echo
echo "| Figure | veskorn (median) | rdate -p (median) | ratio | target |"
echo "|---|---|---|---|---|"
printf '%s\n' "${summary[@]}"
echo
echo "$gui_line"
