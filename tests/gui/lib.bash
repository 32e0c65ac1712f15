# Shared by the GUI test scripts (sourced, not run): the check for an X
# display and the tools, the program under test in a profile directory of
# its own, polling with a bound, the program's windows, and screenshots.

GUI_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$GUI_LIB_DIR/../own_x.bash"

gui_require() {
  if [ -z "${DISPLAY:-}" ]; then
    echo "skipped: no X display (DISPLAY is not set)"
    exit 77
  fi
  local tool
  for tool in xdotool xwininfo xwd convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
  if ! xdotool getdisplaygeometry >/dev/null 2>&1; then
    echo "skipped: X display $DISPLAY does not answer"
    exit 77
  fi
  # The program runs without the capability to set the clock: dropped from
  # the bounding set, or never held.
  GUI_DROP=()
  if setpriv --bounding-set -sys_time true 2>/dev/null; then
    GUI_DROP=(setpriv --bounding-set -sys_time)
  elif (( 0x$(awk '/^CapEff:/ {print $2}' /proc/self/status) & (1 << 25) )); then
    echo "skipped: cannot drop the capability to set the clock"
    exit 77
  fi
}

# gui_setup BUILD_DIR NAME: a work directory removed at exit, the shots
# directory, and the end of the program if a check failed while it ran.
gui_setup() {
  GUI_BUILD=$1
  GUI_NAME=$2
  GUI_SHOTS=$GUI_BUILD/gui-shots
  mkdir -p "$GUI_SHOTS"
  GUI_WORK=$(mktemp -d /tmp/clockwell-gui-XXXXXX)
  mkdir -p "$GUI_WORK/profile"
  GUI_PID=
  trap gui_cleanup EXIT
}

gui_cleanup() {
  if [ -n "$GUI_PID" ] && kill -0 "$GUI_PID" 2>/dev/null; then
    # SIGTERM asks for a close, which a box of the close itself may hold
    # up; then it ends without.
    kill "$GUI_PID" 2>/dev/null
    poll 50 bash -c "! kill -0 $GUI_PID 2>/dev/null" || kill -KILL "$GUI_PID" 2>/dev/null
    wait "$GUI_PID" 2>/dev/null
  fi
  [ -n "${GUI_SERVER_PID:-}" ] && kill "$GUI_SERVER_PID" 2>/dev/null
  gui_stop_own_x
  rm -rf "$GUI_WORK"
}

fail() {
  echo "FAIL: $*"
  # What the screen showed then, for the one who reads the failure.
  [ -n "${GUI_SHOTS:-}" ] && xwd -root -silent 2>/dev/null | convert xwd:- "$GUI_SHOTS/$GUI_NAME-failure.png" 2>/dev/null &&
    echo "screenshot: $GUI_SHOTS/$GUI_NAME-failure.png"
  if [ -n "${GUI_WORK:-}" ]; then
    [ -s "$GUI_WORK/out" ] && { echo "--- program output"; cat "$GUI_WORK/out"; }
    [ -s "$GUI_WORK/err" ] && { echo "--- program errors"; cat "$GUI_WORK/err"; }
  fi
  exit 1
}

# gui_start EXECUTABLE [ARGS...]: runs it on the FLTK display in the
# background; its output goes to $GUI_WORK/out.
# The simulated clock, and no capability to set the real one: nothing a GUI
# test does may set this machine's clock.
gui_start() {
  CLOCKWELL_PROFILE_DIR=$GUI_WORK/profile CLOCKWELL_DISPLAY=fltk CLOCKWELL_CLOCK=simulated \
    LSAN_OPTIONS="suppressions=$GUI_LIB_DIR/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
    "${GUI_DROP[@]}" "$@" >"$GUI_WORK/out" 2>"$GUI_WORK/err" &
  GUI_PID=$!
}

