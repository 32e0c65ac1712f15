#!/usr/bin/env bash
# NTP against a real server nobody here wrote: chronyd as a local stratum-8
# server (its clock control off) in a network namespace of this test's own,
# queried by the built program in command-line mode on the simulated clock.
# The offset it reports must agree with chronyd's clock (this machine's) to
# within 50 ms: about 0 with the simulated clock started now, about 100 s
# with it started 100 s behind; and the time it sets is chronyd's.
set -u
build=$1
source=$2
# The package unpacked by scripts/fetch-peers.sh, else an installed one.
chronyd=$source/.peers/chrony/usr/sbin/chronyd
[ -x "$chronyd" ] || bash "$source/scripts/fetch-peers.sh" >/dev/null 2>&1
[ -x "$chronyd" ] || chronyd=$(command -v chronyd) || { echo "no chronyd (scripts/fetch-peers.sh unpacks it)"; exit 77; }
[ "$(id -u)" = 0 ] || { echo "chronyd and the network namespace need root"; exit 77; }
if [ "${CHRONY_TEST_INNER:-}" != 1 ]; then
  CHRONY_TEST_INNER=1 exec unshare --net bash "$0" "$@"
fi
ip link set lo up

work=$(mktemp -d)
chronyd_pid=""
cleanup() {
  [ -n "$chronyd_pid" ] && kill "$chronyd_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
port=$((20000 + RANDOM % 20000))
cat >"$work/chrony.conf" <<CONF
local stratum 8
allow 127.0.0.1
allow ::1
bindaddress 127.0.0.1
bindaddress ::1
port $port
cmdport 0
bindcmdaddress /
driftfile $work/chrony.drift
pidfile $work/chronyd.pid
CONF
setpriv --bounding-set -sys_time "$chronyd" -x -d -u root -F 0 -f "$work/chrony.conf" >"$work/chronyd.log" 2>&1 &
chronyd_pid=$!
printf 'ntp %s/udp\n' "$port" >"$work/services"

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
# run NAME SETTINGS [SIM_TIME] ARGS...: one command-line query; output in $work/NAME.
run() {
  local name=$1 settings=$2 sim=$3
  shift 3
  mkdir -p "$work/$name"
  printf '[Pellaro]\n%b' "$settings" >"$work/$name/VESKORN.INI"
  env -u DISPLAY TZ=GMT0 CLOCKWELL_DISPLAY=terminal CLOCKWELL_CLOCK=simulated ${sim:+CLOCKWELL_SIM_TIME=$sim} \
    CLOCKWELL_SERVICES="$work/services" CLOCKWELL_PROFILE_DIR="$work/$name" \
    timeout 60 setpriv --bounding-set -sys_time "$build/veskorn" "$@" >"$work/$name.out" 2>&1 </dev/null
}
offset_of() { grep -oE 'NTP offset [-+][0-9]+\.[0-9]{3} s' "$1" | grep -oE '[-+][0-9.]+' | head -n 1; }
delay_of() { grep -oE 'delay [0-9]+\.[0-9]{3} s' "$1" | grep -oE '[0-9.]+' | head -n 1; }
# within X LO HI DELAY: X lies in LO..HI, give or take 50 ms and half the
# round trip (the most a one-sided delay, a busy machine's, can move it).
within() { python3 -c "import sys; e = 0.050 + float('$4') / 2; sys.exit(0 if $2 - e <= float('$1') <= $3 + e else 1)"; }

# chronyd answers once its socket is up; a first query may be early.
for _ in $(seq 1 20); do
  run warmup 'UDPTimeout=1\n' "" -n 127.0.0.1 && break
  sleep 0.25
done
grep -q 'stratum 8, reference 127.127.1.1' "$work/warmup.out" || { cat "$work/warmup.out" "$work/chronyd.log"; fail "chronyd never gave a time"; exit 1; }

# In step: the simulated clock starts at this machine's time to the millisecond.
run now '' "" -n 127.0.0.1; code=$?
cat "$work/now.out"
off=$(offset_of "$work/now.out")
[ $code = 0 ] || fail "in step: exit $code"
delay=$(delay_of "$work/now.out")
[ -n "$delay" ] || fail "in step: no delay"
[ -n "$off" ] && within "$off" 0 0 "${delay:-0}" || fail "in step: offset ${off:-none}, want 0 +- 0.050 + ${delay:-0}/2"
grep -q 'The difference is 0 seconds' "$work/now.out" || fail "in step: difference line"

# The same over IPv6, where the namespace has it.
if ip -6 addr show dev lo 2>/dev/null | grep -q '::1'; then
  run six '' "" -n ::1; code=$?
  off=$(offset_of "$work/six.out")
  delay=$(delay_of "$work/six.out")
  [ $code = 0 ] || fail "over ::1: exit $code: $(cat "$work/six.out")"
  grep -qx 'Clockwell - Trying ::1...' "$work/six.out" || fail "over ::1: no 'Trying ::1...' line"
  [ -n "$off" ] && within "$off" 0 0 "${delay:-0}" || fail "over ::1: offset ${off:-none}, want 0 +- 0.050 + ${delay:-0}/2"
else
  echo "note: no ::1 in this namespace; NTP over IPv6 not tried"
fi

# 100 s behind, by the settings file (UseNTP=1) rather than -n. The
# simulated clock starts at the whole second t0 - 100 when the program does,
# some time between the two readings around the run.
t0=$(date +%s)
start=$(date +%s.%N)
run behind 'UseNTP=1\nUseTCP=0\n' $((t0 - 100)) 127.0.0.1; code=$?
end=$(date +%s.%N)
cat "$work/behind.out"
off=$(offset_of "$work/behind.out")
lo=$(python3 -c "print($start - ($t0 - 100))")
hi=$(python3 -c "print($end - ($t0 - 100))")
[ $code = 0 ] || fail "behind: exit $code"
delay=$(delay_of "$work/behind.out")
[ -n "$off" ] && within "$off" "$lo" "$hi" "${delay:-0}" || fail "behind: offset ${off:-none}, want $lo to $hi +- 0.050 + ${delay:-0}/2"
set_line=$(grep -o 'System time set to .* GMT' "$work/behind.out" | head -n 1)
if [ -n "$set_line" ]; then
  set_at=$(date -u -d "$(echo "$set_line" | sed 's/System time set to //; s/ GMT$//' | awk '{print $2, $3, $5, $4}')" +%s)
  now=$(date +%s)
  [ $((now - set_at)) -ge 0 ] && [ $((now - set_at)) -le 2 ] || fail "behind: set to $set_at, chronyd's time $now"
else
  fail "behind: no 'System time set to' line"
fi

[ $failures = 0 ] && echo "chronyd: the offsets agree with its clock to 50 ms, and the time set is its own"
exit $failures
