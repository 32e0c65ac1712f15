#!/usr/bin/env bash
# The About box and the help viewer on an X display. Help > About...
# (Alt+H, A) opens the box over the main window, the program's icon inside
# its black frame; Esc closes it, and so does Enter, and the main window
# goes on taking input. Help > Index (Alt+H, I) opens the viewer on the help
# file beside the program; Esc puts it away. A program without the help file
# beside it gets the viewer's own message, no box. Alt+F4 ends with 0.
set -u
BUILD=$1
SRC=$2
. "$SRC/tests/gui/lib.bash"
gui_require
gui_setup "$BUILD" about
[ -x "$BUILD/veskorn" ] || fail "no program at $BUILD/veskorn"
[ -f "$BUILD/VESKORN.HLP" ] || fail "no help file beside the program"

# at X Y: a point of the About box given in its 200 by 60 dialog units.
at() { echo "$((FOUND_X + $1 * FOUND_W / 200)) $((FOUND_Y + $2 * FOUND_H / 60))"; }
# A point of the main window that the viewer, lower right of it, leaves free.
on_main() { pointer_on $((WIN_X + 20)) $((WIN_Y + WIN_H - 10)) || fail "the pointer did not get onto the window"; }
menu_key() {  # the popup by Alt+LETTER, then the item's letter
  xdotool key "alt+$1"
  poll 50 find_popup || fail "Alt+$1 opened no popup"
  xdotool key "$2"
  poll 50 no_popup || fail "$2 did not choose from the popup"
}
open_about() {
  on_main
  menu_key h a
  poll 50 find_window "About Clockwell" || fail "Alt+H, A opened no About box"
  # shellcheck disable=SC2046
  pointer_on $(at 150 50) || fail "the pointer did not get onto the About box"
}
# colours X Y W H: the distinct colours in that part of the screen.
colours() { xwd -root -silent | convert xwd:- -crop "$3x$4+$1+$2" -unique-colors -depth 8 txt:- | grep -oE '#[0-9A-F]{6}'; }
# inked_rows X Y W H: the pixel rows of that part, inside its frame, that
# are not all white.
inked_rows() {
  local w=$(($3 - 8)) h=$(($4 - 8))
  xwd -root -silent | convert xwd:- -crop "${w}x$h+$(($1 + 4))+$(($2 + 4))" -scale "1x$h!" -depth 16 txt:- |
    grep -v '^#' | grep -vc '#FFFFFFFFFFFF'
}

gui_start "$BUILD/veskorn"
poll 100 find_main_window || fail "no window named Clockwell appeared"

open_about
[ "$FOUND_X" -gt "$WIN_X" ] && [ "$FOUND_Y" -gt "$WIN_Y" ] || fail "the About box is not over the main window"
# The black rectangle shows around the icon, whose clock face has its
# yellow ring.
# shellcheck disable=SC2046
[ "$(pixel $(at 9 20))" = "#000000" ] || fail "no black frame left of the icon"
read -r ix iy <<<"$(at 10 10)"
colours "$ix" "$iy" 32 32 | grep -qx '#FFFF00' || fail "no icon inside the black frame"
shot about-box
xdotool key Escape
poll 50 no_window "About Clockwell" || fail "Esc did not close the About box"
kill -0 "$GUI_PID" 2>/dev/null || fail "the program ended with the About box"

open_about
xdotool key Return
poll 50 no_window "About Clockwell" || fail "Enter did not close the About box"
on_main
xdotool key alt+o
poll 50 find_popup || fail "after the About box the main window takes no Alt+O"
xdotool key Escape
poll 50 no_popup || fail "Esc did not close the Host popup"

# The help file's index.
menu_key h i
poll 50 find_window "Clockwell Help" || fail "Alt+H, I opened no help viewer"
no_box || fail "a box came up with the help viewer"
pointer_on $((FOUND_X + 100)) $((FOUND_Y + 100)) || fail "the pointer did not get onto the viewer"
# The page lies below the viewer's 32-pixel row of buttons.
help_rows=$(inked_rows "$FOUND_X" $((FOUND_Y + 32)) $((FOUND_W - 20)) $((FOUND_H - 32 - 20)))
[ "$help_rows" -gt 150 ] || fail "the viewer shows little of the help file ($help_rows rows of ink)"
shot help-index
xdotool key Escape
poll 50 no_window "Clockwell Help" || fail "Esc did not put the viewer away"

on_main
xdotool key alt+F4
wait_exit 100 || fail "Alt+F4 did not end the program"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"

# The same program where no help file lies beside it.
mkdir "$GUI_WORK/bin"
cp "$BUILD/veskorn" "$BUILD/veskorn-fltk.so" "$GUI_WORK/bin/" || fail "cannot copy the program"
gui_start "$GUI_WORK/bin/veskorn"
poll 100 find_main_window || fail "the copied program showed no window"
on_main
menu_key h i
poll 50 find_window "Clockwell Help" || fail "without its file Help > Index opened no viewer"
no_box || fail "the program put up a box for the missing help file"
missing_rows=$(inked_rows "$FOUND_X" $((FOUND_Y + 32)) $((FOUND_W - 20)) $((FOUND_H - 32 - 20)))
[ "$missing_rows" -gt 0 ] && [ "$missing_rows" -lt 30 ] || fail "the viewer does not show a one-line message ($missing_rows rows of ink)"
shot help-missing
on_main
xdotool key alt+F4
wait_exit 100 || fail "Alt+F4 did not end the copied program"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE of the copied program"
echo "PASS"
