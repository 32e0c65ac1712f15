#!/usr/bin/env bash
# Command-line mode on an X display, against the project's own RFC 868
# server on loopback: the one query runs and the program ends by itself with
# exit code 0, leaving no window. Against a server that refuses, the window
# has started minimized (iconic), the error box comes up over it, Enter
# answers it and the program ends all the same. The clock is the simulated
# one.
set -u
BUILD=$1
SRC=$2
. "$SRC/tests/gui/lib.bash"
gui_require
command -v xprop >/dev/null 2>&1 || { echo "skipped: xprop is not installed"; exit 77; }
gui_setup "$BUILD" cmdline
[ -x "$BUILD/veskorn" ] && [ -x "$BUILD/rfc868d" ] || fail "no program or no server in $BUILD"

SERVERS=()
stop_servers() {
  local p
  for p in "${SERVERS[@]}"; do kill "$p" 2>/dev/null; done
  gui_cleanup
}
trap stop_servers EXIT

# server NAME ARGS...: a TCP server on a free port; its services file is
# $GUI_WORK/NAME.services.
server() {
  local name=$1
  shift
  "$BUILD/rfc868d" --port 0 --no-udp --lifetime 60 --port-file "$GUI_WORK/$name.ports" "$@" >/dev/null 2>&1 &
  SERVERS+=($!)
  poll 100 grep -qs '^tcp' "$GUI_WORK/$name.ports" || fail "the $name server did not start"
  printf 'time %s/tcp\n' "$(awk '$1 == "tcp" {print $2}' "$GUI_WORK/$name.ports")" >"$GUI_WORK/$name.services"
}

# run NAME: the program in command-line mode against that server.
run() {
  printf '[Pellaro]\nUseTCP=1\n' >"$GUI_WORK/profile/VESKORN.INI"
  TZ=GMT0 CLOCKWELL_SIM_TIME=1700000000 CLOCKWELL_SERVICES="$GUI_WORK/$1.services" gui_start "$BUILD/veskorn" 127.0.0.1
}

iconic() { xprop -id "$WIN_ID" WM_HINTS 2>/dev/null | grep -q 'Initial state is Iconic State'; }
no_box_or_window() { ! xwininfo -root -children 2>/dev/null | grep -q '("Clockwell" "Clockwell")'; }

server answering --value 3908988710
run answering
wait_exit 150 || fail "the query did not end the program"
[ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after a query"
poll 50 no_box_or_window || fail "a window outlived the program"

server refusing --mode refuse
run refusing
poll 100 find_main_window || fail "no window named Clockwell appeared"
iconic || fail "the window did not start minimized"
poll 100 find_box || fail "no error box after a refused connection"
shot error-box
# Every box of the failure answered with Enter (there may be more than one),
# within a bound.
for _ in 1 2 3 4; do
  kill -0 "$GUI_PID" 2>/dev/null || break
  if find_box; then
    xdotool mousemove $((BOX_X + BOX_W / 2)) $((BOX_Y + 8))
    xdotool key Return
    poll 50 bash -c "! xwininfo -root -children | grep -q '^ *$BOX_ID '" || fail "Enter did not close the box"
  fi
  poll 30 bash -c "! kill -0 $GUI_PID 2>/dev/null || xwininfo -root -children | grep -E '\"Clockwell\": \\(\"Clockwell\" \"Clockwell\"\\)' | grep -vq '^ *$WIN_ID '"
done
wait_exit 100 || fail "the program did not end after its error box"
[ "$EXIT_CODE" -eq 1 ] || fail "exit code $EXIT_CODE after a failed query (want 1)"
echo "PASS"
