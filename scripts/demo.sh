#!/usr/bin/env bash
# The main job: installs what is missing, builds, starts the project's own
# RFC 868 server on loopback and runs the program against it: its window
# where there is an X display, otherwise one command-line query on the
# terminal. Clock setting runs on the simulated clock, never this machine's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build

work=$(mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export CLOCKWELL_PROFILE_DIR="$work/profile"
export CLOCKWELL_CLOCK=simulated
echo "Clock setting uses the simulated clock: this machine's clock is never changed."

if [ -x build/rfc868d ]; then
  build/rfc868d --port 0 --udp-port 0 --lifetime 600 --port-file "$work/ports" >/dev/null 2>&1 &
  server_pid=$!
  for _ in $(seq 1 50); do grep -q "^udp" "$work/ports" 2>/dev/null && break; sleep 0.1; done
  tcp_port=$(awk '$1 == "tcp" {print $2}' "$work/ports")
  udp_port=$(awk '$1 == "udp" {print $2}' "$work/ports")
  printf 'time %s/tcp\ntime %s/udp\n' "$tcp_port" "$udp_port" >"$work/services"
  export CLOCKWELL_SERVICES="$work/services"
  echo "RFC 868 server on 127.0.0.1, TCP port $tcp_port, UDP port $udp_port."
fi

# Even a mistake here could not move this machine's clock.
drop=()
setpriv --bounding-set -sys_time true 2>/dev/null && drop=(setpriv --bounding-set -sys_time)

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  mkdir -p "$CLOCKWELL_PROFILE_DIR"
  printf '[Pellaro]\nTimeServer=127.0.0.1\n' >"$CLOCKWELL_PROFILE_DIR/VESKORN.INI"
  echo "Starting the window; choose Host > Open to query 127.0.0.1."
  "${drop[@]}" build/veskorn
else
  echo "No X display: one query in command-line mode on the terminal."
  CLOCKWELL_DISPLAY=terminal "${drop[@]}" build/veskorn 127.0.0.1
fi
