#!/usr/bin/env bash
# The Debian source package as a distribution builds it: dpkg-buildpackage
# in two copies of the source at different paths (the tests left out: the
# rest of the suite runs them) gives clockwell and clockwell-x11 with the
# expected files, clockwell depending on nothing but the C library, lintian
# without errors or warnings, hardening-check passing on both ELF files, and
# byte-identical .deb files; the autopkgtest's command passes on the
# unpacked tree. Skipped where debhelper is not installed (scripts/deps.sh
# installs it) and in a sanitizer build (the package is built from the
# sources, not from this build).
set -u
build=$1
source=$2
source "$(dirname "$0")/lib.bash"

for tool in dpkg-buildpackage dh lintian hardening-check; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
grep -q '^CLOCKWELL_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && { echo "skipped: a sanitizer build"; exit 77; }

failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# The sources as they are in the checkout, committed or not (no build trees).
copy() {
  mkdir -p "$1"
  (cd "$source" && { git ls-files -co --exclude-standard -z 2>/dev/null || find . -path ./build -prune -o -type f -print0; } |
    tar --null -T - -cf -) | tar -xf - -C "$1"
}
one=$work/one/clockwell two=$work/elsewhere/second/clockwell
copy "$one"
copy "$two"
[ -f "$one/debian/rules" ] || { echo "FAIL the copy of $source has no debian/rules"; exit 1; }

jobs=$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))
deb() {  # dir: one binary build, its log in dir/../build.log
  (cd "$1" && env -u SOURCE_DATE_EPOCH -u DISPLAY DEB_BUILD_OPTIONS="nocheck parallel=$jobs" \
    timeout 600 "${drop[@]}" dpkg-buildpackage -us -uc -b >../build.log 2>&1)
}
deb "$one" & p1=$!
deb "$two" & p2=$!
wait $p1 || { fail "dpkg-buildpackage in $one:"; tail -n 30 "$work/one/build.log"; exit 1; }
wait $p2 || { fail "dpkg-buildpackage in $two:"; tail -n 30 "$work/elsewhere/second/build.log"; exit 1; }
o1=$work/one o2=$work/elsewhere/second

version=$(cd "$source" && dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
main=$o1/clockwell_${version}_$arch.deb x11=$o1/clockwell-x11_${version}_$arch.deb
for f in "$main" "$x11"; do [ -f "$f" ] || { echo "FAIL no $(basename "$f"): $(ls "$o1")"; exit 1; }; done

# ---- the files of each package ----------------------------------------------------
listing() {  # deb: one line per file or link, sorted
  dpkg-deb -c "$1" | awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); l = $1 " " $6; if ($7 == "->") l = l " -> " $8; print l}' | sort
}
docs=""
for doc in "$source"/docs/*.md; do docs+=$'\n'"usr/share/doc/clockwell/docs/$(basename "$doc")"; done
want_main="lrwxrwxrwx usr/bin/veskorn -> ../libexec/clockwell/veskorn
-rwxr-xr-x usr/libexec/clockwell/veskorn
-rw-r--r-- usr/libexec/clockwell/VESKORN.HLP
-rw-r--r-- usr/share/man/man1/veskorn.1.gz
-rw-r--r-- usr/share/doc/clockwell/README.md
-rw-r--r-- usr/share/doc/clockwell/copyright
-rw-r--r-- usr/share/doc/clockwell/changelog.Debian.gz
-rw-r--r-- usr/share/doc/clockwell/examples/clockwell-cron
-rw-r--r-- usr/share/doc/clockwell/examples/clockwell.service
-rw-r--r-- usr/share/doc/clockwell/examples/clockwell.timer$(sed 's/^usr/-rw-r--r-- usr/' <<<"$docs")"
want_x11="-rw-r--r-- usr/libexec/clockwell/veskorn-fltk.so
-rw-r--r-- usr/share/applications/clockwell.desktop
-rw-r--r-- usr/share/doc/clockwell-x11/copyright
-rw-r--r-- usr/share/doc/clockwell-x11/changelog.Debian.gz
-rw-r--r-- usr/share/lintian/overrides/clockwell-x11"
for size in 32 48 64 128; do want_x11+=$'\n'"-rw-r--r-- usr/share/icons/hicolor/${size}x$size/apps/clockwell.png"; done
want_x11+=$'\n'"-rw-r--r-- usr/share/metainfo/$(sed -n 's/^CLOCKWELL_APPSTREAM_ID:[A-Z]*=//p' "$build/CMakeCache.txt").metainfo.xml"
# dh_compress compresses the larger documents: compare without .gz there.
strip_doc_gz() { sed -E 's|^(.* usr/share/doc/clockwell/([^/]*/)?[^/ ]*\.md)\.gz$|\1|'; }
for p in main x11; do
  deb=$([ $p = main ] && echo "$main" || echo "$x11")
  want=want_$p
  if [ "$(listing "$deb" | strip_doc_gz)" != "$(sort <<<"${!want}")" ]; then
    fail "the files of $(basename "$deb") (expected, then packaged):"
    diff <(sort <<<"${!want}") <(listing "$deb" | strip_doc_gz)
  fi
