#!/usr/bin/env bash
# The built program against inetutils-inetd's internal time service, which
# answers a UDP request with 8 bytes (the time, then four zero bytes), in a
# network namespace of its own, over TCP and UDP; each time cross-checked
# with rdate against the same server. The package is only unpacked, by
# scripts/fetch-peers.sh, never installed or run as a service.
set -u
build=$1
source=$2
inetd=$source/.peers/inetutils-inetd/usr/sbin/inetutils-inetd
[ -x "$inetd" ] || bash "$source/scripts/fetch-peers.sh" >/dev/null 2>&1
[ -x "$inetd" ] || { echo "skipped: inetutils-inetd could not be fetched (apt-get download inetutils-inetd)"; exit 77; }
command -v rdate >/dev/null && command -v ip >/dev/null || { echo "skipped: rdate or ip missing"; exit 77; }

if [ "${3:-}" != inner ]; then
  ns=(unshare --net)
  [ "$(id -u)" = 0 ] || ns=(unshare --user --map-root-user --net)
  "${ns[@]}" true 2>/dev/null || { echo "skipped: no network namespace can be made here"; exit 77; }
  exec "${ns[@]}" bash "$0" "$build" "$source" inner
fi

# Inside the namespace: loopback only, port 37 is ours.
ip link set lo up
work=$(mktemp -d)
inetd_pid=""
cleanup() {
  [ -n "$inetd_pid" ] && kill "$inetd_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
printf 'time dgram udp wait root internal\ntime stream tcp nowait root internal\n' >"$work/inetd.conf"
"$inetd" -d --pidfile="$work/inetd.pid" "$work/inetd.conf" >"$work/inetd.log" 2>&1 &
inetd_pid=$!
for _ in $(seq 1 50); do
  [ "$(grep -c '^registered internal' "$work/inetd.log" 2>/dev/null)" = 2 ] && break
  kill -0 "$inetd_pid" 2>/dev/null || break
  sleep 0.1
done
[ "$(grep -c '^registered internal' "$work/inetd.log" 2>/dev/null)" = 2 ] || { echo "inetd did not start"; cat "$work/inetd.log"; exit 1; }
printf 'time 37/tcp\ntime 37/udp\n' >"$work/services"

source "$(dirname "$0")/rdate_check.bash"
drop=()
setpriv --bounding-set -sys_time true 2>/dev/null && drop=(setpriv --bounding-set -sys_time)
failures=0
for proto in tcp udp; do
  mkdir -p "$work/profile-$proto"
  if [ "$proto" = udp ]; then use_tcp=0; rdate_flags="-u"; name=UDP; else use_tcp=1; rdate_flags=""; name=TCP; fi
  printf '[Pellaro]\nUseTCP=%s\n' "$use_tcp" >"$work/profile-$proto/VESKORN.INI"
  out=$(TZ=GMT0 CLOCKWELL_DISPLAY=terminal CLOCKWELL_CLOCK=simulated CLOCKWELL_SIM_TIME=1000000000 \
        CLOCKWELL_SERVICES="$work/services" CLOCKWELL_PROFILE_DIR="$work/profile-$proto" \
        timeout 60 "${drop[@]}" "$build/veskorn" 127.0.0.1 </dev/null 2>&1)
  code=$?
  reference=$(rdate -p $rdate_flags 127.0.0.1 2>&1)
  echo "--- $name"
  echo "$out"
  echo "rdate: $reference"
  agrees_with_rdate "$name" "$out" "$code" "$reference" || continue
done
[ $failures -eq 0 ] && echo "inetutils-inetd: both transports, the 8-byte datagram included, agree with rdate"
exit $failures
