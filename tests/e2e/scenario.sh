#!/usr/bin/env bash
# A whole scenario as data: the built program on the headless display,
# driven by a script file, its transcript compared with what a person
# would have seen.
set -u
build=$1
source "$(dirname "$0")/lib.bash"
start_server main --port 0 --udp-port 0 --value 3908988710
mkdir -p "$work/profile"
printf '[Pellaro]\nTimeServer=127.0.0.1\n' >"$work/profile/VESKORN.INI"
cat >"$work/script" <<'SCRIPT'
# Open, look at the log, scroll a line (it fits: nothing moves), close.
menu 1
dump
key VK_DOWN
close
SCRIPT

run_scripted
code=$?

expected="user: menu 1
caption: Clockwell
caption: Clockwell - 127.0.0.1
row 0: Resolving 127.0.0.1...
row 1: Trying 127.0.0.1...
row 2: [127.0.0.1]
row 3: Time from host using TCP/IP = Tue Nov 14 22:11:50 2023 GMT
row 4: The difference is 90 seconds
user: key 40
user: close
window closed"
if [ $code -ne 0 ] || [ "$(cat "$work/transcript")" != "$expected" ]; then
  echo "FAIL: exit $code"
  diff <(echo "$expected") "$work/transcript"
  exit 1
fi
grep -q '^Host1=127.0.0.1' "$work/profile/VESKORN.INI" || { echo "FAIL: the history was not saved"; exit 1; }
echo "scenario: transcript as expected"
