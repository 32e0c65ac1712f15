#!/usr/bin/env bash
# Message boxes on an X display, and the program's messages flowing while a
# popup menu is down. The demo's box has OK and Cancel with Cancel the
# default: Enter presses the focused button, Tab moves the focus, Esc is
# Cancel. With the Host popup open, a descriptor of the program that becomes
# ready still gets its message dispatched, and a box opened then ends menu
# mode and takes the keyboard. A window destroyed under its open popup takes
# the popup with it.
set -u
BUILD=$1
SRC=$2
. "$SRC/tests/gui/lib.bash"
gui_require
gui_setup "$BUILD" boxes
[ -x "$BUILD/gui_log_demo" ] || fail "no demo at $BUILD/gui_log_demo"

CONTROL=$GUI_WORK/control
mkfifo "$CONTROL" || fail "cannot make the control pipe"
gui_start "$BUILD/gui_log_demo" --control "$CONTROL"
poll 100 find_main_window || fail "no window named Clockwell appeared"
poll 50 grep -q '^view ' "$GUI_WORK/out" || fail "the demo reported no view"
send() { echo "$1" >"$CONTROL"; }

send "note ready"
poll 50 output_has "note ready" || fail "the demo does not read its commands"

# open_box: the box appears over the main window and gets the pointer, which
# the keyboard follows without a window manager.
open_box() {
  send box
  poll 50 find_box || fail "no box appeared"
  xdotool mousemove $((BOX_X + BOX_W / 2)) $((BOX_Y + 8))
  poll 30 bash -c "[ \"\$(xdotool getmouselocation --shell | grep WINDOW | cut -d= -f2)\" = \"$((BOX_ID))\" ]" ||
    fail "the pointer did not get onto the box"
}

answers=0
# expect_answer ID: the box closed with that answer.
expect_answer() {
  answers=$((answers + 1))
  poll 50 bash -c "[ \$(grep -c '^box answer=' '$GUI_WORK/out') -ge $answers ]" || fail "the box was not answered"
  local got
  got=$(grep '^box answer=' "$GUI_WORK/out" | tail -1)
  [ "$got" = "box answer=$1" ] || fail "expected box answer=$1, got $got"
  poll 50 no_box || fail "the box stayed on the screen"
}

open_box
[ "$(xdotool getwindowname "$BOX_ID")" = "Clockwell" ] || fail "the box's title is not Clockwell"
shot box
# The buttons are 3-D: a white edge above a grey face, a dark grey one below;
# the default (Cancel, right) has the doubled black frame, OK (left) a
# single one. They stand centred at the bottom, 76 by 24 with 10 between.
by=$((BOX_Y + BOX_H - 14 - 24))
cancel_x=$((BOX_X + BOX_W / 2 + 5))
ok_x=$((BOX_X + BOX_W / 2 - 5 - 76))
[ "$(pixel $((ok_x + 20)) $((by + 2)))" = "#FFFFFF" ] || fail "no highlight along OK's top"
[ "$(pixel $((ok_x + 20)) $((by + 24 - 3)))" = "#808080" ] || fail "no shadow along OK's bottom"
[ "$(pixel $((ok_x + 20)) $((by + 1)))" = "#FFFFFF" ] || fail "OK has the default's doubled frame"
[ "$(pixel $((cancel_x + 20)) $((by + 1)))" = "#000000" ] || fail "Cancel lacks the default's doubled frame"
[ "$(pixel $((cancel_x + 20)) $((by + 24 - 2)))" = "#000000" ] || fail "Cancel lacks the doubled frame below"
xdotool key Return
expect_answer 2

open_box
xdotool key Tab
xdotool key Return
expect_answer 1

open_box
xdotool key Escape
expect_answer 2

# While the Host popup is tracked.
xdotool mousemove $((WIN_X + WIN_W / 3)) $((WIN_Y + WIN_H / 2))
xdotool key alt+o
poll 50 find_popup || fail "Alt+O opened no popup"
send "note during the popup"
poll 50 output_has "note during the popup" || fail "nothing was dispatched while the popup was open"
find_popup || fail "the popup closed by itself"

