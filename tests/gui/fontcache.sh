#!/usr/bin/env bash
# The window's font cache: the first start writes it (private, in the
# user's cache directory) with the font the toolkit's face matched; a start
# with nothing changed paints from it and leaves it as it was; a changed
# font configuration is noticed at the next start, whose window then shows
# the font the new configuration matches, and the cache says so.
set -u
BUILD=$1
SRC=$2
. "$SRC/tests/gui/lib.bash"
gui_require
gui_setup "$BUILD" fontcache
[ -x "$BUILD/veskorn" ] || fail "no program at $BUILD/veskorn"
command -v fc-match >/dev/null || { echo "skipped: fc-match is not installed"; exit 77; }
# A client that stays connected from start to end: when the last one goes,
# the X server resets, and a program started in that moment cannot connect.
xprop -root -spy >/dev/null 2>&1 &
holder=$!
trap 'kill $holder 2>/dev/null; gui_cleanup' EXIT

# A font configuration of our own: the system's, and in the second version
# one rule more that makes every face DejaVu Serif. A directory of its own:
# the directories the configuration was read from count in the cache too.
mkdir -p "$GUI_WORK/fontconfig"
conf=$GUI_WORK/fontconfig/fonts.conf
write_conf() {
  {
    echo '<?xml version="1.0"?>'
    echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
    echo '<fontconfig>'
    echo '  <include ignore_missing="no">/etc/fonts/fonts.conf</include>'
    [ "$1" = serif ] && echo '  <match target="pattern"><edit name="family" mode="assign_replace" binding="strong"><string>DejaVu Serif</string></edit></match>'
    echo '</fontconfig>'
  } >"$conf.new" && mv "$conf.new" "$conf"
}
write_conf plain
export FONTCONFIG_FILE=$conf XDG_CACHE_HOME=$GUI_WORK/cache
sans=$(fc-match -f '%{file}' 'sans:pixelsize=12')
write_conf serif
serif=$(fc-match -f '%{file}' 'sans:pixelsize=12')
write_conf plain
[ -n "$sans" ] && [ "$sans" != "$serif" ] || { echo "skipped: the rule changes no match ($sans)"; exit 77; }
cache=$XDG_CACHE_HOME/clockwell/fonts

# run: starts the program, waits for its menu bar's text, notes the font
# files it mapped, and ends it the way a person does.
run() {
  gui_start "$BUILD/veskorn"
  poll 100 find_main_window || fail "no window named Clockwell appeared"
  # The menu bar's text in black on its white.
  poll 50 bash -c "xwd -root -silent | convert xwd:- -crop '60x14+$((WIN_X + 2))+$((WIN_Y + 3))' -depth 8 txt:- | grep -q '#000000'" ||
    fail "the menu bar shows no text"
  poll 50 test -s "$cache" || fail "no font cache written at $cache"
  mapped=$(grep -oE '/[^ ]+\.(ttf|otf|pfb|t1)$' "/proc/$GUI_PID/maps" | sort -u | tr '\n' ' ')
  pointer_on $((WIN_X + WIN_W / 2)) $((WIN_Y + WIN_H / 2)) || fail "the pointer did not get onto the window"
  xdotool key alt+F4
  wait_exit || fail "Alt+F4 did not end the program"
  [ "$EXIT_CODE" = 0 ] || fail "exit code $EXIT_CODE"
}
matched() { grep -q "^match	.*:file=${1//\//\\/}:" "$cache"; }

run
matched "$sans" || fail "the cache does not hold $sans: $(grep '^match' "$cache" | cut -c1-200)"
case " $mapped" in *" $sans "*) ;; *) fail "the window mapped $mapped, not $sans" ;; esac
[ "$(stat -c %a "$cache")" = 600 ] && [ "$(stat -c %a "$(dirname "$cache")")" = 700 ] || fail "the cache is not private"
before=$(stat -c '%i %Y %s' "$cache")

sleep 1.1  # a changed file's time differs even on a coarse clock
run
[ "$(stat -c '%i %Y %s' "$cache")" = "$before" ] || fail "a start with nothing changed rewrote the cache"
case " $mapped" in *" $sans "*) ;; *) fail "the second window mapped $mapped, not $sans" ;; esac

write_conf serif
run
case " $mapped" in *" $serif "*) ;; *) fail "after the change the window mapped $mapped, not $serif" ;; esac
matched "$serif" || fail "the cache was not brought up to date: $(grep '^match' "$cache" | cut -c1-200)"
echo "ok: $sans, then $serif after the change"
