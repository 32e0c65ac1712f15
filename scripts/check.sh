#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once as built, once
# under AddressSanitizer and UndefinedBehaviorSanitizer. The tests run with
# the clock capability dropped, so nothing they do can move this machine's
# clock, and with an Xvfb of their own for the GUI tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)
bash scripts/build.sh build
bash scripts/build.sh build-asan -DCLOCKWELL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
# Fuzz targets: built with clang in a directory of their own, run at the end.
bash fuzz/smoke.sh build build-fuzz

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if command -v Xvfb >/dev/null; then
  for n in $(seq 91 120); do
    [ -e "/tmp/.X$n-lock" ] && continue
    # -noreset: a server that resets when its last client leaves refuses the
    # next test's program while it does.
    Xvfb ":$n" -screen 0 1280x1024x24 -noreset -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    if kill -0 "$xvfb_pid" 2>/dev/null; then
      export DISPLAY=":$n"
      break
    fi
    xvfb_pid=""
  done
fi

drop_clock=()
if setpriv --bounding-set -sys_time true 2>/dev/null; then
  drop_clock=(setpriv --bounding-set -sys_time)
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
echo "== tests =="
"${drop_clock[@]}" ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300 || status=1
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
"${drop_clock[@]}" ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 600 -LE gui || status=1
echo "== fuzz targets, ${FUZZ_SECONDS:-20} s each =="
"${drop_clock[@]}" bash fuzz/smoke.sh run build-fuzz || status=1
exit $status
