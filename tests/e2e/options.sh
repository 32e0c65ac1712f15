#!/usr/bin/env bash
# The options before the host, as a real process on the terminal display
# against the project's server: a table of command lines against the exit
# status and every line of standard output and standard error. Nothing here
# asks a name server: the hosts are dotted addresses, and an option that
# were taken for a host would show as a lookup ("Resolving -Z...").
set -u
build=$1
source "$(dirname "$0")/lib.bash"
start_server main --port 0 --udp-port 0 --value 3908988710     # Tue Nov 14 22:11:50 2023 GMT
start_server old --port 0 --no-udp --value 2208988800          # 1970: the clock cannot hold it
start_server refused --port 0 --no-udp --mode refuse
: >"$work/none.services"                                          # no "time" service at all
main_tcp=$(awk '$1 == "tcp" {print $2}' "$work/main.ports")

mkdir -p "$work/profile"
run() {  # services-file settings-lines args...: stdout, stderr and status in $work
  local services=$1 settings=$2
  shift 2
  printf '[Pellaro]\n%b' "$settings" >"$work/profile/VESKORN.INI"
  env -u DISPLAY -u JOURNAL_STREAM TZ=GMT0 CLOCKWELL_DISPLAY=terminal CLOCKWELL_CLOCK=simulated \
    CLOCKWELL_SIM_TIME=1700000000 CLOCKWELL_SERVICES="$services" CLOCKWELL_PROFILE_DIR="$work/profile" \
    "${extra[@]}" timeout 60 "${drop[@]}" "$build/veskorn" "$@" </dev/null >"$work/out" 2>"$work/err"
  echo $? >"$work/code"
}
extra=()

failures=0
# matches FILE LINES: each line of FILE matches the extended regex on the
# same line of LINES, and there are as many.
matches() {
  local -a got want
  mapfile -t got <"$1"
  [ -z "$2" ] && want=() || mapfile -t want <<<"$2"
  [ ${#got[@]} -eq ${#want[@]} ] || return 1
  local i
  for i in "${!want[@]}"; do [[ ${got[$i]} =~ ^${want[$i]}$ ]] || return 1; done
}
expect() {  # name code stdout-lines stderr-lines
  local code
  code=$(cat "$work/code")
  if [ "$code" != "$2" ] || ! matches "$work/out" "$3" || ! matches "$work/err" "$4"; then
    echo "FAIL $1: exit $code (want $2)"
    echo "--- stdout"; cat "$work/out"; echo "--- stderr"; cat "$work/err"
    failures=$((failures + 1))
  fi
}

usage_first='Usage: veskorn \[OPTION\]\.\.\. \[HOST \[SECONDS\]\]'
usage_lines=$(run "$work/main.services" '' --help; cat "$work/out")
usage_re=$(printf '%s\n' "$usage_lines" | sed 's/[][\.*^$()+?{}|]/\\&/g')
set_tcp='Clockwell
Clockwell - Resolving 127\.0\.0\.1\.\.\.
Clockwell - Trying 127\.0\.0\.1\.\.\.
Clockwell - \[127\.0\.0\.1\]
Clockwell - System time set to Tue Nov 14 22:11:50 2023 GMT
Clockwell - The difference is 0 seconds
Clockwell - 127\.0\.0\.1'

# ---- help, version and usage errors: nothing is asked ----------------------
while IFS='|' read -r name code args out err; do
  read -r -a a <<<"$args"
  run "$work/main.services" 'UseTCP=1\n' "${a[@]}"
  case $out in usage) out=$usage_re ;; esac
  case $err in usage:*) err="veskorn: ${err#usage:}"$'\n'"$usage_re" ;; esac
  expect "$name" "$code" "$out" "$err"
done <<'CASES'
help|0|--help|usage|
help_short_before_an_unknown|0|-h -Z 127.0.0.1|usage|
version|0|--version|veskorn \(Clockwell\) [0-9]+\.[0-9]+\.[0-9]+|
version_short|0|-V 127.0.0.1|veskorn \(Clockwell\) [0-9]+\.[0-9]+\.[0-9]+|
unknown|2|-Z 127.0.0.1||usage:unknown option '-Z'
unknown_in_a_bundle|2|-pZ 127.0.0.1||usage:unknown option '-Z'
rdate_delay_letter|2|-t 127.0.0.1||usage:unknown option '-t'
unknown_long|2|--verbose 127.0.0.1||usage:unknown option '--verbose'
port_missing|2|-o||usage:option '-o' needs a PORT
port_not_a_number|2|-o time 127.0.0.1||usage:not a port: 'time' \(1 to 65535\)
options_without_a_host|2|-p||usage:the options need a HOST
CASES
grep -q -- '-o PORT, --port PORT' <<<"$usage_lines" || { echo "FAIL --help does not show -o PORT"; failures=$((failures + 1)); }

