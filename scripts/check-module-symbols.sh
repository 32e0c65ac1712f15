#!/usr/bin/env bash
# Fails when the FLTK module needs a symbol that neither the program exports
# nor a library of the process defines, so a module that starts to use more
# of the program breaks the build here, not when a window opens.
#   check-module-symbols.sh PROGRAM MODULE LIST
set -euo pipefail
program=$1 module=$2 list=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Defined dynamic symbols of an object, without version suffixes.
defined() { nm -D --defined-only "$1" | awk 'NF == 3 {print $3}' | sed 's/@.*//'; }

defined "$program" >"$work/provided"
# The shared libraries either of them needs (the C library, X11, libm, and in
# a sanitizer build the shared C++ run time).
for lib in $( { ldd "$program"; ldd "$module"; } | awk '$2 == "=>" && $3 ~ /^\// {print $3}' | sort -u); do
  defined "$lib" >>"$work/provided"
done
sort -u -o "$work/provided" "$work/provided"
# Strong undefined symbols of the module (weak ones may stay unresolved).
nm -D --undefined-only "$module" | awk '$1 == "U" {print $2}' | sed 's/@.*//' | sort -u >"$work/needed"
missing=$(comm -23 "$work/needed" "$work/provided")
if [[ -n $missing ]]; then
  echo "The FLTK module needs symbols that $(basename "$program") does not export." >&2
  echo "Add them to $list (a C++ run-time routine the program does not call" >&2
  echo "itself also needs an -Wl,--undefined= beside veskorn's link options):" >&2
  c++filt <<<"$missing" | sed 's/^/  /' >&2
  exit 1
fi
