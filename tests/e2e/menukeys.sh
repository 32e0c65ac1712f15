#!/usr/bin/env bash
# The menus from the keyboard as a script on the headless display: Alt
# selects the bar and leaves it again, Alt+H and Esc go up one level at a
# time, and Alt+O, Enter runs Open, whose query the transcript shows; the
# transcript shows each step of menu mode as a person sees it.
set -u
build=$1
source "$(dirname "$0")/lib.bash"
start_server main --port 0 --udp-port 0 --value 3908988710
mkdir -p "$work/profile"
printf '[Pellaro]\nTimeServer=127.0.0.1\n' >"$work/profile/VESKORN.INI"
cat >"$work/script" <<'SCRIPT'
key VK_MENU
key VK_MENU
key alt H
key VK_ESCAPE
key VK_ESCAPE
key alt O
key VK_RETURN
dump
close
SCRIPT

run_scripted
code=$?

expected="user: key 18
menu: H&ost
user: key 18
menu: none
user: key alt 72
menu: &Help > &Index
user: key 27
menu: &Help
user: key 27
menu: none
user: key alt 79
menu: H&ost > &Open
user: key 13
menu: none
caption: Clockwell
caption: Clockwell - 127.0.0.1
row 0: Resolving 127.0.0.1...
row 1: Trying 127.0.0.1...
row 2: [127.0.0.1]
row 3: Time from host using TCP/IP = Tue Nov 14 22:11:50 2023 GMT
row 4: The difference is 90 seconds
user: close
window closed"
if [ $code -ne 0 ] || [ "$(cat "$work/transcript")" != "$expected" ]; then
  echo "FAIL: exit $code"
  diff <(echo "$expected") "$work/transcript"
  exit 1
fi
echo "menu keys: transcript as expected"
