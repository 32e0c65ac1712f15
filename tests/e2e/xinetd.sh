#!/usr/bin/env bash
# The built program against a time server nobody here wrote: xinetd's
# internal RFC 868 service on loopback, over TCP and UDP, on 127.0.0.1 and
# on ::1, in command-line mode on the terminal display with the simulated
# clock. Its time is cross-checked with rdate against the same server. A
# name whose first address refuses gets its time from the second.
set -u
build=$1
command -v xinetd >/dev/null && command -v rdate >/dev/null || { echo "xinetd or rdate missing"; exit 77; }

work=$(mktemp -d)
xinetd_pids=()
cleanup() {
  local pid
  for pid in "${xinetd_pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# start_xinetd PORT ADDRESS [FLAGS]: the time service on ADDRESS:PORT.
start_xinetd() {
  local port=$1 address=$2 flags=${3:-} conf="$work/xinetd-$2.conf" log="$work/xinetd-$2.log"
  local line=""
  [ -n "$flags" ] && line="flags = $flags"
  cat >"$conf" <<CONF
service time
{
  type = INTERNAL UNLISTED
  id = time-stream
  socket_type = stream
  protocol = tcp
  wait = no
  user = root
  port = $port
  bind = $address
  $line
}
service time
{
  type = INTERNAL UNLISTED
  id = time-dgram
  socket_type = dgram
  protocol = udp
  wait = yes
  user = root
  port = $port
  bind = $address
  $line
}
CONF
  rm -f "$log"
  xinetd -dontfork -filelog "$log" -f "$conf" -pidfile "$work/xinetd-$address.pid" >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 1 50); do
    if grep -q "2 available services" "$log" 2>/dev/null; then xinetd_pids+=("$pid"); return 0; fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  return 1
}

# A machine with IPv6 switched off has no ::1: only IPv4 is checked there.
have_v6=0
ip -6 addr show dev lo 2>/dev/null | grep -q 'inet6 ::1/' && have_v6=1
# One port for both servers, so that one services file serves them.
port=""
for try in 1 2 3 4 5; do
  candidate=$((20000 + (RANDOM % 20000)))
  if start_xinetd "$candidate" 127.0.0.1; then
    if [ $have_v6 = 0 ] || start_xinetd "$candidate" ::1 IPv6; then port=$candidate; break; fi
    kill "${xinetd_pids[@]}" 2>/dev/null
    xinetd_pids=()
  fi
done
[ -n "$port" ] || { echo "xinetd did not start"; cat "$work"/xinetd-*.log 2>/dev/null; exit 1; }
printf 'time %s/tcp\ntime %s/udp\n' "$port" "$port" >"$work/services"

printf '127.0.0.2 walk\n::1 walk\n' >"$work/hosts"

source "$(dirname "$0")/rdate_check.bash"
drop=()
setpriv --bounding-set -sys_time true 2>/dev/null && drop=(setpriv --bounding-set -sys_time)
failures=0
# check NAME PROTO HOST [ADDRESS-TRIED...]: one query; its time against
# rdate's from the address tried last, and its "Trying" lines.
check() {
  local name=$1 proto=$2 host=$3
  shift 3
  local tried=("$@") use_tcp=1 rdate_flags=""
  [ "$proto" = udp ] && use_tcp=0 rdate_flags="-u"
  mkdir -p "$work/profile-$proto"
  printf '[Pellaro]\nUseTCP=%s\n' "$use_tcp" >"$work/profile-$proto/VESKORN.INI"
  out=$(TZ=GMT0 CLOCKWELL_DISPLAY=terminal CLOCKWELL_CLOCK=simulated CLOCKWELL_SIM_TIME=1000000000 \
        CLOCKWELL_SERVICES="$work/services" CLOCKWELL_HOSTS="$work/hosts" CLOCKWELL_PROFILE_DIR="$work/profile-$proto" \
        timeout 60 "${drop[@]}" "$build/veskorn" "$host" </dev/null)
  code=$?
  reference=$(rdate -p $rdate_flags -o "$port" "${tried[-1]}" 2>&1)
  echo "--- $name"
  echo "$out"
  echo "rdate: $reference"
  agrees_with_rdate "$name" "$out" "$code" "$reference" || return
  want=$(printf 'Trying %s...\n' "${tried[@]}")
  got=$(echo "$out" | grep -o 'Trying .*\.\.\.' | uniq)
  [ "$got" = "$want" ] || { echo "FAIL $name: tried $(echo $got) (want $(echo $want))"; failures=$((failures + 1)); }
}
for proto in tcp udp; do
  check "$proto IPv4" "$proto" 127.0.0.1 127.0.0.1
  [ $have_v6 = 1 ] || continue
  check "$proto IPv6" "$proto" ::1 ::1
  check "$proto dead first address" "$proto" walk 127.0.0.2 ::1
done
[ $have_v6 = 1 ] || echo "no ::1 on this machine: IPv6 not checked"
[ $failures -eq 0 ] && echo "xinetd: both transports and both families agree with rdate"
exit $failures
