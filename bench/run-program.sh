#!/usr/bin/env bash
# The whole program beside its peers, in one run, on this machine:
#   1. one command-line query (`veskorn 127.0.0.1`, terminal display) beside
#      `rdate -p` (TCP) and `rdate -pu` (UDP) against the same xinetd time
#      service on 127.0.0.1:37, with a services file of our own and with the
#      system's /etc/services: wall time back to back (hyperfine, rounds in
#      swapped order) and interleaved (bench/alternate.c, run by run), and
#      peak RSS;
#   2. a run without a display loads no GUI library (LD_DEBUG=libs);
#   3. the CPU of a UDP query that times out against a silent server;
#   4. the FLTK window: exec to the first painted pixel of its client area
#      (bench/firstpaint.c) beside xlogo's, interleaved, under an Xvfb of its
#      own, and the window's CPU and system calls while it waits;
#   5. beside the floors the script builds itself, REPS times (default 3):
#      the query interleaved with `rdate` and the least C client
#      (bench/floor-client.c), TCP and UDP, and exec to the window's first
#      painted text beside the least Xlib+Xft window drawing one line in the
#      same font (bench/floor-window.c) and xlogo, two probes each (the
#      client area's grey, then text in the menu bar), with the spread of
#      the ratios over the repetitions;
#   6. what a TCP query costs the kernel: the medians of wall time, CPU time
#      and minor page faults of veskorn, the least C client, a C program
#      making veskorn's own system calls (bench/syscall-replay.c) and
#      `rdate -p`, interleaved.
# Every veskorn runs with CAP_SYS_TIME dropped from its bounding set, and on
# the simulated clock but for the CPU run: nothing here can move this
# machine's clock; rdate only prints (-p). All of it runs in a network
# namespace of its own (root is needed for it), so no packet leaves.
#
#   bash bench/run-program.sh [build-dir]     (default /tmp/clockwell-bench)
#
# Environment: ROUNDS (hyperfine rounds, default 5) of RUNS runs (default
# 40); ALTERNATE (interleaved runs per command, default 300); PAINTS (first
# paint runs each, default 15, the first two not counted); REPS (repetitions
# of the floors, default 3).
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-/tmp/clockwell-bench}
rounds=${ROUNDS:-5}
runs=${RUNS:-40}
alternate_runs=${ALTERNATE:-300}
paints=${PAINTS:-15}
reps=${REPS:-3}

if [[ ${CLOCKWELL_BENCH_INNER:-} != 1 ]]; then
  [[ $(id -u) == 0 ]] || { echo "run-program: run as root (a network namespace of its own)" >&2; exit 1; }
  for tool in cmake cc hyperfine setpriv rdate xinetd unshare ip python3 timeout strace; do
    command -v "$tool" >/dev/null || { echo "run-program: $tool is needed" >&2; exit 1; }
  done
  echo "== building veskorn, its FLTK module and rfc868d (Release) in $build"
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"$(nproc)" --target veskorn veskorn-fltk rfc868d >/dev/null
  # Static, so that its own few pages are all a child inherits in its peak RSS
  # (the kernel counts the image a process had before exec).
  cc -O2 -Wall -Wextra -static -o "$build/bench-alternate" "$src/bench/alternate.c"
  if command -v Xvfb >/dev/null && command -v xlogo >/dev/null; then
    cc -O2 -Wall -Wextra -o "$build/bench-firstpaint" "$src/bench/firstpaint.c" -lX11
    # shellcheck disable=SC2046
    pkg-config --exists xft x11 &&
      cc -O2 -Wall -Wextra -o "$build/bench-floor-window" "$src/bench/floor-window.c" $(pkg-config --cflags --libs xft x11)
  fi
  # The floors are dynamic and optimised, as a small C program is built.
  cc -O2 -Wall -Wextra -o "$build/bench-floor-client" "$src/bench/floor-client.c"
  cc -O2 -Wall -Wextra -o "$build/bench-syscall-replay" "$src/bench/syscall-replay.c"
  CLOCKWELL_BENCH_INNER=1 exec unshare --net "$0" "$@"
fi

