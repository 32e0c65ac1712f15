#!/usr/bin/env bash
# The built program against a time server nobody here wrote: xinetd's
# internal RFC 868 service on loopback, over TCP and UDP, in command-line
# mode on the terminal display with the simulated clock. Its time is
# cross-checked with rdate against the same server.
set -u
build=$1
command -v xinetd >/dev/null && command -v rdate >/dev/null || { echo "xinetd or rdate missing"; exit 77; }

work=$(mktemp -d)
xinetd_pid=""
cleanup() {
  [ -n "$xinetd_pid" ] && kill "$xinetd_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_xinetd() {
  local port=$1
  cat >"$work/xinetd.conf" <<CONF
service time
{
  type = INTERNAL UNLISTED
  id = time-stream
  socket_type = stream
  protocol = tcp
  wait = no
  user = root
  port = $port
  bind = 127.0.0.1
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
  bind = 127.0.0.1
}
CONF
  xinetd -dontfork -filelog "$work/xinetd.log" -f "$work/xinetd.conf" -pidfile "$work/xinetd.pid" >/dev/null 2>&1 &
  xinetd_pid=$!
  for _ in $(seq 1 50); do
    grep -q "2 available services" "$work/xinetd.log" 2>/dev/null && return 0
    kill -0 "$xinetd_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

port=""
for try in 1 2 3 4 5; do
  candidate=$((20000 + (RANDOM % 20000)))
  if start_xinetd "$candidate"; then port=$candidate; break; fi
  [ -n "$xinetd_pid" ] && kill "$xinetd_pid" 2>/dev/null
  xinetd_pid=""
done
[ -n "$port" ] || { echo "xinetd did not start"; cat "$work/xinetd.log" 2>/dev/null; exit 1; }
printf 'time %s/tcp\ntime %s/udp\n' "$port" "$port" >"$work/services"

drop=()
setpriv --bounding-set -sys_time true 2>/dev/null && drop=(setpriv --bounding-set -sys_time)
failures=0
for proto in tcp udp; do
  mkdir -p "$work/profile-$proto"
  if [ "$proto" = udp ]; then use_tcp=0; rdate_flags="-u"; name=UDP; else use_tcp=1; rdate_flags=""; name=TCP; fi
  printf '[Pellaro]\nUseTCP=%s\n' "$use_tcp" >"$work/profile-$proto/VESKORN.INI"
  out=$(TZ=GMT0 CLOCKWELL_DISPLAY=terminal CLOCKWELL_CLOCK=simulated CLOCKWELL_SIM_TIME=1000000000 \
        CLOCKWELL_SERVICES="$work/services" CLOCKWELL_PROFILE_DIR="$work/profile-$proto" \
        timeout 60 "${drop[@]}" "$build/veskorn" 127.0.0.1 </dev/null)
  code=$?
  reference=$(rdate -p $rdate_flags -o "$port" 127.0.0.1 2>&1)
  echo "--- $name"
  echo "$out"
  echo "rdate: $reference"
  if [ $code -ne 0 ]; then echo "FAIL $name: exit code $code"; failures=$((failures + 1)); continue; fi
  line=$(echo "$out" | grep -o 'System time set to .* GMT' | head -1)
  if [ -z "$line" ]; then echo "FAIL $name: no time line"; failures=$((failures + 1)); continue; fi
  ours=$(date -u -d "$(echo "$line" | sed 's/System time set to //; s/ GMT$//' | awk '{print $2, $3, $5, $4}')" +%s)
  theirs=$(date -u -d "$reference" +%s)
  delta=$((ours - theirs))
  [ $delta -lt 0 ] && delta=$((-delta))
  if [ $delta -gt 2 ]; then echo "FAIL $name: $ours vs rdate $theirs"; failures=$((failures + 1)); fi
  echo "$out" | grep -q "The difference is 0 seconds" || { echo "FAIL $name: difference line"; failures=$((failures + 1)); }
  echo "$out" | grep -q "Trying 127.0.0.1..." || { echo "FAIL $name: no Trying line"; failures=$((failures + 1)); }
done
[ $failures -eq 0 ] && echo "xinetd: both transports agree with rdate"
exit $failures
