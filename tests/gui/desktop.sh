#!/usr/bin/env bash
# The window on desktops a person uses, each on an X server of this test's
# own. Under openbox: Setup, About and a message box are dialog windows,
# transient for the main window, with Motif hints that offer no minimize or
# maximize; Setup minimized and brought back takes the keyboard again (Esc
# closes it); a caption holding "héllo-€" (Windows-1252 in the program)
# is UTF-8 in _NET_WM_NAME and compound text in WM_NAME; the system menu's
# Move follows the arrow keys; the window asks for no position, so a second
# instance is not put on the first. Under twm: Setup is transient for the
# main window and Move works. With no window manager a second instance is
# cascaded off the first. At 192 dpi (the server's, or Xft.dpi on a 96 dpi
# server) the window is twice as wide; on a 640 x 480 screen the Help window
# fits. With no font installed there is no window: the program says so. See
# the shots.
set -u
BUILD=$1
SRC=$2
. "$SRC/tests/gui/lib.bash"
gui_require
command -v xprop >/dev/null 2>&1 || { echo "skipped: xprop is not installed"; exit 77; }
gui_setup "$BUILD" desktop
[ -x "$BUILD/veskorn" ] || fail "no program at $BUILD/veskorn"

PIDS=()
stop_all() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  gui_cleanup
}
trap stop_all EXIT

# The server refuses, so Host > Open ends at an error box; the host's name
# is found in a hosts file of the test's own.
gui_server --mode refuse
printf '127.0.0.1 h\xe9llo-\x80\n' >"$GUI_WORK/hosts"

# start NAME: another instance with a profile of its own; its main window is
# MAIN (the newest window named "Clockwell").
start() {
  local before
  before=$(xdotool search --name '^Clockwell$' 2>/dev/null | sort)
  mkdir -p "$GUI_WORK/$1"
  printf '[Pellaro]\nTimeServer=h\xe9llo-\x80\nUseTCP=1\n' >"$GUI_WORK/$1/VESKORN.INI"
  CLOCKWELL_PROFILE_DIR=$GUI_WORK/$1 CLOCKWELL_DISPLAY=fltk CLOCKWELL_CLOCK=simulated \
    CLOCKWELL_SERVICES=$GUI_WORK/services CLOCKWELL_HOSTS=$GUI_WORK/hosts \
    "${GUI_DROP[@]}" "$BUILD/veskorn" >"$GUI_WORK/$1.out" 2>&1 &
  PIDS+=("$!")
  MAIN=
  poll 100 new_main "$before" || fail "$1: no window named Clockwell appeared"
}
new_main() {
  MAIN=$(comm -13 <(echo "$1") <(xdotool search --onlyvisible --name '^Clockwell$' 2>/dev/null | sort) | head -1)
  [ -n "$MAIN" ]
}
geo() { xwininfo -id "$1" 2>/dev/null | awk -v k="$2" '$0 ~ k {print $NF}'; }
corner() { echo "$(geo "$1" 'Absolute upper-left X:'),$(geo "$1" 'Absolute upper-left Y:')"; }
activate() { xdotool mousemove --window "$1" 40 60; xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus "$1"; sleep 0.2; }
# window_named NAME: sets FOUND to the visible window of that name.
window_named() { FOUND=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1); [ -n "$FOUND" ]; }
gone() { ! window_named "$1"; }
has_popup() { [ -n "$(popup_windows)" ]; }
open_from_menu() {  # LETTER LETTER NAME: Alt+LETTER, LETTER over MAIN opens window NAME
  activate "$MAIN"
  xdotool key "alt+$1"
  sleep 0.3
  xdotool key "$2"
  poll 50 window_named "$3" || fail "Alt+$1, $2 opened no window $3"
}
# is_dialog WIN WHAT: the dialog type, transient for MAIN, and Motif hints
# whose functions are move and close only (no minimize, no maximize).
is_dialog() {
  local p
  p=$(xprop -id "$1" _NET_WM_WINDOW_TYPE WM_TRANSIENT_FOR _MOTIF_WM_HINTS 2>/dev/null)
  echo "$p" | grep -q '= _NET_WM_WINDOW_TYPE_DIALOG$' || fail "$2 is no dialog window: $p"
  echo "$p" | grep -qi "window id # $(printf '0x%x' "$MAIN")\$" || fail "$2 is not transient for the main window: $p"
  echo "$p" | grep -q '_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x24, 0x1a,' || fail "$2 offers more than move and close: $p"
}
# move_right WIN: the system menu's Move from the keyboard, Right three
# times, Enter: the window is 24 pixels further right.
move_right() {
  local x0 x1
  activate "$1"
  x0=$(geo "$1" 'Absolute upper-left X:')
  xdotool key alt+space
  sleep 0.4
  xdotool key m
  sleep 0.3
  xdotool key Right Right Right Return
  poll 30 bash -c "[ \"\$(xwininfo -id $1 | awk '/Absolute upper-left X:/ {print \$NF}')\" -eq $((x0 + 24)) ]" ||
    fail "Move, Right x3: X went from $x0 to $(geo "$1" 'Absolute upper-left X:'), not $((x0 + 24))"
}