# A box that comes up disables its owner, which leaves menu mode: the
# popup goes, and the box has the keyboard.
open_box
poll 50 no_popup || fail "the popup stayed up over the box"
shot box-over-popup
xdotool key Return
expect_answer 2
xdotool mousemove $((WIN_X + WIN_W / 3)) $((WIN_Y + WIN_H / 2))
xdotool key alt+o
poll 50 find_popup || fail "after the box Alt+O opened no popup"
xdotool key Escape Escape
poll 50 no_popup || fail "the popup does not take Esc after the box"

# The four icons, drawn in the classic style: a red stop sign, a yellow
# disc, and white discs with a green question mark and a blue "i". Each is
# 32 pixels square, 14 in from the box's corner.
icon_box() {  # icon_box KIND COLOUR: the colour is inside the icon
  send "icon $1"
  poll 50 find_box || fail "no box with the $1 icon"
  local x y found=
  for y in 10 14 18 22; do
    for x in 4 8 12 16 20 24 28; do
      [ "$(pixel $((BOX_X + 14 + x)) $((BOX_Y + 14 + y)))" = "$2" ] && found=1 && break 2
    done
  done
  shot "icon-$1"
  [ -n "$found" ] || fail "the $1 icon shows no $2"
  xdotool mousemove $((BOX_X + BOX_W / 2)) $((BOX_Y + 8))
  xdotool key Return
  expect_answer 1
}
icon_box stop "#FF0000"
icon_box exclamation "#FFFF00"
icon_box question "#008000"
icon_box information "#0000FF"

# Checked items, one of them grayed: the check marks stand in one column
# and every text starts in another, grayed or not. The Host popup: Open,
# Setup... (checked), a line, Exit (checked and grayed), rows of 18 pixels
# and a line of 9 below a 1-pixel frame.
send mark
poll 50 output_has marked || fail "the demo did not mark the items"
# Opened by a click, the popup has no highlighted item.
xdotool mousemove $((WIN_X + 20)) $((WIN_Y + 10)) click 1
poll 50 find_popup || fail "a click on Host opened no popup"
xdotool mousemove $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H - 10))
shot checked-items
popup_png=$GUI_WORK/popup.png
xwd -root -silent | convert xwd:- -crop "${POPUP_W}x$POPUP_H+$POPUP_X+$POPUP_Y" +repage "$popup_png"
# first_ink X0 X1 TOP: the first column in X0..X1 of the 18-pixel row at TOP
# that is neither the menu's white nor the highlight.
first_ink() {
  convert "$popup_png" -crop "$(($2 - $1))x14+$1+$(($3 + 2))" +repage txt:- | grep -v '^#' |
    grep -v -e '#FFFFFF' -e '#000080' | awk -F'[,:]' '{print $1}' | sort -n | head -1
}
open_text=$(first_ink 16 40 1)
setup_text=$(first_ink 16 40 19)
exit_text=$(first_ink 16 40 46)
setup_check=$(first_ink 1 16 19)
exit_check=$(first_ink 1 16 46)
echo "texts at $open_text $setup_text $exit_text, checks at $setup_check $exit_check"
# The letters' own side bearings differ by a pixel or so; a text moved for
# a check mark would be off by the mark's room.
near() { [ -n "$1" ] && [ -n "$2" ] && [ $(($1 - $2)) -le 2 ] && [ $(($2 - $1)) -le 2 ]; }
near "$open_text" "$setup_text" && near "$open_text" "$exit_text" ||
  fail "the texts do not start in one column: $open_text $setup_text $exit_text"
near "$setup_check" "$exit_check" || fail "the check marks are not in one column: $setup_check $exit_check"
[ -z "$(first_ink 1 16 1)" ] || fail "a check mark beside Open, which is not checked"
xdotool key Escape Escape
poll 50 no_popup || fail "Esc did not close the popup"
xdotool mousemove $((WIN_X + WIN_W / 3)) $((WIN_Y + WIN_H / 2))

send "note after the popup"
poll 50 output_has "note after the popup" || fail "the loop stopped after the popup"

# The window destroyed while its popup is open: the popup goes with it and
# the program ends normally.
xdotool key alt+o
poll 50 find_popup || fail "Alt+O opened no popup"
send destroy
wait_exit 100 || fail "the demo did not end when its window was destroyed under the popup"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
output_has "exit 0" || fail "the demo's loop did not end with WM_QUIT 0"
no_popup || fail "the popup outlived its window"
echo "PASS"
