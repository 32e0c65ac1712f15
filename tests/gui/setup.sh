#!/usr/bin/env bash
# The Setup dialog on an X display. Host > Setup... (Alt+O, S) opens it over
# the main window with the stored host in the first box and the UDP boxes
# grayed (TCP is on). Backspace and typing replace the host, Alt+T clears
# the TCP box and the UDP boxes come alive, a click sets the clock box, Enter
# is OK: the file holds the new values. Esc after an edit saves nothing, nor
# does Space held down on Cancel, which acts only when let go.
# Alt+P (Open) saves and queries the new host over UDP.
set -u
BUILD=$1
SRC=$2
. "$SRC/tests/gui/lib.bash"
gui_require
gui_setup "$BUILD" setup
[ -x "$BUILD/veskorn" ] || fail "no program at $BUILD/veskorn"

gui_server --value 3908988710
printf '127.0.0.1 new.test\n' >"$GUI_WORK/hosts"
INI=$GUI_WORK/profile/VESKORN.INI
printf '[Pellaro]\nUseTCP=1\nTimeServer=old.test\n' >"$INI"
TZ=GMT0 CLOCKWELL_SIM_TIME=1700000000 CLOCKWELL_SERVICES="$GUI_WORK/services" CLOCKWELL_HOSTS="$GUI_WORK/hosts" \
  gui_start "$BUILD/veskorn"
poll 100 find_main_window || fail "no window named Clockwell appeared"

# The dialog is 163 by 145 dialog units: a point given in them, on the screen.
DLG_CX=163
DLG_CY=145
at() { echo "$((DLG_X + $1 * DLG_W / DLG_CX)) $((DLG_Y + $2 * DLG_H / DLG_CY))"; }
open_setup() {
  pointer_on $((WIN_X + WIN_W / 3)) $((WIN_Y + WIN_H / 2)) || fail "the pointer did not get onto the window"
  xdotool key alt+o
  poll 50 find_popup || fail "Alt+O opened no popup"
  xdotool key s
  poll 50 find_window "Setup Clockwell" || fail "Alt+O, S opened no Setup dialog"
  DLG_X=$FOUND_X DLG_Y=$FOUND_Y DLG_W=$FOUND_W DLG_H=$FOUND_H
  # Over the main window, as its owner's dialog.
  [ "$DLG_X" -gt "$WIN_X" ] && [ "$DLG_Y" -gt "$WIN_Y" ] || fail "the dialog is not over the main window"
  # shellcheck disable=SC2046
  pointer_on $(at 80 3) || fail "the pointer did not get onto the dialog"
}
# The inside of the UDP timeout box, right of its text: white while it
# takes input, the dialog's face while it is grayed.
# shellcheck disable=SC2046
udp_box() { pixel $(at 105 82); }
udp_box_is() { [ "$(udp_box)" = "$1" ]; }
closed() { poll 50 no_window "Setup Clockwell"; }

open_setup
[ "$(udp_box)" = "#C0C0C0" ] || fail "the UDP timeout box is not grayed with TCP on ($(udp_box))"
for _ in $(seq 8); do xdotool key BackSpace; done
xdotool type 'new.test'
xdotool key alt+t
poll 20 udp_box_is "#FFFFFF" || fail "the UDP timeout box did not come alive when TCP was cleared ($(udp_box))"
# shellcheck disable=SC2046
xdotool mousemove $(at 60 114) click 1
shot before-enter
xdotool key Return
closed || fail "Enter did not close the dialog"
for entry in TimeServer=new.test UseTCP=0 UpdateSysTime=1 AddSeconds= UDPRetry=3 UDPTimeout=192; do
  grep -qxF "$entry" "$INI" || fail "after OK the settings file lacks $entry: $(tr '\n' ' ' <"$INI")"
done
kill -0 "$GUI_PID" 2>/dev/null || fail "the program ended with the dialog"

# Esc is Cancel: the edit is not saved.
cp "$INI" "$GUI_WORK/saved.ini"
open_setup
[ "$(udp_box)" = "#FFFFFF" ] || fail "the UDP boxes are grayed although TCP is off"
xdotool type 'x'
xdotool key Escape
closed || fail "Esc did not close the dialog"
cmp -s "$INI" "$GUI_WORK/saved.ini" || fail "Esc saved: $(tr '\n' ' ' <"$INI")"

# Space held down on Cancel: the X server repeats the key, the button stays
# down and acts once, when Space is let go. The pause is the time the
# server takes to start repeating.
open_setup
xdotool key shift+Tab
xdotool keydown space
sleep 0.8
find_window "Setup Clockwell" || { xdotool keyup space; fail "Space held down on Cancel closed the dialog before it was let go"; }
xdotool keyup space
closed || fail "letting Space go on Cancel did not close the dialog"
cmp -s "$INI" "$GUI_WORK/saved.ini" || fail "Cancel by Space saved: $(tr '\n' ' ' <"$INI")"

# Open saves and queries the host just entered, here over UDP.
open_setup
xdotool key alt+p
closed || fail "Alt+P did not close the dialog"
poll 100 caption_is "Clockwell - new.test" || fail "Open started no query of new.test: caption '$(xdotool getwindowname "$WIN_ID")'"
grep -q '^udp received 0a$' "$GUI_WORK/server.log" || fail "the query did not go over UDP"
no_box || fail "a box came up during the query"

pointer_on $((WIN_X + WIN_W / 3)) $((WIN_Y + WIN_H / 2)) || fail "the pointer did not get onto the window"
xdotool key alt+F4
wait_exit 100 || fail "Alt+F4 did not end the program"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "PASS"