# ---- openbox ----------------------------------------------------------------
if gui_openbox 1024x768 96; then
  start ob1
  xprop -id "$MAIN" WM_NORMAL_HINTS | grep -q 'specified location' && fail "the main window asks for a position"
  open_from_menu o s "Setup Clockwell"
  setup=$FOUND
  is_dialog "$setup" Setup
  # Its own system menu: Alt+Space drops it down, its Move moves the dialog.
  y0=$(geo "$setup" 'Absolute upper-left Y:')
  xdotool key alt+space
  poll 30 has_popup || fail "Alt+Space dropped no system menu down on Setup"
  shot openbox-setup
  xdotool key m
  sleep 0.3
  xdotool key Down Down Return
  poll 30 bash -c "[ \"\$(xwininfo -id $setup | awk '/Absolute upper-left Y:/ {print \$NF}')\" -eq $((y0 + 16)) ]" ||
    fail "Setup's Move, Down x2: Y went from $y0 to $(geo "$setup" 'Absolute upper-left Y:')"
  # openbox minimizes a dialog anyway (it lets no Motif hint take the
  # button away): brought back, the dialog has the keyboard again.
  xdotool windowminimize --sync "$setup"
  activate "$setup"
  xdotool key Escape
  poll 30 gone "Setup Clockwell" || fail "Setup minimized and brought back took no Esc"
  open_from_menu h a "About Clockwell"
  is_dialog "$FOUND" About
  xdotool key Escape
  poll 30 gone "About Clockwell" || fail "About did not close on Esc"
  open_from_menu o o "Clockwell"
  box=$(xdotool search --onlyvisible --name '^Clockwell$' | grep -vx "$MAIN" | head -1)
  [ -n "$box" ] || fail "no box after the refused connection"
  is_dialog "$box" "the box"
  shot openbox-box
  activate "$box"
  xdotool key Return
  poll 30 bash -c "[ -z \"\$(xdotool search --onlyvisible --name '^Clockwell\$' | grep -vx $MAIN)\" ]" || fail "the box stayed"
  names=$(xprop -id "$MAIN" WM_NAME _NET_WM_NAME)
  echo "$names" | grep -qxF '_NET_WM_NAME(UTF8_STRING) = "Clockwell - héllo-€"' || fail "caption: $names"
  # WM_NAME as the older window managers read it (Xlib decodes it for xprop).
  echo "$names" | grep -qxF 'WM_NAME(COMPOUND_TEXT) = "Clockwell - héllo-€"' ||
    LANG=C.UTF-8 LC_ALL=C.UTF-8 xprop -id "$MAIN" WM_NAME | grep -qxF 'WM_NAME(COMPOUND_TEXT) = "Clockwell - héllo-€"' ||
    fail "WM_NAME is not the caption in compound text: $names"
  move_right "$MAIN"
  first=$(corner "$MAIN")
  start ob2
  [ "$(corner "$MAIN")" != "$first" ] || fail "openbox put the second instance on the first, at $first"
  shot openbox-two
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  PIDS=()
else
  echo "(no openbox: its part skipped)"
