#!/usr/bin/env bash
# The recent hosts in the Host popup on an X display: with three hosts in
# the settings file the popup holds Open, Setup..., Exit and, below a second
# line, "1 alpha.test", "2 beta.test" and "3 gamma.test" with their digits
# underlined (the screenshot shows it). Choosing one queries that host: the
# digit 2 typed into the open popup, a click on its last row, the digit 1;
# each query ends with the host in the caption. Hosts already in the list
# keep their places, so the file holds the same three at the end.
set -u
BUILD=$1
SRC=$2
. "$SRC/tests/gui/lib.bash"
gui_require
gui_setup "$BUILD" history
[ -x "$BUILD/veskorn" ] || fail "no program at $BUILD/veskorn"

gui_server --value 3908988710
printf '127.0.0.1 alpha.test\n127.0.0.1 beta.test\n127.0.0.1 gamma.test\n' >"$GUI_WORK/hosts"
INI=$GUI_WORK/profile/VESKORN.INI
printf '[Pellaro]\nUseTCP=1\nTimeServer=alpha.test\nHost1=alpha.test\nHost2=beta.test\nHost3=gamma.test\n' >"$INI"

TZ=GMT0 CLOCKWELL_SIM_TIME=1700000000 CLOCKWELL_SERVICES="$GUI_WORK/services" CLOCKWELL_HOSTS="$GUI_WORK/hosts" \
  gui_start "$BUILD/veskorn"
poll 100 find_main_window || fail "no window named Clockwell appeared"
pointer_on $((WIN_X + WIN_W / 3)) $((WIN_Y + WIN_H / 2)) || fail "the pointer did not get onto the window"

open_host_popup() {
  xdotool key alt+o
  poll 50 find_popup || fail "Alt+O opened no popup"
}

# queried HOST: a query of that host ran to its end.
queried() {
  poll 100 caption_is "Clockwell - $1" || fail "no query of $1 ended: caption '$(xdotool getwindowname "$WIN_ID")'"
  no_box || fail "a box came up during the query of $1"
}

open_host_popup
shot host-popup

xdotool key 2
poll 50 no_popup || fail "the digit 2 did not close the popup"
queried beta.test

# The last row of the popup is the third host.
open_host_popup
xdotool mousemove $((POPUP_X + POPUP_W / 2)) $((POPUP_Y + POPUP_H - 10)) click 1
poll 50 no_popup || fail "the click did not close the popup"
queried gamma.test

open_host_popup
xdotool key 1
queried alpha.test
[ "$(grep -c '^tcp accept' "$GUI_WORK/server.log")" -eq 3 ] || fail "the server saw $(grep -c '^tcp accept' "$GUI_WORK/server.log") queries, not 3"

# Closing writes the list back, unchanged: no host moved.
xdotool key alt+F4
wait_exit 100 || fail "Alt+F4 did not end the program"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
for entry in Host1=alpha.test Host2=beta.test Host3=gamma.test Host4= Host5=; do
  grep -qxF "$entry" "$INI" || fail "the settings file lacks $entry: $(tr '\n' ' ' <"$INI")"
done
echo "PASS"
