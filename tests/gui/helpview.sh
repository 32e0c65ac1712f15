#!/usr/bin/env bash
# The help viewer on an X display: above the page a Contents and a Back
# button, Back grayed while there is nowhere to go back to. A click on the
# first link of the index moves the page; Back brings the index back and
# grays again; after the link once more, Contents shows the index and Back
# then returns to the linked place. Esc puts the viewer away.
set -u
BUILD=$1
SRC=$2
. "$SRC/tests/gui/lib.bash"
gui_require
gui_setup "$BUILD" helpview
[ -x "$BUILD/veskorn" ] || fail "no program at $BUILD/veskorn"
[ -f "$BUILD/VESKORN.HLP" ] || fail "no help file beside the program"

gui_start "$BUILD/veskorn"
poll 100 find_main_window || fail "no window named Clockwell appeared"
pointer_on $((WIN_X + 20)) $((WIN_Y + WIN_H - 10)) || fail "the pointer did not get onto the window"
xdotool key alt+h
poll 50 find_popup || fail "Alt+H opened no popup"
xdotool key i
poll 50 find_window "Clockwell Help" || fail "Help > Index opened no viewer"
HX=$FOUND_X HY=$FOUND_Y HW=$FOUND_W HH=$FOUND_H
pointer_on $((HX + HW / 2)) $((HY + HH - 20)) || fail "the pointer did not get onto the viewer"

# The buttons: 76 by 24, 6 pixels in and 6 apart, 4 down; the page below
# the 32-pixel row.
BAR=32
contents_at() { echo "$((HX + 6 + 38)) $((HY + 4 + 12))"; }
back_at() { echo "$((HX + 88 + 38)) $((HY + 4 + 12))"; }
# The page as a checksum of its pixels.
page() { xwd -root -silent | convert xwd:- -crop "$((HW - 20))x$((HH - BAR - 20))+$HX+$((HY + BAR))" +repage -format '%#' info:; }
# The colours inside Back's label: black text when it can be pressed.
back_grayed() {
  ! xwd -root -silent | convert xwd:- -crop "50x14+$((HX + 88 + 13))+$((HY + 4 + 5))" -unique-colors -depth 8 txt:- |
    grep -q '#000000'
}
click() { xdotool mousemove "$1" "$2" click 1; }

index=$(page)
back_grayed || fail "Back can be pressed before any link was followed"
shot index

# The first link: the first blue pixel of the page.
link=$(xwd -root -silent | convert xwd:- -crop "$((HW - 20))x$((HH - BAR - 20))+$HX+$((HY + BAR))" +repage txt:- |
  grep -m1 '#0000FF' | cut -d: -f1)
[ -n "$link" ] || fail "the index shows no link"
LX=$((HX + ${link%,*} + 4)) LY=$((HY + BAR + ${link#*,} + 2))
click "$LX" "$LY"
changed() { [ "$(page)" != "$index" ]; }
poll 30 changed || fail "the link did not move the page"
linked=$(page)
back_active() { ! back_grayed; }
poll 30 back_active || fail "Back is still grayed after a link"
shot linked

# shellcheck disable=SC2046
click $(back_at)
is_index() { [ "$(page)" = "$index" ]; }
poll 30 is_index || fail "Back did not bring the index back"
poll 30 back_grayed || fail "Back can still be pressed with nothing to go back to"

pointer_on "$LX" "$LY"
click "$LX" "$LY"
poll 30 changed || fail "the link did not move the page the second time"
# shellcheck disable=SC2046
click $(contents_at)
poll 30 is_index || fail "Contents did not show the index"
# shellcheck disable=SC2046
click $(back_at)
is_linked() { [ "$(page)" = "$linked" ]; }
poll 30 is_linked || fail "Back after Contents did not return to the linked place"
shot back-after-contents

pointer_on $((HX + HW / 2)) $((HY + HH - 20)) || fail "the pointer did not get back onto the viewer"
xdotool key Escape
poll 50 no_window "Clockwell Help" || fail "Esc did not put the viewer away"

on_main() { pointer_on $((WIN_X + 20)) $((WIN_Y + WIN_H - 10)) || fail "the pointer did not get onto the window"; }
on_main
xdotool key alt+F4
wait_exit 100 || fail "Alt+F4 did not end the program"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "PASS"