fi

# ---- twm --------------------------------------------------------------------
if gui_twm; then
  start twm1
  open_from_menu o s "Setup Clockwell"
  xprop -id "$FOUND" WM_TRANSIENT_FOR | grep -qi "window id # $(printf '0x%x' "$MAIN")\$" ||
    fail "under twm Setup is not transient for the main window"
  xdotool key Escape
  poll 30 gone "Setup Clockwell" || fail "Setup did not close on Esc under twm"
  move_right "$MAIN"
  shot twm
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  PIDS=()
else
  echo "(no twm: its part skipped)"
fi

# ---- no window manager: cascaded; the widths at 96 and 192 dpi ---------------
gui_own_x 1024x768 96
start nowm1
first=$(corner "$MAIN")
w96=$(geo "$MAIN" 'Width:')
start nowm2
[ "$(corner "$MAIN")" != "$first" ] || fail "with no window manager the second instance opened on the first, at $first"
shot no-wm-two
for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
PIDS=()

gui_own_x 2560x1600 192
start dpi192
w192=$(geo "$MAIN" 'Width:')
[ "$w192" -eq $((2 * w96)) ] || fail "at 192 dpi the window is $w192 px wide (at 96: $w96)"
shot dpi192
kill "${PIDS[@]}" 2>/dev/null
PIDS=()

gui_own_x 1600x1200 96
# (the server was started not to reset, which would drop the property
# when xprop disconnects)
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi: 144'
start xftdpi
wxft=$(geo "$MAIN" 'Width:')
# (the font's widths do not scale exactly: between 1.4 and 1.6 times)
[ "$wxft" -ge $((w96 * 14 / 10)) ] && [ "$wxft" -le $((w96 * 16 / 10)) ] ||
  fail "with Xft.dpi 144 the window is $wxft px wide (at 96: $w96)"
kill "${PIDS[@]}" 2>/dev/null
PIDS=()

# ---- the Help window on a small screen ----------------------------------------
gui_own_x 640x480 96
start small
open_from_menu h i "Clockwell Help"
hx=$(geo "$FOUND" 'Absolute upper-left X:') hy=$(geo "$FOUND" 'Absolute upper-left Y:')
hw=$(geo "$FOUND" 'Width:') hh=$(geo "$FOUND" 'Height:')
[ "$hx" -ge 0 ] && [ "$hy" -ge 0 ] && [ $((hx + hw)) -le 640 ] && [ $((hy + hh)) -le 480 ] ||
  fail "the Help window, ${hw}x${hh} at $hx,$hy, does not fit 640x480"
shot help-640

# ---- no fonts at all: the terminal serves, and says why ------------------------
mkdir -p "$GUI_WORK/nofonts"
printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n' "$GUI_WORK/nofonts" \
  >"$GUI_WORK/nofonts/fonts.conf"
FONTCONFIG_FILE=$GUI_WORK/nofonts/fonts.conf CLOCKWELL_PROFILE_DIR=$GUI_WORK/small CLOCKWELL_DISPLAY=fltk \
  CLOCKWELL_CLOCK=simulated timeout 20 "${GUI_DROP[@]}" "$BUILD/veskorn" >"$GUI_WORK/nofonts.out" 2>&1
code=$?
grep -qx 'veskorn: no fonts are installed (the font configuration finds none): no window' "$GUI_WORK/nofonts.out" ||
  fail "without fonts: $(cat "$GUI_WORK/nofonts.out")"
[ "$code" -eq 2 ] || fail "without fonts and without a host the exit code is $code (want 2)"
echo "PASS"
