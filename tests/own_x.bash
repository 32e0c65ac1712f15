# start_own_x DIR [SCREEN [XVFB-OPTION...]]: an X server of the caller's
# own. The server picks a free display number itself and writes it once it
# accepts connections, so two tests starting at once never share one. (Choosing a number by its lock
# file races: the loser of two starts finds the winner's socket, takes that
# server for its own, and loses its windows when the winner ends.)
# It never resets (a reset, when its last client leaves, drops the root's
# properties and refuses a client connecting meanwhile).
# Sets OWN_X_DISPLAY (":N") and OWN_X_PID; returns 1 when none starts.
start_own_x() {
  local dir=$1 screen=${2:-1024x768x24} i n=""
  shift 2 2>/dev/null || shift $#
  rm -f "$dir/own-x.display"
  Xvfb -displayfd 3 -screen 0 "$screen" "$@" -noreset -nolisten tcp 3>"$dir/own-x.display" >/dev/null 2>&1 &
  OWN_X_PID=$!
  OWN_X_DISPLAY=""
  for ((i = 0; i < 100; i++)); do
    n=$(head -n 1 "$dir/own-x.display" 2>/dev/null)
    [ -n "$n" ] && break
    kill -0 "$OWN_X_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$n" ] || ! kill -0 "$OWN_X_PID" 2>/dev/null; then
    kill "$OWN_X_PID" 2>/dev/null
    OWN_X_PID=""
    return 1
  fi
  OWN_X_DISPLAY=":$n"
}