ip link set lo up
veskorn=$build/veskorn
nocap=(setpriv --bounding-set -sys_time)
bounding=$("${nocap[@]}" awk '/^CapBnd:/ {print $2}' /proc/self/status)
if (( (16#$bounding >> 25) & 1 )); then
  echo "run-program: setpriv did not drop CAP_SYS_TIME" >&2
  exit 1
fi

work=$(mktemp -d /tmp/clockwell-bench.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# xinetd's own time service, TCP and UDP, on 127.0.0.1:37.
cat >"$work/xinetd.conf" <<'EOF'
defaults
{
	instances	= UNLIMITED
	per_source	= UNLIMITED
	cps		= 100000 1
}
service time
{
	type		= INTERNAL
	id		= time-stream
	socket_type	= stream
	protocol	= tcp
	wait		= no
	bind		= 127.0.0.1
}
service time
{
	type		= INTERNAL
	id		= time-dgram
	socket_type	= dgram
	protocol	= udp
	wait		= yes
	bind		= 127.0.0.1
}
EOF
xinetd -dontfork -f "$work/xinetd.conf" -filelog "$work/xinetd.log" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  grep -qs 'Started working' "$work/xinetd.log" && break
  sleep 0.05
done
grep -qs 'Started working: 2 available services' "$work/xinetd.log" ||
  { echo "run-program: xinetd did not start: $(tail -n 3 "$work/xinetd.log" 2>/dev/null)" >&2; exit 1; }
printf 'time\t\t37/tcp\t\ttimserver\ntime\t\t37/udp\t\ttimserver\n' >"$work/own.services"

# profile NAME LINES...: a profile directory holding VESKORN.INI.
profile() {
  local dir=$work/$1
  shift
  mkdir -p "$dir"
  printf '%s\n' '[Pellaro]' "$@" >"$dir/VESKORN.INI"
}
profile tcp 'UseTCP=1' 'TCPTimeout=5'
profile udp 'UseTCP=0' 'UDPTimeout=1' 'TCPTimeout=5'

# with PROTO SERVICES COMMAND...: the command with veskorn's environment: no
# display, the simulated clock, the profile for PROTO, the services file
# ("own" or "etc" for the system's).
with() {
  local proto=$1 services=$2
  shift 2
  local -a env_args=(env -u DISPLAY -u WAYLAND_DISPLAY -u CLOCKWELL_DISPLAY -u CLOCKWELL_HOSTS -u CLOCKWELL_SERVICES
    CLOCKWELL_CLOCK=simulated CLOCKWELL_PROFILE_DIR="$work/$proto")
  [[ $services == own ]] && env_args+=(CLOCKWELL_SERVICES="$work/own.services")
  "${env_args[@]}" "$@"
}
rdate_of() { if [[ $1 == tcp ]]; then echo "rdate -p 127.0.0.1"; else echo "rdate -pu 127.0.0.1"; fi; }

# Each pair once, so that only working runs are timed.
for proto in tcp udp; do
  for services in own etc; do
    out=$(with "$proto" "$services" "${nocap[@]}" "$veskorn" 127.0.0.1)
    grep -q 'System time set to' <<<"$out" ||
      { printf 'run-program: the %s query (%s services) failed:\n%s\n' "$proto" "$services" "$out" >&2; exit 1; }
    [[ $proto == udp ]] && ! grep -q 'UDP' <<<"$out" && { echo "run-program: the UDP query used TCP" >&2; exit 1; }
    $(rdate_of "$proto") >/dev/null || { echo "run-program: rdate failed over $proto" >&2; exit 1; }
  done
done

median() { python3 -c 'import statistics, sys; print(statistics.median(float(x) for x in sys.stdin.read().split()))'; }
ms() { python3 -c "print(f'{float(\"$1\") * 1000:.2f}')"; }
ratio() { python3 -c "print(f'{float(\"$1\") / float(\"$2\"):.2f}')"; }
verdict() { python3 -c "print('met' if float('$1') <= float('$2') else 'MISSED')"; }
summary=()
add() { summary+=("$*"); }

echo "== wall time and peak RSS: $rounds hyperfine rounds of $runs runs, $alternate_runs interleaved runs, per case"
for proto in tcp udp; do
  for services in own etc; do
    case="${proto^^}, $services services"
    [[ $services == etc ]] && case="${proto^^}, /etc/services"
    v_cmd="${nocap[*]} $veskorn 127.0.0.1"
    r_cmd="${nocap[*]} $(rdate_of "$proto")"
    # Back to back: hyperfine runs one command's runs, then the other's;
    # every other round the other goes first.
    : >"$work/rounds"
    for round in $(seq "$rounds"); do
      if (( round % 2 )); then order=("$v_cmd" "$r_cmd"); v=0; r=1; else order=("$r_cmd" "$v_cmd"); v=1; r=0; fi
      with "$proto" "$services" timeout 120 hyperfine -N -i --style none --warmup 5 --runs "$runs" \
        --export-json "$work/round.json" "${order[@]}" >/dev/null
      python3 -c "import json; d = json.load(open('$work/round.json'))['results']; print(d[$v]['median'], d[$r]['median'])" >>"$work/rounds"
    done
    bv=$(awk '{print $1}' "$work/rounds" | median)
    br=$(awk '{print $2}' "$work/rounds" | median)
    bx=$(awk '{print $1 / $2}' "$work/rounds" | median)
    spread=$(awk '{printf "%s%.2f", (NR > 1 ? ", " : ""), $1 / $2}' "$work/rounds")
    add "| $case, back to back | $(ms "$bv") ms | $(ms "$br") ms | $(ratio "$bx" 1)x (rounds: $spread) | at most 0.95x: $(verdict "$bx" 0.95) |"
    # Interleaved: veskorn, rdate, veskorn, rdate, ...
    with "$proto" "$services" timeout 600 "$build/bench-alternate" "$alternate_runs" 10 \
      -- "${nocap[@]}" "$veskorn" 127.0.0.1 -- "${nocap[@]}" $(rdate_of "$proto") >"$work/alt"
    # veskorn must not fail; a run of rdate that lost its datagram is left out.
    awk '$1 == 0 && $4 != 0 {bad = 1} END {exit bad}' "$work/alt" || { echo "run-program: a run failed ($case)" >&2; exit 1; }
    iv=$(awk '$1 == 0 {print $2}' "$work/alt" | median)
    ir=$(awk '$1 == 1 && $4 == 0 {print $2}' "$work/alt" | median)
    add "| $case, interleaved | $(ms "$iv") ms | $(ms "$ir") ms | $(ratio "$iv" "$ir")x | at most 0.95x: $(verdict "$(ratio "$iv" "$ir")" 0.95) |"
    # Peak RSS of each program itself: the runner goes without the
    # capability, so the programs need no setpriv of their own.
    if [[ $services == own ]]; then
      with "$proto" "$services" "${nocap[@]}" "$build/bench-alternate" 40 2 \
        -- "$veskorn" 127.0.0.1 -- $(rdate_of "$proto") >"$work/rss"
      rv=$(awk '$1 == 0 {print $3}' "$work/rss" | median)
      rr=$(awk '$1 == 1 {print $3}' "$work/rss" | median)
      add "| ${proto^^}, peak RSS | ${rv%.*} KiB | ${rr%.*} KiB | $(ratio "$rv" "$rr")x | at most 1.5x: $(verdict "$(ratio "$rv" "$rr")" 1.5) |"
    fi
  done
done

echo "== libraries loaded without a display"
LD_DEBUG=libs with tcp own "${nocap[@]}" "$veskorn" 127.0.0.1 >/dev/null 2>"$work/ld.txt"
grep -q 'calling init: .*libc\.so' "$work/ld.txt" || { echo "run-program: LD_DEBUG gave nothing" >&2; exit 1; }
loaded=$(grep -o 'calling init: [^ ]*' "$work/ld.txt" | awk '{print $3}' | sed 's|.*/||' | sort -u | tr '\n' ' ')
if grep -Eiq 'fltk|libX11|libXft|libfontconfig|libstdc\+\+' "$work/ld.txt"; then gui="loaded: MISSED"; else gui="none: met"; fi
gui_line="GUI libraries (or a shared C++ run time) in a run without a display: $gui. Objects initialised (setpriv's, then veskorn's): $loaded"

echo "== CPU of a UDP query that times out (real clock driver, 3 runs of about 4 s)"
"$build/rfc868d" --port 0 --udp-port 0 --no-tcp --udp-mode silent --lifetime 120 \
  --port-file "$work/silent.ports" --services-file "$work/silent.services" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/silent.services ]] && break; sleep 0.05; done
profile silent 'UseTCP=0' 'UDPTimeout=1'
silent() {
  env -u DISPLAY -u CLOCKWELL_DISPLAY -u CLOCKWELL_CLOCK CLOCKWELL_SERVICES="$work/silent.services" \
    CLOCKWELL_PROFILE_DIR="$work/silent" "${nocap[@]}" "$@"
}
# Once to see that it times out: the failure is said on standard error,
# which hyperfine's --output does not take.
silent timeout 60 "$veskorn" 127.0.0.1 >"$work/silent.out" 2>&1 || true
if ! grep -q 'WSAETIMEDOUT' "$work/silent.out" || grep -q 'System time set' "$work/silent.out"; then
  printf 'run-program: the silent query did not time out:\n%s\n' "$(cat "$work/silent.out")" >&2
  exit 1
fi
silent timeout 120 hyperfine -N -i --style none --runs 3 --output null --export-json "$work/silent.json" \
  "$veskorn 127.0.0.1" >/dev/null
read -r cpu wall < <(python3 -c "
import json; r = json.load(open('$work/silent.json'))['results'][0]
print(f\"{(r['user'] + r['system']) * 1000:.2f} {r['mean']:.3f}\")")
add "| CPU, UDP query timing out | $cpu ms in $wall s | | | under 10 ms: $(verdict "$cpu" 9.999) |"

gui_lines=()
if [[ -x $build/bench-firstpaint && -f $build/veskorn-fltk.so ]]; then
  echo "== first paint beside xlogo ($paints runs each, interleaved) and the idle window"
  n=""
  for d in $(seq 150 170); do [[ -e /tmp/.X$d-lock ]] || { n=$d; break; }; done
  [[ -n $n ]] || { echo "run-program: no free X display in 150-170" >&2; exit 1; }
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.05; done
  export DISPLAY=:$n
  profile gui 'UseTCP=1'
  # paint X Y COLOUR COMMAND...: the paint time in ms; the program ends.
  paint() {
    local out pid
    out=$(timeout 30 "$build/bench-firstpaint" "$@")
    pid=${out%% *}
    [[ -n $pid ]] && kill "$pid" 2>/dev/null
    sleep 0.2
    awk '$3 > 0 {print $3}' <<<"$out"
  }
  : >"$work/paint-v" && : >"$work/paint-x"
  for i in $(seq "$paints"); do
    v=$(CLOCKWELL_DISPLAY=fltk CLOCKWELL_CLOCK=simulated CLOCKWELL_PROFILE_DIR="$work/gui" \
      paint 100 60 808080 -- "${nocap[@]}" "$veskorn")
    x=$(paint 5 5 000000 -- "${nocap[@]}" xlogo)
    [[ -n $v && -n $x ]] || { echo "run-program: a window did not paint (run $i)" >&2; exit 1; }
    (( i > 2 )) && { echo "$v" >>"$work/paint-v"; echo "$x" >>"$work/paint-x"; }
  done
  pv=$(median <"$work/paint-v")
  px=$(median <"$work/paint-x")
  gui_lines+=("| exec to first paint, FLTK window | $(printf %.1f "$pv") ms | $(printf %.1f "$px") ms (xlogo) | $(ratio "$pv" "$px")x | at most 2.0x: $(verdict "$(ratio "$pv" "$px")" 2.0) |")
  # The window waiting: no CPU and no system calls over 3 s.
  CLOCKWELL_DISPLAY=fltk CLOCKWELL_CLOCK=simulated CLOCKWELL_PROFILE_DIR="$work/gui" "${nocap[@]}" "$veskorn" >/dev/null 2>&1 &
  idle=$!
  pids+=($idle)
  sleep 1.5
  ticks() { awk '{print $14 + $15}' "/proc/$idle/stat"; }
  before=$(ticks)
  timeout -s INT 3 strace -f -c -o "$work/idle.strace" -p "$idle" >/dev/null 2>&1 || true
  after=$(ticks)
  calls=$(awk '$NF == "total" {print $(NF - 1)}' "$work/idle.strace")
  [[ -z $calls ]] && calls=0
  gui_lines+=("| idle window over 3 s | $((after - before)) CPU ticks, $calls system calls | | | none: $([[ $((after - before)) == 0 && $calls == 0 ]] && echo met || echo MISSED) |")
fi

echo "== beside the floors: $reps repetitions of $alternate_runs interleaved runs per command and $paints paints each"
floor_lines=()
spread() { # NAME VALUES...: the median and the range over the repetitions
  python3 -c "import statistics, sys; v = [float(x) for x in sys.argv[2:]]; print(f'| {sys.argv[1]} | ' + ', '.join(f'{x:.2f}' for x in v) + f' | {statistics.median(v):.2f} ({min(v):.2f} to {max(v):.2f}) |')" "$@"
}
tv_r=(); tv_c=(); uv_r=(); uv_c=(); text_floor=(); ground_xlogo=()
for rep in $(seq "$reps"); do
  for proto in tcp udp; do
    u=""; [[ $proto == udp ]] && u=-u
    with "$proto" etc timeout 600 "$build/bench-alternate" "$alternate_runs" 10 \
      -- "${nocap[@]}" "$veskorn" 127.0.0.1 -- "${nocap[@]}" $(rdate_of "$proto") \
      -- "${nocap[@]}" "$build/bench-floor-client" $u >"$work/floor-alt"
    # veskorn must not fail; a run of rdate or of the C client (which sends
    # once and does not retry) that lost its datagram is left out.
    awk '$1 == 0 && $4 != 0 {bad = 1} END {exit bad}' "$work/floor-alt" ||
      { echo "run-program: a run of veskorn failed ($proto, repetition $rep)" >&2; exit 1; }
    fv=$(awk '$1 == 0 {print $2}' "$work/floor-alt" | median)
    fr=$(awk '$1 == 1 && $4 == 0 {print $2}' "$work/floor-alt" | median)
    fc=$(awk '$1 == 2 && $4 == 0 {print $2}' "$work/floor-alt" | median)
    if [[ $proto == tcp ]]; then tv_r+=("$(ratio "$fv" "$fr")"); tv_c+=("$(ratio "$fv" "$fc")")
    else uv_r+=("$(ratio "$fv" "$fr")"); uv_c+=("$(ratio "$fv" "$fc")"); fi
    floor_lines+=("| $rep | ${proto^^} | $(ms "$fv") ms | $(ms "$fr") ms | $(ms "$fc") ms | $(ratio "$fv" "$fr")x | $(ratio "$fv" "$fc")x |")
  done
  if [[ -n ${DISPLAY:-} && -x $build/bench-floor-window ]]; then
    mkdir -p "$work/cache"
    : >"$work/text-v" && : >"$work/ground-v" && : >"$work/text-f" && : >"$work/ground-x"
    # probe COMMAND...: "GROUND_MS TEXT_MS" of the client area's grey, then
    # the menu bar's text (4,2 200x16, where the floor draws its line too).
    probe() {
      local out pid
      out=$(timeout 30 "$build/bench-firstpaint" 100 60 808080 4 2 200 16 -- "$@")
      pid=${out%% *}
      [[ -n $pid ]] && kill "$pid" 2>/dev/null
      sleep 0.2
      awk '$3 > 0 && $4 > 0 {print $3, $4}' <<<"$out"
    }
    for i in $(seq "$paints"); do
      # The program's own font cache, private to the bench: the first run
      # writes it, the runs after read it.
      v=$(XDG_CACHE_HOME=$work/cache CLOCKWELL_DISPLAY=fltk CLOCKWELL_CLOCK=simulated CLOCKWELL_PROFILE_DIR="$work/gui" \
        probe "${nocap[@]}" "$veskorn")
      f=$(probe "${nocap[@]}" "$build/bench-floor-window")
      x=$(paint 5 5 000000 -- "${nocap[@]}" xlogo)
      [[ -n $v && -n $f && -n $x ]] || { echo "run-program: a window painted no text (repetition $rep, run $i)" >&2; exit 1; }
      if (( i > 2 )); then
        echo "${v% *}" >>"$work/ground-v"; echo "${v#* }" >>"$work/text-v"
        echo "${f#* }" >>"$work/text-f"; echo "$x" >>"$work/ground-x"
      fi
    done
    gv=$(median <"$work/ground-v"); tv=$(median <"$work/text-v"); tf=$(median <"$work/text-f"); gx=$(median <"$work/ground-x")
    text_floor+=("$(ratio "$tv" "$tf")"); ground_xlogo+=("$(ratio "$gv" "$gx")")
    floor_lines+=("| $rep | window | $(printf %.1f "$gv") ms grey, $(printf %.1f "$tv") ms text | $(printf %.1f "$gx") ms (xlogo) | $(printf %.1f "$tf") ms text (Xft floor) | $(ratio "$gv" "$gx")x xlogo | $(ratio "$tv" "$tf")x floor |")
  fi
done
spread_lines=("$(spread "TCP / rdate -p (at most 0.80x)" "${tv_r[@]}")" "$(spread "TCP / C client (at most 1.2x)" "${tv_c[@]}")"
  "$(spread "UDP / rdate -pu (at most 0.80x)" "${uv_r[@]}")" "$(spread "UDP / C client" "${uv_c[@]}")")
if (( ${#text_floor[@]} )); then
  spread_lines+=("$(spread "first text / Xft floor (at most 1.0x)" "${text_floor[@]}")"
    "$(spread "first grey / xlogo" "${ground_xlogo[@]}")")
fi

echo "== what a TCP query costs: $alternate_runs interleaved runs per command"
# The runner itself without the capability, so that its children inherit
# the bounding set and no setpriv start-up weighs on their figures.
with tcp etc timeout 600 "${nocap[@]}" "$build/bench-alternate" "$alternate_runs" 10 \
  -- "$veskorn" 127.0.0.1 -- "$build/bench-floor-client" \
  -- "$build/bench-syscall-replay" "$work/tcp/VESKORN.INI" -- rdate -p 127.0.0.1 >"$work/cost"
cost_lines=()
cost_names=(veskorn "C client" "veskorn's system calls from C" "rdate -p")
for index in 0 1 2 3; do
  # The medians of the runs that exited 0: wall, CPU, faults.
  read -r wall cpu faults counted < <(awk -v i="$index" '$1 == i && $4 == 0 {print $2, $5, $6}' "$work/cost" |
    python3 -c 'import statistics, sys
rows = [tuple(map(float, line.split())) for line in sys.stdin]
print(*(f"{statistics.median(r[k] for r in rows) * s:.{p}f}" for k, s, p in ((0, 1000, 3), (1, 1000, 3), (2, 1, 0))), len(rows))')
  cost_lines+=("| ${cost_names[$index]} | $wall ms | $cpu ms | $faults | $counted |")
done

echo
echo "Machine: $(nproc) CPUs, $(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo), kernel $(uname -r);" \
  "load average $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after; $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Build: $build (Release)"
echo
echo "| Figure | veskorn (median) | peer (median) | ratio | target |"
echo "|---|---|---|---|---|"
printf '%s\n' "${summary[@]}" "${gui_lines[@]}"
echo
echo "$gui_line"
echo
echo "Beside the floors (interleaved medians; /etc/services; the window's runs with a font cache of their own):"
echo
echo "| rep | case | veskorn | peer | floor | vs peer | vs floor |"
echo "|---|---|---|---|---|---|---|"
printf '%s\n' "${floor_lines[@]}"
echo
echo "| Ratio | per repetition | median (range) |"
echo "|---|---|---|"
printf '%s\n' "${spread_lines[@]}"
echo
echo "What a TCP query costs (interleaved medians; CPU time and minor faults from wait4):"
echo
echo "| Command | wall | CPU | page faults | runs counted |"
echo "|---|---|---|---|---|"
printf '%s\n' "${cost_lines[@]}"