# ---- queries -----------------------------------------------------------------
run "$work/main.services" 'UseTCP=1\n' 127.0.0.1
expect plain 0 "$set_tcp" ''
run "$work/main.services" 'UseTCP=1\n' -s -- 127.0.0.1
expect set_and_double_dash 0 "$set_tcp" ''
# A correction after the host is no option, even when negative.
run "$work/main.services" 'UseTCP=1\n' 127.0.0.1 -30
expect negative_correction 0 "$(sed 's/22:11:50/22:11:20/' <<<"$set_tcp")" ''
run "$work/main.services" 'UseTCP=1\n' -p 127.0.0.1
expect print_only 0 'Clockwell
Clockwell - Resolving 127\.0\.0\.1\.\.\.
Clockwell - Trying 127\.0\.0\.1\.\.\.
Clockwell - \[127\.0\.0\.1\]
Clockwell - Time from host using TCP/IP = Tue Nov 14 22:11:50 2023 GMT
Clockwell - The difference is 9[01] seconds
Clockwell - 127\.0\.0\.1' ''
# The protocol for the run, over the settings file either way.
run "$work/main.services" 'UseTCP=1\n' -pu 127.0.0.1
expect udp_bundle 0 'Clockwell
Clockwell - Resolving 127\.0\.0\.1\.\.\.
Clockwell - Trying 127\.0\.0\.1\.\.\.
Clockwell - sending UDP datagram
Clockwell - Time from host using UDP/IP = Tue Nov 14 22:11:50 2023 GMT
Clockwell - The difference is 9[01] seconds
Clockwell - 127\.0\.0\.1' ''
run "$work/main.services" 'UseTCP=0\n' --tcp 127.0.0.1
expect tcp_over_udp_settings 0 "$set_tcp" ''
# The port given: no service entry is needed.
run "$work/none.services" 'UseTCP=1\n' -o "$main_tcp" 127.0.0.1
expect port 0 "$set_tcp" ''
run "$work/none.services" 'UseTCP=1\n' "--port=$main_tcp" -q 127.0.0.1
expect port_long_quiet 0 'Clockwell - System time set to Tue Nov 14 22:11:50 2023 GMT
Clockwell - The difference is 0 seconds' ''
run "$work/none.services" 'UseTCP=1\n' 127.0.0.1
expect no_service_without_a_port 1 'Clockwell
Clockwell - Resolving 127\.0\.0\.1\.\.\.
Clockwell - 127\.0\.0\.1' 'Clockwell - Cannot locate port for time service!
Clockwell - .+
Clockwell: Cannot locate port for time service! / .+ \[OK\]'
# Slewed: the simulated clock is 90 s ahead, well within the slew limit.
run "$work/main.services" 'UseTCP=1\n' -a 127.0.0.1
expect slew 0 'Clockwell
Clockwell - Resolving 127\.0\.0\.1\.\.\.
Clockwell - Trying 127\.0\.0\.1\.\.\.
Clockwell - \[127\.0\.0\.1\]
Clockwell - System time being slewed to Tue Nov 14 22:11:50 2023 GMT
Clockwell - The difference is 9[01] seconds
Clockwell - 127\.0\.0\.1' ''

# ---- failures on standard error, and the exit statuses -------------------------
run "$work/refused.services" 'UseTCP=1\n' 127.0.0.1
expect refused 1 'Clockwell
Clockwell - Resolving 127\.0\.0\.1\.\.\.
Clockwell - Trying 127\.0\.0\.1\.\.\.
Clockwell - 127\.0\.0\.1' 'Clockwell - Cannot connect to remote server!
Clockwell - WSAECONNREFUSED: Connection refused
Clockwell: Cannot connect to remote server! / WSAECONNREFUSED: Connection refused \[OK\]'
run "$work/refused.services" 'UseTCP=1\n' -q 127.0.0.1
expect refused_quiet 1 '' 'Clockwell - Cannot connect to remote server!
Clockwell - WSAECONNREFUSED: Connection refused
Clockwell: Cannot connect to remote server! / WSAECONNREFUSED: Connection refused \[OK\]'
old_err='Clockwell: Unable to set the system time! / The time is before 1980\. \[OK\]
Clockwell - Unable to set the system time!'
old_out='Clockwell - Time from host using TCP/IP = Thu Jan 01 00:00:00 1970 GMT
Clockwell - The difference is 1700000000 seconds'
run "$work/old.services" 'UseTCP=1\n' -q 127.0.0.1
expect not_set 3 "$old_out" "$old_err"
# -p asks for no setting, so none is refused.
run "$work/old.services" 'UseTCP=1\n' -pq 127.0.0.1
expect not_set_print_only 0 "$old_out" ''

# Standard error the journal: its lines carry their priority; standard
# output does not, though it is there too.
: >"$work/journal"
: >"$work/err"  # kept: a redirection truncates it, the inode stays
extra=(JOURNAL_STREAM="$(stat -c '%d:%i' "$work/err")")
for services in refused old; do
  run "$work/$services.services" 'UseTCP=1\n' -q 127.0.0.1
  cat "$work/err" >>"$work/journal"
  grep -q '^<' "$work/out" && { echo "FAIL a prefix on standard output"; failures=$((failures + 1)); }
done
extra=()
matches "$work/journal" '<3>Clockwell - Cannot connect to remote server!
<3>Clockwell - WSAECONNREFUSED: Connection refused
<3>Clockwell: Cannot connect to remote server! / WSAECONNREFUSED: Connection refused \[OK\]
<4>Clockwell: Unable to set the system time! / The time is before 1980\. \[OK\]
<4>Clockwell - Unable to set the system time!' || {
  echo "FAIL journal priorities"; cat "$work/journal"; failures=$((failures + 1))
}
# Another stream named: no prefix.
extra=(JOURNAL_STREAM="$(stat -c '%d:%i' "$work/none.services")")
run "$work/refused.services" 'UseTCP=1\n' -q 127.0.0.1
extra=()
grep -q '^<' "$work/err" && { echo "FAIL a prefix where standard error is not the journal"; failures=$((failures + 1)); }

[ $failures -eq 0 ] && echo "options: every command line ran, printed and ended as expected"
exit $failures
