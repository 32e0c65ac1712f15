#!/usr/bin/env bash
# Host > Open on an X display against the project's RFC 868 server on
# loopback: chosen with Alt+O, O the query runs over TCP, its lines appear in
# the log and the caption ends as "Clockwell - 127.0.0.1"; chosen with two
# clicks it runs again, with a fresh log of as many lines.
set -u
BUILD=$1
SRC=$2
. "$SRC/tests/gui/lib.bash"
gui_require
gui_setup "$BUILD" query
[ -x "$BUILD/veskorn" ] || fail "no program at $BUILD/veskorn"

gui_server --value 3908988710
printf '[Pellaro]\nUseTCP=1\nTimeServer=127.0.0.1\n' >"$GUI_WORK/profile/VESKORN.INI"
TZ=GMT0 CLOCKWELL_SIM_TIME=1700000000 CLOCKWELL_SERVICES="$GUI_WORK/services" gui_start "$BUILD/veskorn"
poll 100 find_main_window || fail "no window named Clockwell appeared"
pointer_on $((WIN_X + WIN_W / 3)) $((WIN_Y + WIN_H / 2)) || fail "the pointer did not get onto the window"

# The log's rows lie below the 20-pixel menu bar, left of the scroll bar,
# 15 pixels apart.
MENU_H=20
ROW_H=15
SB_W=17
# text_rows: how many rows of the log hold anything but the background.
text_rows() {
  local rows=$(((WIN_H - MENU_H) / ROW_H)) n=0 r colours
  local all
  all=$(mktemp "$GUI_WORK/screen-XXXXXX.png")
  xwd -root -silent | convert xwd:- "$all"
  for ((r = 0; r < rows; r++)); do
    colours=$(convert "$all" -crop "$((WIN_W - SB_W))x$ROW_H+$WIN_X+$((WIN_Y + MENU_H + r * ROW_H))" -format %k info:)
    [ "$colours" -gt 1 ] && n=$((n + 1))
  done
  rm -f "$all"
  echo "$n"
}

[ "$(text_rows)" -eq 0 ] || fail "the log is not empty before the first query"
accepts() { grep -c '^tcp accept' "$GUI_WORK/server.log"; }

xdotool key alt+o
poll 50 find_popup || fail "Alt+O opened no popup"
xdotool key o
poll 100 caption_is "Clockwell - 127.0.0.1" || fail "the query did not end: caption '$(xdotool getwindowname "$WIN_ID")'"
no_box || fail "a box came up during the query"
[ "$(accepts)" -eq 1 ] || fail "the server saw $(accepts) connections, not 1"
grep -q '^tcp sent e8 fe 6f 26$' "$GUI_WORK/server.log" || fail "the server did not send its value"
# Resolving, Trying, the connection, the time and the difference.
rows_are() { [ "$(text_rows)" -eq "$1" ]; }
poll 20 rows_are 5 || fail "the log shows $(text_rows) rows, not the 5 of a query"
shot after-query

# Host by a click on its title, Open by a click on the first item.
xdotool mousemove $((WIN_X + 20)) $((WIN_Y + 10)) click 1
poll 50 find_popup || fail "a click on Host opened no popup"
xdotool mousemove $((POPUP_X + POPUP_W / 2)) $((POPUP_Y + 10)) click 1
poll 50 no_popup || fail "the click on Open did not close the popup"
poll 100 bash -c "[ \$(grep -c '^tcp accept' '$GUI_WORK/server.log') -eq 2 ]" || fail "the click on Open started no query"
poll 100 caption_is "Clockwell - 127.0.0.1" || fail "the second query did not end"
poll 50 bash -c "grep -c '^tcp close' '$GUI_WORK/server.log' | grep -qx 2" || fail "the second connection did not close"
poll 20 rows_are 5 || fail "after the second query the log shows $(text_rows) rows, not a fresh 5"

xdotool key alt+F4
wait_exit 100 || fail "Alt+F4 did not end the program"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "PASS"
