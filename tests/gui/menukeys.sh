#!/usr/bin/env bash
# The menus from the keyboard on an X display, with real keystrokes: Alt
# alone selects the bar with Host highlighted and no popup; a second Alt
# leaves it; F10, Right and Down drop the Help popup with Index highlighted;
# Esc closes one level, then the bar; Alt+O drops the Host popup with Open
# highlighted, and Enter runs Open against the project's server on loopback.
# The screenshots show each step. Then the same under a window manager.
set -u
BUILD=$1
SRC=$2
. "$SRC/tests/gui/lib.bash"
gui_require
gui_setup "$BUILD" menukeys
[ -x "$BUILD/veskorn" ] || fail "no program at $BUILD/veskorn"

gui_server --value 3908988710
printf '[Pellaro]\nUseTCP=1\nTimeServer=127.0.0.1\n' >"$GUI_WORK/profile/VESKORN.INI"
TZ=GMT0 CLOCKWELL_SIM_TIME=1700000000 CLOCKWELL_SERVICES="$GUI_WORK/services" gui_start "$BUILD/veskorn"
poll 100 find_main_window || fail "no window named Clockwell appeared"
pointer_on $((WIN_X + WIN_W / 3)) $((WIN_Y + WIN_H / 2)) || fail "the pointer did not get onto the window"

# The titles: Host from 4 pixels in, Help right of it; a highlighted title
# or item is dark blue. A point left of each title's text, inside its box.
HIGHLIGHT="#000080"
host_title() { pixel $((WIN_X + 6)) $((WIN_Y + 10)); }
help_title() {
  # The first dark blue pixel along the bar right of Host's box, if any.
  local x
  for x in 50 55 60 65; do
    [ "$(pixel $((WIN_X + x)) $((WIN_Y + 3)))" = "$HIGHLIGHT" ] && return 0
  done
  return 1
}
help_plain() { ! help_title; }
host_lit() { [ "$(host_title)" = "$HIGHLIGHT" ]; }
host_plain() { [ "$(host_title)" != "$HIGHLIGHT" ]; }
# The first row of the open popup is highlighted.
first_item_lit() { find_popup && [ "$(pixel $((POPUP_X + 4)) $((POPUP_Y + 4)))" = "$HIGHLIGHT" ]; }
second_item_lit() { find_popup && [ "$(pixel $((POPUP_X + 4)) $((POPUP_Y + 22)))" = "$HIGHLIGHT" ]; }

host_plain || fail "Host is highlighted before any key"

xdotool key alt
poll 30 host_lit || fail "Alt did not select the Host title"
no_popup || fail "Alt alone dropped a popup down"
shot alt
xdotool key alt
poll 30 host_plain || fail "a second Alt did not leave the bar"

xdotool key F10
poll 30 host_lit || fail "F10 did not select the Host title"
xdotool key Right
poll 30 host_plain || fail "Right did not move off Host"
poll 30 help_title || fail "Right did not select Help"
xdotool key Down
poll 30 first_item_lit || fail "Down did not drop Help with its first item highlighted"
[ "$POPUP_X" -gt $((WIN_X + 30)) ] || fail "the popup is not under Help"
shot help-popup
xdotool key Escape
poll 30 no_popup || fail "Esc did not close the popup"
help_title || fail "after Esc the Help title is no longer selected"
xdotool key Escape
poll 30 help_plain || fail "a second Esc did not leave the bar"

# Alt+O, Down, Up: the highlight moves and comes back; Enter runs Open.
xdotool key alt+o
poll 30 first_item_lit || fail "Alt+O did not drop Host with Open highlighted"
xdotool key Down
poll 30 second_item_lit || fail "Down did not move to Setup"
shot host-setup
xdotool key Up
poll 30 first_item_lit || fail "Up did not move back to Open"
xdotool key Return
poll 50 no_popup || fail "Enter did not close the popup"
poll 100 caption_is "Clockwell - 127.0.0.1" || fail "Alt+O, Enter ran no query: caption '$(xdotool getwindowname "$WIN_ID")'"
no_box || fail "a box came up during the query"
[ "$(grep -c '^tcp accept' "$GUI_WORK/server.log")" -eq 1 ] || fail "the server did not see one query"
host_plain || fail "the bar stayed selected after the command"
shot after-open

xdotool key alt+F4
wait_exit 100 || fail "Alt+F4 did not end the program"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"

# The same keys under a window manager (twm, on an X server of our own).
gui_twm || { echo "PASS (no twm: the window manager half skipped)"; exit 0; }
TZ=GMT0 CLOCKWELL_SIM_TIME=1700000000 CLOCKWELL_SERVICES="$GUI_WORK/services" gui_start "$BUILD/veskorn"
poll 100 find_managed '^Clockwell$' || fail "no window under twm"
pointer_on $((WIN_X + WIN_W / 3)) $((WIN_Y + WIN_H / 2)) || fail "the pointer did not get onto the window under twm"
xdotool key alt
poll 30 host_lit || fail "under twm Alt did not select the Host title"
shot twm-alt
xdotool key alt
poll 30 host_plain || fail "under twm a second Alt did not leave the bar"
xdotool key alt+o
poll 30 first_item_lit || fail "under twm Alt+O did not drop Host with Open highlighted"
xdotool key Return
poll 100 caption_is "Clockwell - 127.0.0.1" || fail "under twm Alt+O, Enter ran no query"
[ "$(grep -c '^tcp accept' "$GUI_WORK/server.log")" -eq 2 ] || fail "the server did not see the second query"
shot twm-after-open
xdotool key alt+F4
wait_exit 100 || fail "under twm Alt+F4 did not end the program"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE under twm"
echo "PASS"
