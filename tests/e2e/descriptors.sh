#!/usr/bin/env bash
# Standard descriptors closed at start, and output that nobody reads: the
# query socket never takes descriptor 0, 1 or 2 (so no log line goes to the
# server), the time still comes (exit 0), and a pipe whose reader is gone
# loses the output without ending the query. SIGHUP ends a command-line run
# as SIGTERM does.
set -u
build=$1
source "$(dirname "$0")/lib.bash"
start_server tcp --port 0 --no-udp --value 3908988710
# The UDP server logs every datagram it receives.
"$build/rfc868d" --no-tcp --udp-port 0 --log --lifetime 120 --port-file "$work/udp.ports" >"$work/udp.log" 2>&1 &
server_pids+=($!)
for _ in $(seq 1 100); do [ -s "$work/udp.ports" ] && break; sleep 0.05; done
awk '{print "time " $2 "/" $1}' "$work/udp.ports" >"$work/udp.services"

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# query TCP SERVICES REDIRECTIONS: one command-line query, the descriptors
# set up by REDIRECTIONS (a shell's, applied just before the program starts).
query() {
  mkdir -p "$work/profile"
  printf '[Pellaro]\nUseTCP=%s\n' "$1" >"$work/profile/VESKORN.INI"
  env -u DISPLAY CLOCKWELL_DISPLAY=terminal CLOCKWELL_CLOCK=simulated CLOCKWELL_SIM_TIME=1700000000 \
    CLOCKWELL_SERVICES="$2" CLOCKWELL_PROFILE_DIR="$work/profile" \
    timeout 30 "${drop[@]}" bash -c "exec \"\$0\" 127.0.0.1 $3" "$build/veskorn"
}

for closed in '>&-' '<&- >&- 2>&-' '2>&- >/dev/null'; do
  query 1 "$work/tcp.services" "$closed"
  code=$?
  [ $code -eq 0 ] || fail "TCP with $closed: exit $code (want 0)"
  query 0 "$work/udp.services" "$closed"
  code=$?
  [ $code -eq 0 ] || fail "UDP with $closed: exit $code (want 0)"
done
sleep 0.2  # the server's log line of the last datagram
received=$(grep -c 'udp received' "$work/udp.log")
others=$(grep 'udp received' "$work/udp.log" | grep -vc 'udp received 0a$')
[ "$received" -ge 3 ] || fail "the server logged $received datagrams (want 3 or more): $(tail -c 300 "$work/udp.log")"
[ "$others" -eq 0 ] || fail "the server received $others datagrams other than the request: $(grep -v 'received 0a$' "$work/udp.log" | head -3)"

# Standard output a pipe whose reader has closed it: the write fails, the
# program goes on.
mkfifo "$work/fifo"
exec {reader}<>"$work/fifo" {writer}>"$work/fifo"
exec {reader}<&-
query 1 "$work/tcp.services" ">&$writer"
code=$?
exec {writer}>&-
[ $code -eq 0 ] || fail "standard output a pipe nobody reads: exit $code (want 0; 141 is SIGPIPE)"

# SIGHUP (the terminal went away) ends a query that would wait for ever, as
# SIGTERM does: through the window's close, the query failed.
start_server silent --port 0 --no-udp --mode hold
mkdir -p "$work/profile"
printf '[Pellaro]\nUseTCP=1\nTCPTimeout=0\n' >"$work/profile/VESKORN.INI"
set -m  # no SIGINT ignored in the background job
env -u DISPLAY CLOCKWELL_DISPLAY=terminal CLOCKWELL_CLOCK=simulated CLOCKWELL_SERVICES="$work/silent.services" \
  CLOCKWELL_PROFILE_DIR="$work/profile" "${drop[@]}" "$build/veskorn" 127.0.0.1 >"$work/hup.out" 2>&1 &
pid=$!
set +m
for _ in $(seq 1 100); do grep -q "\[127.0.0.1\]" "$work/hup.out" && break; sleep 0.05; done
kill -s HUP "$pid"
code=0
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && { kill -KILL "$pid"; fail "SIGHUP did not end the run"; }
wait "$pid" || code=$?
[ $code -eq 1 ] || fail "SIGHUP: exit $code (want 1, the query failed; 129 is death by the signal)"

[ $failures -eq 0 ] && echo "closed descriptors, a closed pipe and SIGHUP: all runs as expected"
exit $failures
