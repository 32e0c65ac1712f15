#!/usr/bin/env bash
# The main window on an X display: its caption and class, its layout (menu
# bar, client area in the log's colour, no scroll bar for an empty log), the two popups of its
# menu bar (Host by Alt+O, Help by a click), Esc leaving the window alone,
# and Alt+F4 ending the program with exit code 0.
set -u
BUILD=$1
SRC=$2
. "$SRC/tests/gui/lib.bash"
gui_require
gui_setup "$BUILD" startup
[ -x "$BUILD/veskorn" ] || fail "no program at $BUILD/veskorn"

gui_start "$BUILD/veskorn"
poll 100 find_main_window || fail "no window named Clockwell appeared"
caption=$(xdotool getwindowname "$WIN_ID")
[ "$caption" = "Clockwell" ] || fail "caption is '$caption'"
echo "window $WIN_ID at $WIN_X,$WIN_Y size ${WIN_W}x$WIN_H"
[ "$WIN_W" -gt "$WIN_H" ] || fail "a window of 80 columns by 10 rows is wider than high: ${WIN_W}x$WIN_H"
# The pointer on the window: without a window manager the keyboard follows it.
xdotool mousemove $((WIN_X + WIN_W / 3)) $((WIN_Y + WIN_H / 2))
poll 30 bash -c "[ \"\$(xdotool getwindowfocus 2>/dev/null)\" != '' ]"
shot window

# Layout by colour: the white menu bar on top, the client area in the
# button-shadow grey; the empty log fits, so its scroll bar is hidden and the
# grey reaches the right edge.
[ "$(pixel $((WIN_X + WIN_W / 2)) $((WIN_Y + 5)))" = "#FFFFFF" ] || fail "no white menu bar at the top"
[ "$(pixel $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H - 3)))" = "#808080" ] || fail "the client area is not grey"
sb=$(pixel $((WIN_X + WIN_W - 8)) $((WIN_Y + WIN_H / 2)))
[ "$sb" = "#808080" ] || fail "a scroll bar at the right edge of an empty log ($sb)"

# Host opens with Alt+O, under the first title.
xdotool key alt+o
poll 50 find_popup || fail "Alt+O opened no popup"
[ $((POPUP_X - WIN_X)) -lt 40 ] || fail "the popup of Alt+O is not under Host (x $POPUP_X)"
host_x=$POPUP_X
[ "$(pixel $((POPUP_X + POPUP_W - 4)) $((POPUP_Y + POPUP_H / 2)))" = "#FFFFFF" ] || fail "the Host popup is not drawn"
shot host-popup
xdotool key Escape
poll 50 no_popup || fail "Esc did not close the Host popup"

# Help opens with a click on its title, right of Host.
xdotool mousemove $((WIN_X + 62)) $((WIN_Y + 10)) click 1
poll 50 find_popup || fail "a click on Help opened no popup"
[ "$POPUP_X" -gt $((host_x + 20)) ] || fail "the popup of the click is not under Help (x $POPUP_X)"
shot help-popup
xdotool key Escape
poll 50 no_popup || fail "Esc did not close the Help popup"

# Esc on the window itself does not close it: the menu still opens after it.
xdotool mousemove $((WIN_X + WIN_W / 3)) $((WIN_Y + WIN_H / 2))
xdotool key Escape
xdotool key alt+o
poll 50 find_popup || fail "after Esc the window no longer takes Alt+O"
kill -0 "$GUI_PID" 2>/dev/null || fail "Esc closed the program"
xdotool key Escape
poll 50 no_popup || fail "Esc did not close the popup"

# Alt+F4 closes: the program ends with 0.
xdotool key alt+F4
wait_exit 100 || fail "Alt+F4 did not end the program"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "PASS"
