#!/usr/bin/env bash
# A logout, `kill` or `systemctl stop` closes the window as Alt+F4 does:
# SIGTERM, SIGINT and SIGHUP save the host history and end the program with
# 0, also with the About box up.
set -u
BUILD=$1
SRC=$2
. "$SRC/tests/gui/lib.bash"
gui_require
gui_setup "$BUILD" signals
[ -x "$BUILD/veskorn" ] || fail "no program at $BUILD/veskorn"
# Without job control a background command starts with SIGINT ignored, and
# the program keeps a signal ignored by whoever started it (as nohup does).
set -m

for signal in TERM INT HUP; do
  for with_box in no yes; do
    rm -f "$GUI_WORK/profile/VESKORN.INI"
    printf '[Pellaro]\nHost1=kept.example\n' >"$GUI_WORK/profile/VESKORN.INI"
    gui_start "$BUILD/veskorn"
    poll 100 find_main_window || fail "SIG$signal: no window named Clockwell appeared"
    if [ $with_box = yes ]; then
      pointer_on $((WIN_X + 20)) $((WIN_Y + WIN_H - 10)) || fail "the pointer did not get onto the window"
      xdotool key alt+h
      poll 50 find_popup || fail "Alt+H opened no popup"
      xdotool key a
      poll 50 find_window "About Clockwell" || fail "Alt+H, A opened no About box"
    fi
    kill -s "$signal" "$GUI_PID"
    wait_exit 100 || fail "SIG$signal (box: $with_box) did not end the program"
    [ "$EXIT_CODE" -eq 0 ] || fail "SIG$signal (box: $with_box): exit code $EXIT_CODE (want 0)"
    grep -q '^Host1=kept.example' "$GUI_WORK/profile/VESKORN.INI" &&
      grep -q '^Host5=' "$GUI_WORK/profile/VESKORN.INI" ||
      fail "SIG$signal (box: $with_box): the host history was not saved: $(tr '\n' ' ' <"$GUI_WORK/profile/VESKORN.INI")"
    echo "SIG$signal (box: $with_box): closed, history saved, exit 0"
  done
done
echo "PASS"
