#!/usr/bin/env bash
# The log view on an X display: a window holding 30 logged lines moves its
# view with Page Down, End, a click on the scroll bar's up arrow, a click in
# the trough, Home and a drag of the thumb, and shows the lines the model
# says it does; resized from outside, it shows as many more rows.
set -u
BUILD=$1
SRC=$2
. "$SRC/tests/gui/lib.bash"
gui_require
gui_setup "$BUILD" logview
[ -x "$BUILD/gui_log_demo" ] || fail "no demo at $BUILD/gui_log_demo"

LINES_LOGGED=30
gui_start "$BUILD/gui_log_demo"
poll 100 find_main_window || fail "no window named Clockwell appeared"
poll 50 grep -q '^view ' "$GUI_WORK/out" || fail "the demo reported no view"
last_view() { grep '^view ' "$GUI_WORK/out" | tail -1; }

# The rows that fit: the demo names the last whole row.
first=$(last_view)
rows=$(echo "$first" | grep -oE 'row[0-9]+=' | tail -1 | tr -dc 0-9)
ROWS=$((rows + 1))
MAXTOP=$((LINES_LOGGED - ROWS))
echo "rows $ROWS, scroll range 0..$MAXTOP"
[ "$ROWS" -ge 2 ] && [ "$ROWS" -lt "$LINES_LOGGED" ] || fail "odd number of rows: $ROWS"

# expect_view TOP: the latest view has the top line TOP, the scroll box at
# TOP, and shows lines TOP+1 .. TOP+ROWS.
expect_view() {
  local want="view top=$1 pos=$1 range=0..$MAXTOP row0=\"Line $(($1 + 1)) of the demo log\" row$((ROWS - 1))=\"Line $(($1 + ROWS)) of the demo log\""
  poll 50 bash -c "grep '^view ' '$GUI_WORK/out' | tail -1 | grep -qxF '$want'" || fail "expected: $want; got: $(last_view)"
}

expect_view 0
xdotool mousemove $((WIN_X + WIN_W / 3)) $((WIN_Y + WIN_H / 2))
shot top

# Page Down moves one page, End to the last page.
xdotool key Next
page=$ROWS
[ $((LINES_LOGGED - ROWS)) -gt "$ROWS" ] || page=$MAXTOP
expect_view "$page"
shot page-down
xdotool key End
expect_view "$MAXTOP"
shot end

# The scroll bar: it is 17 pixels wide at the right, below the 20-pixel
# menu bar; its up arrow is its top square.
SB_X=$((WIN_X + WIN_W - 9))
xdotool mousemove "$SB_X" $((WIN_Y + 20 + 8)) click 1
expect_view $((MAXTOP - 1))
shot up-arrow

# A click in the trough just under the up arrow pages up.
xdotool mousemove "$SB_X" $((WIN_Y + 20 + 17 + 3)) click 1
top=$((MAXTOP - 1 - ROWS))
[ "$top" -ge 0 ] || top=0
expect_view "$top"
shot trough

xdotool mousemove $((WIN_X + WIN_W / 3)) $((WIN_Y + WIN_H / 2))
xdotool key Home
expect_view 0

# The thumb dragged to the bottom of the trough: the view follows it.
xdotool mousemove "$SB_X" $((WIN_Y + 20 + 17 + 8)) mousedown 1
xdotool mousemove "$SB_X" $((WIN_Y + WIN_H / 2))
xdotool mousemove "$SB_X" $((WIN_Y + WIN_H - 17 - 2))
xdotool mouseup 1
expect_view "$MAXTOP"
shot thumb-dragged
xdotool mousemove $((WIN_X + WIN_W / 3)) $((WIN_Y + WIN_H / 2))

# Minimize from the system menu (Alt+Space, N): without a window manager
# nothing can make an icon, so the window stays and keeps showing its rows.
# End then goes to the end of the rows the window shows (were the program
# left thinking it was an icon with no rows, End would go past them).
xdotool key alt+space
poll 50 find_popup || fail "Alt+Space opened no system menu"
xdotool key n
poll 50 no_popup || fail "N did not choose Minimize"
xdotool key End
expect_view "$MAXTOP"
xdotool key Home
expect_view 0
viewable() { xwininfo -id "$WIN_ID" | grep -q 'Map State: IsViewable'; }
viewable || fail "the window left the screen without a window manager to keep its icon"

# Resized from outside (as a window manager may, whatever the size hints
# say): the program hears of it, the view has 20 rows and starts again at the
# top, and the log fills the new client area up to the scroll bar.
xdotool windowsize "$WIN_ID" $((WIN_W + 120)) $((20 + 20 * 15))
ROWS=20
MAXTOP=$((LINES_LOGGED - ROWS))
expect_view 0
poll 30 bash -c "xwininfo -id $WIN_ID | grep -q 'Height: $((20 + 20 * 15))'" || fail "the window was not resized"
[ "$(pixel $((WIN_X + WIN_W + 100)) $((WIN_Y + 20 + 19 * 15 + 5)))" = "#808080" ] || fail "the new part of the client area is not the log's"
sb_new=$(pixel $((WIN_X + WIN_W + 120 - 8)) $((WIN_Y + 20 + 150)))
[ "$sb_new" != "#808080" ] || fail "no scroll bar at the new right edge"
shot resized

xdotool key alt+F4
wait_exit 100 || fail "Alt+F4 did not end the demo"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
grep -qx 'exit 0' "$GUI_WORK/out" || fail "the demo's loop did not end with WM_QUIT 0"
echo "PASS"
