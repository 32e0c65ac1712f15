# Shared by the end-to-end scripts: a work directory, the project's RFC 868
# server on loopback, and the clock capability dropped for every program run.
# Sourced with the build directory in $build.

[ -x "$build/rfc868d" ] || { echo "no rfc868d"; exit 77; }
work=$(mktemp -d)
server_pids=()
cleanup() {
  local pid
  for pid in "${server_pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# Even a mistake in a test could not move this machine's clock.
drop=()
setpriv --bounding-set -sys_time true 2>/dev/null && drop=(setpriv --bounding-set -sys_time)

# start_server NAME [rfc868d options...]: starts a server, waits for its
# ports, and writes $work/NAME.services naming them for the "time" service.
start_server() {
  local name=$1
  shift
  "$build/rfc868d" "$@" --lifetime 120 --port-file "$work/$name.ports" >/dev/null 2>&1 &
  server_pids+=($!)
  local want=2
  case " $* " in *" --no-tcp "* | *" --no-udp "*) want=1 ;; esac
  for _ in $(seq 1 100); do
    [ "$(wc -l 2>/dev/null <"$work/$name.ports" || echo 0)" -ge "$want" ] && break
    sleep 0.05
  done
  awk '{print "time " $2 "/" $1}' "$work/$name.ports" >"$work/$name.services"
  [ -s "$work/$name.services" ] || { echo "server $name did not start"; exit 1; }
}

# run_scripted: the built program on the headless display, acting out
# $work/script against the main server with the profile in $work/profile;
# the transcript goes to $work/transcript. Returns the program's status.
run_scripted() {
  env -u DISPLAY TZ=GMT0 CLOCKWELL_DISPLAY=headless CLOCKWELL_CLOCK=simulated CLOCKWELL_SIM_TIME=1700000000 \
    CLOCKWELL_SERVICES="$work/main.services" CLOCKWELL_PROFILE_DIR="$work/profile" \
    CLOCKWELL_SCRIPT="$work/script" CLOCKWELL_TRANSCRIPT="$work/transcript" \
    timeout 60 "${drop[@]}" "$build/veskorn" </dev/null
}
