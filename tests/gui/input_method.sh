#!/usr/bin/env bash
# The input method waits until a window takes the keyboard: the main window
# comes up without it (Xlib has read no compose table), the first keys it
# gets open it, and typed text still reaches a text box (the host box of
# Host > Setup..., saved by Enter).
set -u
BUILD=$1
SRC=$2
. "$SRC/tests/gui/lib.bash"
gui_require
command -v strace >/dev/null 2>&1 || { echo "skipped: strace is not installed"; exit 77; }
gui_setup "$BUILD" input_method
[ -x "$BUILD/veskorn" ] || fail "no program at $BUILD/veskorn"

INI=$GUI_WORK/profile/VESKORN.INI
printf '[Pellaro]\nUseTCP=1\nTimeServer=old.test\n' >"$INI"
TRACE=$GUI_WORK/opens
# The pointer away from where the window opens: with no window manager the
# window under it takes the keyboard as soon as it is mapped.
xdotool mousemove "$(( $(xdotool getdisplaygeometry | cut -d' ' -f1) - 1 ))" "$(( $(xdotool getdisplaygeometry | cut -d' ' -f2) - 1 ))"
gui_start strace -f -qq -e trace=openat -o "$TRACE" "$BUILD/veskorn"
# The program itself, below strace, is what ends, at the end or on a
# failure: strace then ends with it.
end_program() {
  [ -n "$GUI_PID" ] || return 0
  local child
  child=$(ps -o pid= --ppid "$GUI_PID" | head -1 | tr -d ' ')
  [ -n "$child" ] && kill "$child" 2>/dev/null
  wait "$GUI_PID" 2>/dev/null
  GUI_PID=
}
trap 'end_program; gui_cleanup' EXIT
# The local input method reads the compose tables; a key looked up without
# one reads only the locale's own files.
im_opened() { grep -q '/X11/locale/.*[Cc]ompose' "$TRACE"; }

poll 100 find_main_window || fail "no window named Clockwell appeared"
# The toolkit would have opened it with the display, before any window.
im_opened && fail "the input method opened before the window: $(grep '/X11/locale/.*[Cc]ompose' "$TRACE" | head -2)"

pointer_on $((WIN_X + WIN_W / 3)) $((WIN_Y + WIN_H / 2)) || fail "the pointer did not get onto the window"
xdotool key alt+o
poll 50 find_popup || fail "Alt+O opened no popup"
poll 50 im_opened || fail "the window took keys and the input method did not open"
xdotool key s
poll 50 find_window "Setup Clockwell" || fail "Alt+O, S opened no Setup dialog"

pointer_on $((FOUND_X + FOUND_W / 2)) $((FOUND_Y + 10)) || fail "the pointer did not get onto the dialog"
for _ in $(seq 8); do xdotool key BackSpace; done
xdotool type 'typed.test'
xdotool key Return
poll 50 no_window "Setup Clockwell" || fail "Enter did not close the dialog"
grep -qxF "TimeServer=typed.test" "$INI" || fail "the typed host did not reach the settings file: $(tr '\n' ' ' <"$INI")"
end_program
echo "input method: opened with the first keys, not before; typing works"