# poll TRIES COMMAND...: runs the command every tenth of a second until it
# succeeds, at most TRIES times.
poll() {
  local tries=$1
  shift
  local i
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The program's main window: of the top-level windows named "Clockwell..."
# of class Clockwell (its boxes are named so too) the bottom-most, as it was
# mapped first. Sets WIN_ID, WIN_X, WIN_Y, WIN_W, WIN_H.
find_main_window() {
  local line
  line=$(xwininfo -root -children 2>/dev/null | grep -E '"Clockwell[^"]*": \("Clockwell" "Clockwell"\)' | tail -1)
  window_from_line "$line" || return 1
  WIN_ID=$FOUND_ID WIN_X=$FOUND_X WIN_Y=$FOUND_Y WIN_W=$FOUND_W WIN_H=$FOUND_H
}

# window_from_line LINE: the id and geometry of one line of
# `xwininfo -root -children`. Sets FOUND_ID, FOUND_X, FOUND_Y, FOUND_W, FOUND_H.
window_from_line() {
  [ -n "$1" ] || return 1
  FOUND_ID=$(echo "$1" | awk '{print $1}')
  local geo
  geo=$(echo "$1" | grep -oE '[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+' | head -1)
  FOUND_W=${geo%%x*}
  local rest=${geo#*x}
  FOUND_H=${rest%%+*}
  rest=${rest#*+}
  FOUND_X=${rest%%+*}
  FOUND_Y=${rest#*+}
  [ -n "$FOUND_W" ] && [ -n "$FOUND_H" ]
}

# Mapped windows without a name: the toolkit's popup menus and their
# titles. Prints "X Y W H" of each, one a line.
popup_windows() {
  local id
  for id in $(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ && /\(has no name\)/ {print $1}'); do
    local info
    info=$(xwininfo -id "$id" </dev/null 2>/dev/null) || continue
    echo "$info" | grep -q 'Map State: IsViewable' || continue
    local x y w h
    x=$(echo "$info" | awk '/Absolute upper-left X/ {print $NF}')
    y=$(echo "$info" | awk '/Absolute upper-left Y/ {print $NF}')
    w=$(echo "$info" | awk '/Width:/ {print $NF}')
    h=$(echo "$info" | awk '/Height:/ {print $NF}')
    [ "$w" -gt 1 ] && echo "$x $y $w $h"
  done
}

# A popup drops down below the menu bar: sets POPUP_X, POPUP_Y, POPUP_W, POPUP_H.
find_popup() {
  local line
  line=$(popup_windows | awk -v top=$((WIN_Y + 20)) '$2 >= top' | head -1)
  [ -n "$line" ] || return 1
  read -r POPUP_X POPUP_Y POPUP_W POPUP_H <<<"$line"
}

no_popup() { [ -z "$(popup_windows | awk -v top=$((WIN_Y + 20)) '$2 >= top')" ]; }

# shot NAME: the whole screen, saved as NAME.png in the shots directory.
shot() {
  xwd -root -silent | convert xwd:- "$GUI_SHOTS/$GUI_NAME-$1.png" || fail "screenshot $1"
  echo "screenshot: $GUI_SHOTS/$GUI_NAME-$1.png"
}

# pixel X Y: the colour at that point of the screen as #RRGGBB.
pixel() {
  xwd -root -silent | convert xwd:- -crop "1x1+$1+$2" -depth 8 txt:- | grep -oE '#[0-9A-Fa-f]{6}' | head -1
}

# wait_exit [TRIES]: waits (bounded) for the program to end by itself and
# sets EXIT_CODE to its exit code, or 124 when it did not end.
wait_exit() {
  EXIT_CODE=124
  poll "${1:-100}" bash -c "! kill -0 $GUI_PID 2>/dev/null" || return 1
  EXIT_CODE=0
  wait "$GUI_PID" || EXIT_CODE=$?
  GUI_PID=
}

# A window named "Clockwell" other than the main one: a message box. Sets
# BOX_ID, BOX_X, BOX_Y, BOX_W, BOX_H.
find_box() {
  local line
  line=$(xwininfo -root -children 2>/dev/null | grep -E '"Clockwell": \("Clockwell" "Clockwell"\)' |
    awk -v main="$WIN_ID" '$1 != main' | head -1)
  [ -n "$line" ] || return 1
  BOX_ID=$(echo "$line" | awk '{print $1}')
  local geo
  geo=$(echo "$line" | grep -oE '[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+' | head -1)
  BOX_W=${geo%%x*}
  local rest=${geo#*x}
  BOX_H=${rest%%+*}
  rest=${rest#*+}
  BOX_X=${rest%%+*}
  BOX_Y=${rest#*+}
}

no_box() { ! find_box; }

# output_has LINE: the program printed exactly this line.
output_has() { grep -qxF "$1" "$GUI_WORK/out"; }

# gui_server ARGS...: the project's RFC 868 server on free loopback ports
# (TCP and UDP), ended at exit. Its services file, for CLOCKWELL_SERVICES,
# is $GUI_WORK/services; its events go to $GUI_WORK/server.log.
gui_server() {
  [ -x "$GUI_BUILD/rfc868d" ] || fail "no server at $GUI_BUILD/rfc868d"
  "$GUI_BUILD/rfc868d" --port 0 --udp-port 0 --lifetime 120 --log --services-file "$GUI_WORK/services" "$@" \
    >"$GUI_WORK/server.log" 2>&1 &
  GUI_SERVER_PID=$!
  poll 100 test -s "$GUI_WORK/services" || fail "the server did not start"
}

# find_window NAME: the program's top-level window of exactly this name (a
# dialog, the help viewer). Sets FOUND_ID, FOUND_X, FOUND_Y, FOUND_W, FOUND_H.
find_window() {
  local line
  line=$(xwininfo -root -children 2>/dev/null | grep -F "\"$1\": (\"Clockwell\" \"Clockwell\")" | head -1)
  window_from_line "$line"
}

no_window() { ! find_window "$1"; }

# caption_is TEXT: the main window's caption is TEXT.
caption_is() { [ "$(xdotool getwindowname "$WIN_ID" 2>/dev/null)" = "$1" ]; }

# pointer_on X Y: the pointer there, on the window that the keyboard then
# follows (there is no window manager).
pointer_on() {
  xdotool mousemove "$1" "$2"
  poll 30 bash -c "xdotool getmouselocation --shell | grep -qx 'X=$1' && xdotool getmouselocation --shell | grep -qx 'Y=$2'"
}

# gui_own_x [GEOMETRY] [DPI]: an X server of the test's own (1024x768 at the
# server's default resolution unless given), so the shared display never
# gets a window manager; DISPLAY points at it from then on, and it ends at
# exit (or at the next gui_own_x).
gui_own_x() {
  local geometry=${1:-1024x768} dpi=()
  [ -n "${2:-}" ] && dpi=(-dpi "$2")
  gui_stop_own_x
  start_own_x "$GUI_WORK" "${geometry}x24" "${dpi[@]}" || fail "no X server of the test's own"
  GUI_OWN_X_PID=$OWN_X_PID
  export DISPLAY=$OWN_X_DISPLAY
  poll 50 xdotool getdisplaygeometry >/dev/null 2>&1 || fail "the test's own X server does not answer"
}

# Ends the test's own X server and the window managers on it.
gui_stop_own_x() {
  [ -n "${GUI_TWM_PID:-}" ] && kill "$GUI_TWM_PID" 2>/dev/null
  [ -n "${GUI_OPENBOX_PID:-}" ] && kill "$GUI_OPENBOX_PID" 2>/dev/null
  [ -n "${GUI_OWN_X_PID:-}" ] && kill "$GUI_OWN_X_PID" 2>/dev/null
  GUI_TWM_PID= GUI_OPENBOX_PID= GUI_OWN_X_PID=
}

# gui_twm: an X server of the test's own with twm managing its windows.
# Returns 1 when twm is not installed.
gui_twm() {
  command -v twm >/dev/null 2>&1 || return 1
  gui_own_x
  # twm's own fonts are not all on a bare X server: the one every server
  # has. A window that asks for no place twm would have a person place with
  # the pointer: here twm places it itself.
  printf 'TitleFont "fixed"\nResizeFont "fixed"\nMenuFont "fixed"\nIconFont "fixed"\nIconManagerFont "fixed"\nRandomPlacement\n' \
    >"$GUI_WORK/twmrc"
  LANG=C LC_ALL=C twm -f "$GUI_WORK/twmrc" >"$GUI_WORK/twm.log" 2>&1 &
  GUI_TWM_PID=$!
  poll 50 bash -c "xwininfo -root -tree | grep -q 'TWM Icon Manager'" || fail "twm did not start: $(cat "$GUI_WORK/twm.log")"
}

# gui_openbox [GEOMETRY] [DPI]: an X server of the test's own with openbox,
# with no key or mouse bindings of its own, so Alt+Space reaches the
# program. Returns 1 when openbox is not installed.
gui_openbox() {
  command -v openbox >/dev/null 2>&1 || return 1
  gui_own_x "$@"
  mkdir -p "$GUI_WORK/openbox"
  cat >"$GUI_WORK/openbox/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <keyboard></keyboard>
  <mouse></mouse>
</openbox_config>
XML
  HOME=$GUI_WORK/openbox XDG_CONFIG_HOME=$GUI_WORK/openbox XDG_CACHE_HOME=$GUI_WORK/openbox \
    openbox --config-file "$GUI_WORK/openbox/rc.xml" >"$GUI_WORK/openbox.log" 2>&1 &
  GUI_OPENBOX_PID=$!
  poll 100 bash -c "xprop -root _OB_CONFIG_FILE 2>/dev/null | grep -qF '$GUI_WORK/openbox/rc.xml'" ||
    fail "openbox did not start: $(tail -n 2 "$GUI_WORK/openbox.log")"
}

# find_managed NAME_REGEX: the program's window of that name wherever a
# window manager put it. Sets WIN_ID, WIN_X, WIN_Y, WIN_W, WIN_H.
find_managed() {
  local id info
  id=$(xdotool search --name "$1" 2>/dev/null | head -1)
  [ -n "$id" ] || return 1
  info=$(xwininfo -id "$id" 2>/dev/null) || return 1
  WIN_ID=$id
  WIN_X=$(echo "$info" | awk '/Absolute upper-left X/ {print $NF}')
  WIN_Y=$(echo "$info" | awk '/Absolute upper-left Y/ {print $NF}')
  WIN_W=$(echo "$info" | awk '/Width:/ {print $NF}')
  WIN_H=$(echo "$info" | awk '/Height:/ {print $NF}')
}
