#!/usr/bin/env bash
# Editing a field of the Setup dialog with real keys on an X display. The
# first focus selects the stored host, so typing replaces it; Home, arrows
# and Shift+arrow place the caret and select (offered as PRIMARY); Ctrl+V
# pastes the X CLIPBOARD up to its line break; the UDP timeout box takes as
# many digits as on the headless display; Ctrl+C offers the text on the
# CLIPBOARD; a middle click pastes PRIMARY at the pointer; a drag selects
# and offers PRIMARY; a double click selects the word, and a typed é is kept
# in Latin-1. Enter is OK: the file holds what was edited.
set -u
BUILD=$1
SRC=$2
. "$SRC/tests/gui/lib.bash"
gui_require
command -v xclip >/dev/null 2>&1 || { echo "skipped: xclip is not installed"; exit 77; }
gui_setup "$BUILD" edit
[ -x "$BUILD/veskorn" ] || fail "no program at $BUILD/veskorn"
# The xclip processes this test starts, which own a selection until
# another program takes it.
XCLIP_PIDS=()
trap 'for p in "${XCLIP_PIDS[@]}"; do kill "$p" 2>/dev/null; done; gui_cleanup' EXIT

INI=$GUI_WORK/profile/VESKORN.INI
printf '[Pellaro]\nUseTCP=0\nTimeServer=old.test\nAddSeconds=15\n' >"$INI"
gui_start "$BUILD/veskorn"
poll 100 find_main_window || fail "no window named Clockwell appeared"

DLG_CX=163
DLG_CY=145
at() { echo "$((DLG_X + $1 * DLG_W / DLG_CX)) $((DLG_Y + $2 * DLG_H / DLG_CY))"; }
pointer_on $((WIN_X + WIN_W / 3)) $((WIN_Y + WIN_H / 2)) || fail "the pointer did not get onto the window"
xdotool key alt+o
poll 50 find_popup || fail "Alt+O opened no popup"
xdotool key s
poll 50 find_window "Setup Clockwell" || fail "Alt+O, S opened no Setup dialog"
DLG_X=$FOUND_X DLG_Y=$FOUND_Y DLG_W=$FOUND_W DLG_H=$FOUND_H
# shellcheck disable=SC2046
pointer_on $(at 80 3) || fail "the pointer did not get onto the dialog"

# Pixels of the selection's colour inside the host box (12, 20; 140 x 13).
host_box() {
  local x0 y0 x1 y1
  read -r x0 y0 <<<"$(at 12 20)"
  read -r x1 y1 <<<"$(at 152 33)"
  echo "$((x1 - x0))x$((y1 - y0))+$x0+$y0"
}
selected_pixels() { xwd -root -silent | convert xwd:- -crop "$(host_box)" -depth 8 txt:- | grep -ci '#000080'; }
# Waits for a selection to hold TEXT.
selection_is() { [ "$(timeout 2 xclip -o -selection "$1" 2>/dev/null)" = "$2" ]; }
# offer SELECTION TEXT: another program owns the selection with TEXT.
offer() {
  printf '%b' "$2" | xclip -quiet -selection "$1" >/dev/null 2>&1 &
  XCLIP_PIDS+=($!)
  poll 30 selection_is "$1" "$(printf '%b' "$2")" || fail "xclip did not take the $1 selection"
}

shot opened
[ "$(selected_pixels)" -gt 100 ] || fail "the stored host is not selected when the dialog opens"
xdotool type 'new.test'
poll 20 bash -c "[ \"\$(xwd -root -silent | convert xwd:- -crop $(host_box) -depth 8 txt:- | grep -ci '#000080')\" -eq 0 ]" ||
  fail "typing left a selection in the host box"

# Home, three steps right, Shift+Right selects the dot, which X then has as
# PRIMARY; typing over it replaces it.
xdotool key Home Right Right Right shift+Right
poll 30 selection_is primary "." || fail "Shift+Right did not offer the selected dot as PRIMARY"
xdotool type '-'

# The correction box, selected by Tab: Ctrl+V pastes up to the line break.
xdotool key Tab
offer clipboard '-42\nsecond line'
xdotool key ctrl+v
# The UDP timeout box holds four digits, as on the headless display.
xdotool key Tab Tab
xdotool type '123456'

# Back to the host: Ctrl+C puts it on the X CLIPBOARD.
xdotool key shift+Tab shift+Tab shift+Tab Home shift+End ctrl+c
poll 30 selection_is clipboard "new-test" || fail "Ctrl+C did not offer 'new-test' ($(timeout 2 xclip -o -selection clipboard 2>&1))"

# A middle click right of the text pastes PRIMARY there.
offer primary 'x'
# shellcheck disable=SC2046
xdotool mousemove $(at 145 26) click 2
xdotool key Home shift+End ctrl+c
poll 30 selection_is clipboard "new-testx" || fail "the middle click did not paste PRIMARY: $(timeout 2 xclip -o -selection clipboard 2>&1)"
shot edited

# A drag from the start of the text selects what it passes over, offered as
# PRIMARY in place of another program's.
offer primary 'zzz'
read -r sx sy <<<"$(at 12 26)"
xdotool mousemove $((sx + 4)) "$sy" mousedown 1 mousemove $((sx + 30)) "$sy" mousemove $((sx + 40)) "$sy" mouseup 1
drag_primary() {
  local p
  p=$(timeout 2 xclip -o -selection primary 2>/dev/null)
  [ "${#p}" -ge 3 ] && [ "${#p}" -lt "${#NEW_HOST}" ] && [ "${p}" = "${NEW_HOST:0:${#p}}" ]
}
NEW_HOST=new-testx
poll 30 drag_primary || fail "a drag did not offer the start of the text as PRIMARY: '$(timeout 2 xclip -o -selection primary 2>&1)'"

# A double click on the text selects its word; typing replaces it, a
# Latin-1 letter kept as its byte of the code page.
# shellcheck disable=SC2046
xdotool mousemove $(at 20 26) click --repeat 2 --delay 60 1
xdotool type 'dbl.tést'
xdotool key Return
poll 50 no_window "Setup Clockwell" || fail "Enter did not close the dialog"
for entry in $'TimeServer=dbl.t\xe9st' AddSeconds=-42 UDPTimeout=1234 UDPRetry=3; do
  grep -qxF "$entry" "$INI" || fail "the settings file lacks $entry: $(tr '\n' ' ' <"$INI")"
done

pointer_on $((WIN_X + WIN_W / 3)) $((WIN_Y + WIN_H / 2)) || fail "the pointer did not get onto the window"
xdotool key alt+F4
wait_exit 100 || fail "Alt+F4 did not end the program"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE"
echo "PASS"
