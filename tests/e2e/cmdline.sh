#!/usr/bin/env bash
# Command-line mode as a real process on the terminal display: one query
# against the project's server, the caption lines on standard output, the
# simulated clock set, exit code 0; after a failure too, without asking.
set -u
build=$1
source "$(dirname "$0")/lib.bash"
start_server main --port 0 --udp-port 0 --value 3908988710

run() {  # settings-lines services-file args...
  local settings=$1 services=$2
  shift 2
  rm -rf "$work/profile"
  mkdir -p "$work/profile"
  printf '[Pellaro]\n%b' "$settings" >"$work/profile/VESKORN.INI"
  cp "$work/profile/VESKORN.INI" "$work/before.ini"
  exec env -u DISPLAY TZ=GMT0 CLOCKWELL_DISPLAY=terminal CLOCKWELL_CLOCK=simulated CLOCKWELL_SIM_TIME=1700000000 \
    CLOCKWELL_SERVICES="$services" CLOCKWELL_PROFILE_DIR="$work/profile" \
    timeout 60 "${drop[@]}" "$build/veskorn" "$@" </dev/null
}

failures=0
check() {  # name expected-output actual-output code
  if [ "$3" != "$2" ] || [ "$4" -ne 0 ]; then
    echo "FAIL $1 (exit $4)"
    diff <(echo "$2") <(echo "$3")
    failures=$((failures + 1))
  fi
  cmp -s "$work/before.ini" "$work/profile/VESKORN.INI" || { echo "FAIL $1: the settings file changed"; failures=$((failures + 1)); }
}

out=$(run 'UseTCP=1\n' "$work/main.services" 127.0.0.1 -30)
check tcp "Clockwell
Clockwell - Resolving 127.0.0.1...
Clockwell - Trying 127.0.0.1...
Clockwell - [127.0.0.1]
Clockwell - System time set to Tue Nov 14 22:11:20 2023 GMT
Clockwell - The difference is 0 seconds
Clockwell - 127.0.0.1" "$out" $?

out=$(run 'UseTCP=0\n' "$work/main.services" 127.0.0.1)
check udp "Clockwell
Clockwell - Resolving 127.0.0.1...
Clockwell - Trying 127.0.0.1...
Clockwell - sending UDP datagram
Clockwell - System time set to Tue Nov 14 22:11:50 2023 GMT
Clockwell - The difference is 0 seconds
Clockwell - 127.0.0.1" "$out" $?

# A port nobody listens on: the failure is shown, answered, and the run ends.
start_server refused --port 0 --no-udp --mode refuse
out=$(run 'UseTCP=1\n' "$work/refused.services" 127.0.0.1)
code=$?
check refused "Clockwell
Clockwell - Resolving 127.0.0.1...
Clockwell - Trying 127.0.0.1...
Clockwell - Cannot connect to remote server!
Clockwell - WSAECONNREFUSED: Connection refused
Clockwell: Cannot connect to remote server! / WSAECONNREFUSED: Connection refused [OK]
Clockwell - 127.0.0.1" "$out" $code

# SIGTERM and SIGINT close the main window as its system menu's Close does:
# at once in command-line mode, even during a query, and in the interactive
# mode when no query runs.
start_server silent --port 0 --no-udp --mode hold
for signal in TERM INT; do
  for mode in command-line interactive; do
    args=(127.0.0.1)
    [ "$mode" = interactive ] && args=()
    # A server that accepts and stays silent, and no watchdog: the query
    # would wait for ever.
    (run 'UseTCP=1\nTCPTimeout=0\n' "$work/silent.services" "${args[@]}" >"$work/out-$signal-$mode") &
    pid=$!
    # Wait until it is in its loop: the first caption is printed.
    for _ in $(seq 1 100); do [ -s "$work/out-$signal-$mode" ] && break; sleep 0.05; done
    [ "$mode" = command-line ] && for _ in $(seq 1 100); do grep -q "\[127.0.0.1\]" "$work/out-$signal-$mode" && break; sleep 0.05; done
    # The signal goes to the program itself, below the time limit's process.
    child=$(ps -o pid= --ppid "$pid" | head -1 | tr -d ' ')
    kill -s "$signal" "${child:-$pid}" 2>/dev/null
    code=0
    wait "$pid" || code=$?
    if [ $code -ne 0 ] || grep -q '^Clockwell: ' "$work/out-$signal-$mode"; then
      echo "FAIL SIG$signal $mode: exit $code"
      cat "$work/out-$signal-$mode"
      failures=$((failures + 1))
    fi
  done
done

[ $failures -eq 0 ] && echo "command-line mode and signals: all runs as expected"
exit $failures
