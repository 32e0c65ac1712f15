#!/usr/bin/env bash
# A FLTK module that is there but does not load (here: not a shared object)
# is a broken installation: the program says why on standard error and runs
# its query on the terminal all the same. Without a module beside it, or
# with one but no X server behind DISPLAY, it falls back to the terminal in
# silence (and, under the sanitizers, frees the fonts it began to load),
# unless CLOCKWELL_DISPLAY asked for FLTK by name: then it says so once.
# Without a module and without a host it names the package to install.
set -u
build=$1
source "$(dirname "$0")/lib.bash"
start_server main --port 0 --no-udp --value 3908988710

mkdir -p "$work/bin" "$work/profile"
cp "$build/veskorn" "$work/bin/"
printf '[Pellaro]\nUseTCP=1\n' >"$work/profile/VESKORN.INI"
display=:0
kind=
run() {
  env TZ=GMT0 DISPLAY=$display CLOCKWELL_DISPLAY=$kind CLOCKWELL_CLOCK=simulated CLOCKWELL_SIM_TIME=1700000000 \
    CLOCKWELL_SERVICES="$work/main.services" CLOCKWELL_PROFILE_DIR="$work/profile" \
    timeout 60 "${drop[@]}" "$work/bin/veskorn" 127.0.0.1 </dev/null >"$work/out" 2>"$work/err"
}

failures=0
# No module: the terminal, nothing said.
run
code=$?
if [ $code -ne 0 ] || [ -s "$work/err" ] || ! grep -q 'System time set to' "$work/out"; then
  echo "FAIL without a module: exit $code, errors: $(cat "$work/err")"
  failures=$((failures + 1))
fi
# No module and no host: the window cannot be had on any display, so the
# program names the package that brings the module, whether or not an X
# display is set.
for display in "" :0; do
  env -u DISPLAY ${display:+DISPLAY=$display} CLOCKWELL_CLOCK=simulated CLOCKWELL_PROFILE_DIR="$work/profile" \
    timeout 60 "${drop[@]}" "$work/bin/veskorn" </dev/null >"$work/out" 2>"$work/err"
  code=$?
  if [ $code -ne 2 ] || [ -s "$work/out" ] || [ "$(wc -l <"$work/err")" -ne 1 ] ||
    ! grep -q '^veskorn: the window needs the clockwell-x11 package.*veskorn HOST \[SECONDS\]' "$work/err"; then
    echo "FAIL without a module and a host (DISPLAY '$display'): exit $code, errors: $(cat "$work/err")"
    failures=$((failures + 1))
  fi
done
display=:0

# Asked for by name, its absence is worth one line.
kind=fltk run
code=$?
if [ $code -ne 0 ] || [ "$(grep -c '^veskorn: no FLTK display' "$work/err")" != 1 ] || ! grep -q 'System time set to' "$work/out"; then
  echo "FAIL without a module, asked for by name: exit $code, errors: $(cat "$work/err")"
  failures=$((failures + 1))
fi

# A module that is no shared object: the loader's reason, then the terminal.
module=$(cd "$build" && ls veskorn-fltk*.so 2>/dev/null | head -1)
[ -n "$module" ] || { echo "skipped: no FLTK module was built"; exit 77; }
echo 'not a module' >"$work/bin/$module"
run
code=$?
if [ $code -ne 0 ] || ! grep -q "^veskorn: .*$module" "$work/err" || ! grep -q 'System time set to' "$work/out"; then
  echo "FAIL with a broken module: exit $code, errors: $(cat "$work/err"), output: $(tail -n 2 "$work/out" | tr '\n' ' ')"
  failures=$((failures + 1))
fi

# The module, but no X server: a display number nothing listens on.
cp "$build/$module" "$work/bin/$module"
for n in $(seq 240 260); do [ -e "/tmp/.X11-unix/X$n" ] || { display=:$n; break; }; done
run
code=$?
if [ $code -ne 0 ] || [ -s "$work/err" ] || ! grep -q 'System time set to' "$work/out"; then
  echo "FAIL with no X server: exit $code, errors: $(cat "$work/err")"
  failures=$((failures + 1))
fi

[ $failures -eq 0 ] && echo "a broken FLTK module is reported, and the query runs on the terminal"
exit $failures
