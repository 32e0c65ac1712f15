#!/usr/bin/env bash
# The installation and the Debian package as a user gets them. `cmake
# --install` into a scratch DESTDIR lays out exactly the expected files; the
# installed command, its tree moved away from where it was installed, runs a
# query against the project's server, finds its help file and loads its
# display module from its own directory; the desktop entry, the AppStream
# data, the icons, the manual page and the example units hold up under their
# validators; cpack makes clockwell_<version>_<arch>.deb with computed
# dependencies, lintian finds no errors in it, and its own tree runs a query.
# (The Debian source package's two packages: debian_package.sh.)
set -u
build=$1
source=$2
source "$(dirname "$0")/lib.bash"

failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

for tool in desktop-file-validate appstreamcli lintian man cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog convert identify; do
  command -v "$tool" >/dev/null || { echo "FAIL $tool is missing: scripts/deps.sh installs it"; exit 1; }
done

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake" | head -n 1)
[ -n "$version" ] || { echo "FAIL no package version in $build/CPackConfig.cmake"; exit 1; }
appstream_id=$(sed -n 's/^CLOCKWELL_APPSTREAM_ID:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$appstream_id" ] || { echo "FAIL no CLOCKWELL_APPSTREAM_ID in $build/CMakeCache.txt"; exit 1; }

# ---- the install tree ---------------------------------------------------------
if ! DESTDIR="$work/staged" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
  echo "FAIL cmake --install:"
  tail -n 20 "$work/install.log"
  exit 1
fi
# Installed once, then moved: nothing may depend on where it was put.
mv "$work/staged" "$work/root"
root=$work/root

# Every file, and nothing else: type, mode and, for a link, its target.
expected="l usr/bin/veskorn -> ../libexec/clockwell/veskorn
f 755 usr/libexec/clockwell/veskorn
f 644 usr/libexec/clockwell/veskorn-fltk.so
f 644 usr/libexec/clockwell/VESKORN.HLP
f 644 usr/share/applications/clockwell.desktop
f 644 usr/share/icons/hicolor/32x32/apps/clockwell.png
f 644 usr/share/icons/hicolor/48x48/apps/clockwell.png
f 644 usr/share/icons/hicolor/64x64/apps/clockwell.png
f 644 usr/share/icons/hicolor/128x128/apps/clockwell.png
f 644 usr/share/metainfo/$appstream_id.metainfo.xml
f 644 usr/share/man/man1/veskorn.1.gz
f 644 usr/share/doc/clockwell/README.md
f 644 usr/share/doc/clockwell/copyright
f 644 usr/share/doc/clockwell/changelog.gz
f 644 usr/share/doc/clockwell/examples/clockwell-cron
f 644 usr/share/doc/clockwell/examples/clockwell.service
f 644 usr/share/doc/clockwell/examples/clockwell.timer"
for doc in "$source"/docs/*.md; do
  expected+=$'\n'"f 644 usr/share/doc/clockwell/docs/$(basename "$doc")"
done
listing() {  # root: one line per file or link, sorted
  (cd "$1" && find . ! -type d -printf '%y %m %P -> %l\n') |
    awk '$1 == "l" {print "l " $3 " -> " $5; next} {print $1 " " $2 " " $3}' | sort
}
if [ "$(listing "$root")" != "$(sort <<<"$expected")" ]; then
  fail "the install tree (expected, then installed):"
  diff <(sort <<<"$expected") <(listing "$root")
fi
cmp -s "$root/usr/libexec/clockwell/VESKORN.HLP" "$source/help/VESKORN.HLP" || fail "the installed help file differs"
cmp -s "$root/usr/share/doc/clockwell/README.md" "$source/README.md" || fail "the installed README differs"
[ -z "$(find "$root" -type d ! -perm 755)" ] || fail "directories not 0755: $(find "$root" -type d ! -perm 755)"

# ---- the installed program ---------------------------------------------------------
start_server main --port 0 --udp-port 0 --value 3908988710
run() {  # display program args...: one run with a fresh profile, output in $work/out
  local display=$1
  shift
  rm -rf "$work/profile"
  mkdir -p "$work/profile"
  printf '[Pellaro]\nTimeServer=127.0.0.1\n' >"$work/profile/VESKORN.INI"
  (cd "$work" && env -u DISPLAY TZ=GMT0 CLOCKWELL_DISPLAY="$display" CLOCKWELL_CLOCK=simulated \
    CLOCKWELL_SIM_TIME=1700000000 CLOCKWELL_SERVICES="$work/main.services" CLOCKWELL_PROFILE_DIR="$work/profile" \
    timeout 60 "${drop[@]}" "$@" </dev/null >"$work/out" 2>&1)
}
query_ok() {  # program: a command-line query on the terminal
  run terminal "$1" 127.0.0.1 -30
  local code=$?
  local want="Clockwell
Clockwell - Resolving 127.0.0.1...
Clockwell - Trying 127.0.0.1...
Clockwell - [127.0.0.1]
Clockwell - System time set to Tue Nov 14 22:11:20 2023 GMT
Clockwell - The difference is 0 seconds
Clockwell - 127.0.0.1"
  [ $code -eq 0 ] && [ "$(cat "$work/out")" = "$want" ] && return 0
  echo "exit $code"
  diff <(echo "$want") "$work/out"
  return 1
}
query_ok "$root/usr/bin/veskorn" || fail "the installed command's query"

# Help > Index, through a further link as an alternatives system would make:
# the help path is the real executable's directory.
ln -s "$root/usr/bin/veskorn" "$work/veskorn-alternative"
printf 'menu 4\nclose\n' >"$work/help-script"
CLOCKWELL_SCRIPT="$work/help-script" CLOCKWELL_TRANSCRIPT="$work/help-transcript" \
  run headless "$work/veskorn-alternative"
help_line="help: $root/usr/libexec/clockwell/VESKORN.HLP command 3"
grep -qxF "$help_line" "$work/help-transcript" 2>/dev/null ||
  fail "Help > Index did not open $root/usr/libexec/clockwell/VESKORN.HLP: $(grep '^help:' "$work/help-transcript" 2>/dev/null)"

# The window on an X server of this test's own: the display module is
# mapped from the tree's own directory.
source "$(dirname "$0")/../own_x.bash"
xpid=""
start_own_x "$work" && xpid=$OWN_X_PID && server_pids+=("$xpid")
window_ok() {  # tree: its usr/bin/veskorn opens the window with its own module
  [ -n "$xpid" ] || { echo "no X server could be started for the window"; return 1; }
  rm -rf "$work/xprofile"
  mkdir -p "$work/xprofile"
  DISPLAY="$OWN_X_DISPLAY" CLOCKWELL_DISPLAY=fltk CLOCKWELL_CLOCK=simulated CLOCKWELL_PROFILE_DIR="$work/xprofile" \
    "${drop[@]}" "$1/usr/bin/veskorn" </dev/null >"$work/x.out" 2>&1 &
  local vpid=$! window=0 module
  for _ in $(seq 1 100); do
    window=$(DISPLAY="$OWN_X_DISPLAY" xwininfo -root -tree 2>/dev/null | grep -c '"Clockwell"')
    [ "$window" -gt 0 ] && break
    sleep 0.1
  done
  module=$(grep -c "$1/usr/libexec/clockwell/veskorn-fltk.so" "/proc/$vpid/maps" 2>/dev/null)
  kill "$vpid" 2>/dev/null
  wait "$vpid" 2>/dev/null
  [ "$window" -gt 0 ] || { echo "no window: $(head -c 300 "$work/x.out")"; return 1; }
  [ "${module:-0}" -gt 0 ] || { echo "the display module was not loaded from $1/usr/libexec/clockwell"; return 1; }
}
window_ok "$root" || fail "the installed program's window"

# ---- desktop entry, AppStream data, icons ------------------------------------------------
desktop=$root/usr/share/applications/clockwell.desktop
if ! out=$(desktop-file-validate "$desktop" 2>&1) || grep -q ': error:' <<<"$out"; then
  fail "desktop-file-validate: $out"
fi
for want in 'Name=Clockwell' 'Exec=veskorn' 'Icon=clockwell' 'Categories=Network;'; do
  grep -qxF "$want" "$desktop" || fail "the desktop entry has no line $want"
done
grep -q '^Comment=.' "$desktop" || fail "the desktop entry has no Comment"
out=$(appstreamcli validate --no-net "$root/usr/share/metainfo/$appstream_id.metainfo.xml" 2>&1) || fail "appstreamcli validate: $out"
out=$(appstreamcli validate-tree --no-net "$root" 2>&1) || fail "appstreamcli validate-tree: $out"
grep -q '<launchable type="desktop-id">clockwell.desktop</launchable>' "$root/usr/share/metainfo/$appstream_id.metainfo.xml" ||
  fail "the AppStream data does not launch clockwell.desktop"
# Its releases are the changelog's upstream versions, newest first, each
# dated by its first (oldest) entry.
want_releases=$(dpkg-parsechangelog -l "$source/debian/changelog" --all --format rfc822 |
  awk '/^Version: / {v = $2; sub(/^[0-9]+:/, "", v); sub(/-[^-]*$/, "", v)} /^Date: / {sub(/^Date: /, ""); print v "|" $0}' |
  while IFS='|' read -r v d; do echo "$v $(date -u -d "$d" +%F)"; done |
  awk '{if (!($1 in seen)) order[n++] = $1; seen[$1] = $2} END {for (i = 0; i < n; i++) print order[i] " " seen[order[i]]}')
got_releases=$(sed -n 's|.*<release version="\([^"]*\)" date="\([^"]*\)".*|\1 \2|p' "$root/usr/share/metainfo/$appstream_id.metainfo.xml")
[ -n "$want_releases" ] && [ "$got_releases" = "$want_releases" ] ||
  fail "the AppStream releases are '$got_releases', not the changelog's '$want_releases'"

# The icons are the program's 32x32 icon resource: a transparent corner,
# the red centre of the clock face, the yellow rim, and the larger ones the
# same pixels enlarged (each pixel the nearest of the 32x32 one: at 48x48
# every other one doubled), stored compressed.
pixel() {  # file x y: the pixel as r,g,b,a in 0..255
  local p="p{$2,$3}" c format=""
  for c in r g b a; do format+="%[fx:int(255*$p.$c+0.5)],"; done
  convert "$1" -format "${format%,}" info:- 2>/dev/null
}
pixels() {  # file: one line per pixel, "x,y r,g,b,a" (alpha 0 as 0,0,0,0)
  convert "$1" -depth 8 txt:- 2>/dev/null | awk -F'[ :()]+' 'NR > 1 {split($2, c, ","); if (c[4] == 0) c[1] = c[2] = c[3] = 0; print $1 " " c[1] "," c[2] "," c[3] "," c[4]}'
}
icons=$root/usr/share/icons/hicolor
pixels "$icons/32x32/apps/clockwell.png" >"$work/icon32.txt" 2>/dev/null
for size in 32 48 64 128; do
  f=$icons/${size}x$size/apps/clockwell.png
  got=$(identify -format '%m %wx%h' "$f" 2>/dev/null)
  [ "$got" = "PNG ${size}x$size" ] || { fail "$f is '$got', not a ${size}x$size PNG"; continue; }
  # Stored, the palette indices alone take size * (size + 1) bytes.
  [ "$(stat -c %s "$f")" -lt $((size * (size + 1) / 2)) ] || fail "$f is not compressed ($(stat -c %s "$f") bytes)"
  while read -r x y rgba what; do
    got=$(pixel "$f" $(((x * size + 31) / 32)) $(((y * size + 31) / 32)))
    [ "${got#*,*,*,}" = 0 ] && [ "${rgba#*,*,*,}" = 0 ] && continue  # transparent: colour does not count
    [ "$got" = "$rgba" ] || fail "$f: pixel $x,$y ($what) is $got, not $rgba"
  done <<'PIXELS'
0 0 0,0,0,0 the transparent corner
15 15 255,0,0,255 the red centre
16 12 255,255,255,255 the white face
16 16 0,0,0,255 the hour hand
15 2 255,255,0,255 the yellow rim
11 1 0,0,0,255 the black outline
PIXELS
  if [ "$size" -gt 32 ]; then
    # Every pixel against the one of the 32x32 icon it enlarges.
    differ=$(pixels "$f" | awk -v size="$size" 'NR == FNR {small[$1] = $2; next}
      {split($1, p, ","); key = int(p[1] * 32 / size) "," int(p[2] * 32 / size); if (small[key] != $2) n++}
      END {print n + 0}' "$work/icon32.txt" -)
    [ "$differ" = 0 ] || fail "$f is not the 32x32 icon enlarged ($differ pixels differ)"
  fi
done

# ---- the manual page ---------------------------------------------------------------------------
man_page=$root/usr/share/man/man1/veskorn.1.gz
warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$man_page" 2>&1 >"$work/man.txt")
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS 'SETTING THE CLOCK' FILES ENVIRONMENT 'EXIT STATUS' EXAMPLES; do
  grep -qx "$heading" "$work/man.txt" || fail "the manual page has no section $heading"
done
# SYNOPSIS and OPTIONS say what the README's "Using it" and --help say.
synopsis=$(sed -n 's/^Usage: `\(.*\)`$/\1/p' "$source/README.md")
[ -n "$synopsis" ] || fail "the README has no usage line"
grep -qxF "       $synopsis" "$work/man.txt" || fail "the manual page's synopsis is not $synopsis"
"$root/usr/bin/veskorn" --help >"$work/help.txt" 2>&1 || fail "veskorn --help ended with $?"
grep -qxF "Usage: $synopsis" "$work/help.txt" || fail "--help does not start with the usage line: $(head -n 1 "$work/help.txt")"
sed -n '/^OPTIONS$/,/^SETTING THE CLOCK$/p' "$work/man.txt" >"$work/man-options.txt"
for option in $(sed -n '/^## Using it/,/^## /p' "$source/README.md" | grep '^| `-' | cut -d'|' -f2 | grep -oE '`-[^` ]+' | tr -d '`'); do
  grep -qE -- "(^| )$option([ ,]|$)" "$work/man-options.txt" || fail "the manual page's OPTIONS do not name $option"
  grep -qE -- "(^| )$option([ ,]|$)" "$work/help.txt" || fail "--help does not name $option"
done
grep -q '/usr/libexec/clockwell/' "$work/man.txt" || fail "the manual page's FILES do not name /usr/libexec/clockwell"
# Every variable of the README's table, in ENVIRONMENT.
sed -n '/^ENVIRONMENT$/,/^EXIT STATUS$/p' "$work/man.txt" >"$work/man-env.txt"
readme_vars=$(sed -n '/^## Environment/,/^## /p' "$source/README.md" | grep '^| `' | cut -d'|' -f2 | grep -o '`[A-Z_]*`' | tr -d '`')
[ -n "$readme_vars" ] || fail "no environment variables found in the README's table"
for v in $readme_vars; do
  grep -qE "^ *$v( |\$)" "$work/man-env.txt" || fail "the manual page's ENVIRONMENT lacks $v"
done

# ---- the examples -----------------------------------------------------------------------------
examples=$root/usr/share/doc/clockwell/examples
# The README shows the same files, each as one of its code blocks.
mkdir -p "$work/blocks"
awk -v dir="$work/blocks" '/^```/ { if (inblock) { inblock = 0; close(f) } else { inblock = 1; n++; f = dir "/" n; printf "" >f }; next }
  inblock { print >f }' "$source/README.md"
for f in clockwell-cron clockwell.service clockwell.timer; do
  shown=0
  for block in "$work"/blocks/*; do cmp -s "$block" "$examples/$f" && shown=1; done
  [ $shown -eq 1 ] || fail "the README does not show $f as one of its code blocks"
done
if ! command -v systemd-analyze >/dev/null; then
  echo "note: no systemd-analyze here; the example units were not verified"
else
  mkdir -p "$work/units"
  for f in clockwell.service clockwell.timer; do
    sed "s|/usr/bin/veskorn|$root/usr/bin/veskorn|" "$examples/$f" >"$work/units/$f"
  done
  out=$(systemd-analyze verify "$work/units/clockwell.service" "$work/units/clockwell.timer" 2>&1) ||
    fail "systemd-analyze verify: $out"
  [ -z "$out" ] || fail "systemd-analyze verify: $out"
fi
# The cron line: five time fields, a user, then the installed command.
grep -v '^#' "$examples/clockwell-cron" | grep -qE '^([^ ]+ +){5}root +/usr/bin/veskorn [^ ]+$' ||
  fail "clockwell-cron holds no cron.d line running /usr/bin/veskorn"

# ---- the package ----------------------------------------------------------------------------
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1; then
  fail "cpack -G DEB:"
  tail -n 20 "$work/cpack.log"
else
  deb=$work/pkg/clockwell_${version}_$(dpkg --print-architecture).deb
  if [ ! -f "$deb" ]; then
    fail "no $(basename "$deb"); cpack made: $(ls "$work/pkg")"
  else
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = clockwell ] || fail "Package: $(field Package)"
    [ "$(field Section)" = net ] || fail "Section: $(field Section)"
    grep -qE '^[^<]+ <[^@ ]+@[^> ]+>$' <<<"$(field Maintainer)" || fail "Maintainer: $(field Maintainer)"
    # The toolkit is linked into the display module, so its own libraries show.
    for dep in libc6 libx11-6 libxft2 libfontconfig1; do
      grep -qE "(^|, )$dep( |,|$)" <<<"$(field Depends)" || fail "Depends lacks $dep: $(field Depends)"
    done
    [ "$(field Description | wc -l)" -gt 2 ] || fail "the package has no long description"
    # The package holds the same tree as the install.
    dpkg-deb -x "$deb" "$work/deb" || fail "dpkg-deb -x"
    if [ "$(listing "$work/deb")" != "$(listing "$root")" ]; then
      fail "the package's tree differs from the install (install, then package):"
      diff <(listing "$root") <(listing "$work/deb")
    fi
    query_ok "$work/deb/usr/bin/veskorn" || fail "the packaged command's query"
    window_ok "$work/deb" || fail "the packaged program's window"
    lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1
    code=$?
    if [ $code -ne 0 ] || grep -q '^E:' "$work/lintian.log"; then
      fail "lintian (exit $code):"
      grep -v '^running with root' "$work/lintian.log"
    else
      grep '^[WI]:' "$work/lintian.log" | sed 's/^/lintian: /'
    fi
  fi
fi

[ $failures -eq 0 ] && echo "install tree, installed program, desktop files, manual page and package: as expected"
exit $failures
