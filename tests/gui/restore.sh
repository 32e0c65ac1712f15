#!/usr/bin/env bash
# A command-line run restored from its icon shows its whole log. Against a
# server that refuses, the run stops at its error box with four lines
# logged below the empty first row. Without a window manager the window is
# on the screen from the start, whatever its icon hint says, and shows them;
# under a window manager (twm, on an X server of this test's own) it starts
# as an icon and shows them once the icon is restored. Either way the log
# fits, so no scroll bar takes the right edge. Enter answers the box and
# the failed run ends with exit code 1. The window carries its icon both ways
# window managers read one (twm shows the hints' bitmap: see the shot).
set -u
BUILD=$1
SRC=$2
. "$SRC/tests/gui/lib.bash"
gui_require
command -v xprop >/dev/null 2>&1 || { echo "skipped: xprop is not installed"; exit 77; }
gui_setup "$BUILD" restore
[ -x "$BUILD/veskorn" ] && [ -x "$BUILD/rfc868d" ] || fail "no program or no server in $BUILD"

SERVER_PID=
stop_all() {
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null
  gui_cleanup
}
trap stop_all EXIT

"$BUILD/rfc868d" --port 0 --no-udp --lifetime 120 --port-file "$GUI_WORK/ports" --mode refuse >/dev/null 2>&1 &
SERVER_PID=$!
poll 100 grep -qs '^tcp' "$GUI_WORK/ports" || fail "the server did not start"
printf 'time %s/tcp\n' "$(awk '$1 == "tcp" {print $2}' "$GUI_WORK/ports")" >"$GUI_WORK/services"

run() {
  printf '[Pellaro]\nUseTCP=1\n' >"$GUI_WORK/profile/VESKORN.INI"
  TZ=GMT0 CLOCKWELL_SIM_TIME=1700000000 CLOCKWELL_SERVICES="$GUI_WORK/services" gui_start "$BUILD/veskorn" 127.0.0.1
}

find_run_window() { find_managed '^Clockwell - '; }
viewable() { xwininfo -id "$WIN_ID" 2>/dev/null | grep -q 'Map State: IsViewable'; }
wm_state() { xprop -id "$WIN_ID" WM_STATE 2>/dev/null | awk '/window state:/ {print $NF}'; }
the_box() { xdotool search --name '^Clockwell$' 2>/dev/null | head -1; }

# The log's rows lie below the 20-pixel menu bar, 15 pixels apart; the box
# stands in the middle, so the rows are read in a strip at their left.
# inked ROW: that row holds text (more than the background's colour).
inked() {
  [ "$(xwd -root -silent | convert xwd:- -crop "90x15+$((WIN_X + 2))+$((WIN_Y + 20 + $1 * 15))" -format %k info:)" -gt 1 ]
}
whole_log() {
  ! inked 0 && inked 1 && inked 2 && inked 3 && inked 4 && ! inked 5
}
no_scroll_bar() {
  [ "$(pixel $((WIN_X + WIN_W - 8)) $((WIN_Y + WIN_H - 30)))" = "#808080" ]
}

answer_box() {
  local box
  box=$(the_box)
  [ -n "$box" ] || fail "no box to answer"
  local info
  info=$(xwininfo -id "$box")
  local bx by bw
  bx=$(echo "$info" | awk '/Absolute upper-left X/ {print $NF}')
  by=$(echo "$info" | awk '/Absolute upper-left Y/ {print $NF}')
  bw=$(echo "$info" | awk '/Width:/ {print $NF}')
  pointer_on $((bx + bw / 2)) $((by + 8)) || fail "the pointer did not get onto the box"
  xdotool windowfocus "$box" 2>/dev/null
  xdotool key Return
  wait_exit 100 || fail "the run did not end after its box"
  [ "$EXIT_CODE" -eq 1 ] || fail "exit code $EXIT_CODE (want 1: the query failed)"
}

# ---- without a window manager ------------------------------------------------
run
poll 100 find_run_window || fail "no window of the run appeared"
poll 100 test -n "$(the_box)" || fail "no error box after the refused connection"
xprop -id "$WIN_ID" WM_HINTS | grep -q 'Initial state is Iconic State' || fail "the run did not ask to start as an icon"
# The icon for every window manager: the hints' bitmap and mask, and the
# colour image.
hints=$(xprop -id "$WIN_ID" WM_HINTS)
echo "$hints" | grep -q 'bitmap id # to use for icon' || fail "WM_HINTS carry no icon"
echo "$hints" | grep -q 'bitmap id # of mask for icon' || fail "WM_HINTS carry no icon mask"
# _NET_WM_ICON: 32, 32, then the pixels as ARGB: the transparent corner,
# the opaque red centre, the yellow rim.
icon=$(xprop -id "$WIN_ID" -notype 32c _NET_WM_ICON | sed 's/^_NET_WM_ICON = //' | tr -d ' ' | tr ',' '\n')
[ "$(wc -l <<<"$icon")" = $((2 + 32 * 32)) ] && [ "$(sed -n '1,2p' <<<"$icon" | tr '\n' ' ')" = "32 32 " ] ||
  fail "_NET_WM_ICON is not a 32x32 picture: $(head -c 80 <<<"$icon" | tr '\n' ' ')"
argb() { sed -n "$((3 + $2 * 32 + $1))p" <<<"$icon"; }
[ "$(argb 0 0)" = 0 ] && [ "$(argb 15 15)" = $((0xFFFF0000)) ] && [ "$(argb 15 2)" = $((0xFFFFFF00)) ] ||
  fail "_NET_WM_ICON's pixels are not the icon's: corner $(argb 0 0), centre $(argb 15 15), rim $(argb 15 2)"
viewable || fail "without a window manager the window is not on the screen"
poll 50 whole_log || fail "the window does not show the empty first row and four lines"
no_scroll_bar || fail "a scroll bar for a log that fits"
shot no-wm
answer_box

# ---- under a window manager, on an X server of our own -------------------------
gui_twm || { echo "PASS (no twm: the window manager half skipped)"; exit 0; }

run
poll 100 find_run_window || fail "no window of the run appeared under twm"
poll 100 test -n "$(the_box)" || fail "no error box under twm"
poll 50 test "$(wm_state)" = Iconic || fail "under twm the run did not start as an icon (state '$(wm_state)')"
viewable && fail "the icon's window is on the screen"
shot twm-icon
# Restored as a person would from twm's icon: the client asks for it by
# mapping its window, and twm makes it a window again.
xdotool windowmap "$WIN_ID"
poll 50 test "$(wm_state)" = Normal || fail "twm did not restore the window"
poll 50 find_run_window && poll 50 viewable || fail "the restored window is not on the screen"
poll 50 whole_log || fail "the restored window does not show the empty first row and four lines"
no_scroll_bar || fail "a scroll bar for a log that fits, after the restore"
shot twm-restored
answer_box
echo "PASS"
