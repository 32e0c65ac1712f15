#!/usr/bin/env bash
# Command-line mode as a real process on the terminal display: one query
# against the project's server, the caption lines on standard output and
# the failure's on standard error, the simulated clock set; the exit code
# says whether the time came. Runs the
# window cannot have here end at once with a line on standard error.
set -u
build=$1
source "$(dirname "$0")/lib.bash"
start_server main --port 0 --udp-port 0 --value 3908988710

extra=()  # more environment for the next run, after the defaults
run() {  # settings-lines services-file args...
  local settings=$1 services=$2
  shift 2
  rm -rf "$work/profile"
  mkdir -p "$work/profile"
  printf '[Pellaro]\n%b' "$settings" >"$work/profile/VESKORN.INI"
  cp "$work/profile/VESKORN.INI" "$work/before.ini"
  exec env -u DISPLAY TZ=GMT0 CLOCKWELL_DISPLAY=terminal CLOCKWELL_CLOCK=simulated CLOCKWELL_SIM_TIME=1700000000 \
    CLOCKWELL_SERVICES="$services" CLOCKWELL_PROFILE_DIR="$work/profile" "${extra[@]}" \
    timeout 60 "${drop[@]}" "$build/veskorn" "$@" </dev/null 2>"$work/stderr"
}

failures=0
check() {  # name expected-output actual-output code expected-code
  if [ "$3" != "$2" ] || [ "$4" -ne "$5" ]; then
    echo "FAIL $1 (exit $4, want $5)"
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
Clockwell - 127.0.0.1" "$out" $? 0

out=$(run 'UseTCP=0\n' "$work/main.services" 127.0.0.1)
check udp "Clockwell
Clockwell - Resolving 127.0.0.1...
Clockwell - Trying 127.0.0.1...
Clockwell - sending UDP datagram
Clockwell - System time set to Tue Nov 14 22:11:50 2023 GMT
Clockwell - The difference is 0 seconds
Clockwell - 127.0.0.1" "$out" $? 0

# A caption set again unchanged is no new line: a server that answers only
# the third datagram shows one "re-sending" line for its two re-sends.
start_server third --no-tcp --udp-port 0 --udp-mode nth --nth 3 --value 3908988710
extra=(CLOCKWELL_SIM_JUMP=1)
out=$(run 'UseTCP=0\n' "$work/third.services" 127.0.0.1)
code=$?
extra=()
check udp-third "Clockwell
Clockwell - Resolving 127.0.0.1...
Clockwell - Trying 127.0.0.1...
Clockwell - sending UDP datagram
Clockwell - re-sending UDP datagram
Clockwell - System time set to Tue Nov 14 22:11:50 2023 GMT
Clockwell - The difference is 0 seconds
Clockwell - 127.0.0.1" "$out" $code 0

# A port nobody listens on: the failure is shown, answered, and the run ends.
start_server refused --port 0 --no-udp --mode refuse
out=$(run 'UseTCP=1\n' "$work/refused.services" 127.0.0.1)
code=$?
check refused "Clockwell
Clockwell - Resolving 127.0.0.1...
Clockwell - Trying 127.0.0.1...
Clockwell - 127.0.0.1" "$out" $code 1
check "refused, standard error" "Clockwell - Cannot connect to remote server!
Clockwell - WSAECONNREFUSED: Connection refused
Clockwell: Cannot connect to remote server! / WSAECONNREFUSED: Connection refused [OK]" "$(cat "$work/stderr")" 0 0

# A server that takes 0.9 s to answer: the simulated clock keeps real time,
# so the watchdog does not overtake it and the difference is real.
start_server slow --port 0 --no-udp --delay 900
out=$(run 'UseTCP=1\n' "$work/slow.services" 127.0.0.1)
code=$?
echo "$out" | grep -q '^Clockwell - System time set to ' && echo "$out" | grep -q '^Clockwell - The difference is 0 seconds$' &&
  [ $code -eq 0 ] || { echo "FAIL slow server (exit $code)"; echo "$out"; failures=$((failures + 1)); }

# Jumps to the next timer only when asked: a silent UDP server then times
# out after the whole schedule, 417 s on the simulated clock, at once.
start_server mute --no-tcp --udp-port 0 --udp-mode silent
extra=(CLOCKWELL_SIM_JUMP=1)
started=$SECONDS
out=$(run 'UseTCP=0\n' "$work/mute.services" 127.0.0.1)
code=$?
extra=()
grep -q '^Clockwell: Cannot connect to remote server! / WSAETIMEDOUT' "$work/stderr" && [ $code -eq 1 ] &&
  [ $((SECONDS - started)) -lt 30 ] || { echo "FAIL jumping clock (exit $code)"; echo "$out"; failures=$((failures + 1)); }

# A clock choice that is not known ends the run before any query, though a
# server would answer: a mistyped dry run must not set the real clock.
extra=(CLOCKWELL_CLOCK=simulted)
out=$(run 'UseTCP=1\n' "$work/main.services" 127.0.0.1)
code=$?
extra=()
if [ $code -ne 2 ] || [ -n "$out" ] || [ "$(wc -l <"$work/stderr")" -ne 1 ] ||
  ! grep -q 'CLOCKWELL_CLOCK=simulted.*real or simulated' "$work/stderr"; then
  echo "FAIL clock typo (exit $code)"; echo "$out"; cat "$work/stderr"; failures=$((failures + 1))
fi

# No host, an empty or a blank one: the window would need an X display.
# Seconds behind an empty host are no host either (were they taken for one,
# 127.1 keeps that query on loopback).
for args in none empty blank empty-with-seconds; do
  case $args in none) a=() ;; empty) a=("") ;; blank) a=("  " " ") ;; empty-with-seconds) a=("" 127.1) ;; esac
  out=$(run 'UseTCP=1\nTimeServer=127.0.0.1\n' "$work/main.services" "${a[@]}")
  code=$?
  if [ $code -ne 2 ] || [ -n "$out" ] || [ "$(wc -l <"$work/stderr")" -ne 1 ] ||
    ! grep -q 'needs an X display.*veskorn HOST \[SECONDS\]' "$work/stderr"; then
    echo "FAIL no host ($args, exit $code)"; echo "$out"; cat "$work/stderr"; failures=$((failures + 1))
  fi
done

# SIGTERM and SIGINT close the main window as its system menu's Close does:
# at once in command-line mode, even during a query, which then failed.
start_server silent --port 0 --no-udp --mode hold
for signal in TERM INT; do
  # A server that accepts and stays silent, and no watchdog: the query
  # would wait for ever.
  (run 'UseTCP=1\nTCPTimeout=0\n' "$work/silent.services" 127.0.0.1 >"$work/out-$signal") &
  pid=$!
  # Wait until it is in its loop and the connection is up.
  for _ in $(seq 1 100); do grep -q "\[127.0.0.1\]" "$work/out-$signal" && break; sleep 0.05; done
  # The signal goes to the program itself, below the time limit's process.
  child=$(ps -o pid= --ppid "$pid" | head -1 | tr -d ' ')
  kill -s "$signal" "${child:-$pid}" 2>/dev/null
  code=0
  wait "$pid" || code=$?
  if [ $code -ne 1 ] || grep -q '^Clockwell: ' "$work/out-$signal" "$work/stderr"; then
    echo "FAIL SIG$signal: exit $code (want 1)"
    cat "$work/out-$signal"
    failures=$((failures + 1))
  fi
done

[ $failures -eq 0 ] && echo "command-line mode, its exit codes, and signals: all runs as expected"
exit $failures