done

# ---- relations ------------------------------------------------------------------------
field() { dpkg-deb -f "$1" "$2"; }
depends=$(field "$main" Depends)
[ -n "$(grep -Eo 'lib(x11|xft|fontconfig|fltk|x[a-z]+)[^ ,]*' <<<"$depends")" ] && fail "clockwell depends on X libraries: $depends"
grep -qE '(^|, )libc6( |,|$)' <<<"$depends" || fail "clockwell does not depend on libc6: $depends"
x11deps=$(field "$x11" Depends)
grep -qF "clockwell (= $version)" <<<"$x11deps" || fail "clockwell-x11 does not depend on clockwell (= $version): $x11deps"
for dep in libx11-6 libxft2 libfontconfig1; do
  grep -qE "(^|, )$dep( |,|$)" <<<"$x11deps" || fail "clockwell-x11's Depends lack $dep: $x11deps"
done
grep -qE '^fltk1\.3 \(= [^)]+\)$' <<<"$(field "$x11" Built-Using)" ||
  fail "clockwell-x11 records no FLTK in Built-Using: '$(field "$x11" Built-Using)'"
for deb in "$main" "$x11"; do
  dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -qE '(postinst|postrm|triggers)$' &&
    fail "$(basename "$deb") has maintainer scripts or triggers: $(dpkg-deb --ctrl-tarfile "$deb" | tar -t | tr '\n' ' ')"
done

# ---- lintian, hardening ------------------------------------------------------------------
lintian --tag-display-limit 0 "$o1"/*.changes >"$work/lintian.log" 2>&1
code=$?
[ $code -le 1 ] || fail "lintian did not run (exit $code): $(tail -n 2 "$work/lintian.log")"
grep -E '^[EW]: ' "$work/lintian.log" && fail "lintian has errors or warnings (above)"
mkdir -p "$work/tree"
for deb in "$main" "$x11"; do dpkg-deb -x "$deb" "$work/tree"; done
for elf in usr/libexec/clockwell/veskorn usr/libexec/clockwell/veskorn-fltk.so; do
  hardening-check --nocfprotection "$work/tree/$elf" >"$work/hc" 2>&1 || { fail "hardening-check $elf:"; cat "$work/hc"; }
  grep -qF "$o1" "$work/tree/$elf" && fail "$elf holds its build path"
done

# ---- reproducible ------------------------------------------------------------------------------
for f in "$o1"/*.deb; do
  cmp -s "$f" "$o2/$(basename "$f")" || fail "$(basename "$f") differs between the two builds"
done

# clockwell alone: no host, and the window's package is named.
mkdir -p "$work/alone"
dpkg-deb -x "$main" "$work/alone"
env -u DISPLAY CLOCKWELL_CLOCK=simulated CLOCKWELL_PROFILE_DIR="$work/alone-profile" \
  timeout 60 "${drop[@]}" "$work/alone/usr/bin/veskorn" </dev/null >"$work/alone.out" 2>&1
code=$?
[ $code -eq 2 ] && grep -q 'needs the clockwell-x11 package' "$work/alone.out" ||
  fail "clockwell without clockwell-x11, no host: exit $code, $(head -c 200 "$work/alone.out")"

# ---- the autopkgtest's command, on the unpacked tree ---------------------------------------------------
if command -v python3 >/dev/null; then
  out=$(VESKORN="$work/tree/usr/bin/veskorn" sh "$source/debian/tests/query" 2>&1) || fail "debian/tests/query: $out"
else
  echo "note: no python3 here; debian/tests/query was not run"
fi

[ $failures -eq 0 ] && echo "clockwell and clockwell-x11: as expected, lintian-clean, hardened and reproducible"
exit $failures
