#!/usr/bin/env bash
# The fuzz targets in CI and by hand.
#   smoke.sh build DIR        configure DIR with clang and CLOCKWELL_FUZZ, build the targets
#   smoke.sh run DIR [NAME]   run each target (or one) for FUZZ_SECONDS (default 20) from its
#                             seed corpus and saved inputs; fails on any crash, leak, sanitizer
#                             report, broken property or time-out
# Crash files and the runs' logs go to FUZZ_ARTIFACTS (default a new directory under /tmp),
# never into the work tree; the corpus a run grows is scratch too.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:?build or run}
dir=${2:?build directory}

if [ "$what" = build ]; then
  echo "Building the fuzz targets in $dir ..."
  mkdir -p "$dir"
  if ! { CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLOCKWELL_FUZZ=ON &&
         cmake --build "$dir" -j"$(nproc)" --target fuzz_targets; } >"$dir/build.log" 2>&1; then
    tail -n 60 "$dir/build.log"
    echo "Build failed; the whole log is in $dir/build.log."
    exit 1
  fi
  exit 0
fi

dir=$(cd "$dir" && pwd)
seconds=${FUZZ_SECONDS:-20}
keep=${FUZZ_ARTIFACTS:+yes}
out=${FUZZ_ARTIFACTS:-$(mktemp -d /tmp/clockwell-fuzz.XXXXXX)}
mkdir -p "$out"
targets=()
for f in "$dir"/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=${f##*/fuzz_}
  [ -z "${3:-}" ] || [ "$3" = "$name" ] || continue
  targets+=("$name")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $dir/fuzz"; exit 1; }

# The targets' own scratch files (their profile and services files, which a
# write syncs) go to memory where there is some, and always go away, even
# when a crash ends a target before it can clear them.
scratch_base=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_base=/dev/shm
scratch=$(mktemp -d "$scratch_base/clockwell-fuzz-scratch.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# All at once: each is one process, and the whole smoke takes one period.
pids=()
for name in "${targets[@]}"; do
  work="$out/$name/corpus"
  mkdir -p "$work"
  for saved in fuzz/corpus/"$name" fuzz/regressions/"$name"; do
    [ -d "$saved" ] && find "$saved" -maxdepth 1 -type f -exec cp {} "$work"/ \;
  done
  dict=()
  [ -f fuzz/dict/"$name".dict ] && dict=(-dict="$PWD/fuzz/dict/$name.dict")
  mkdir -p "$scratch/$name"
  (cd "$out/$name" && TMPDIR="$scratch/$name" exec "$dir/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
     -rss_limit_mb=2048 -print_final_stats=1 "${dict[@]}" -artifact_prefix="$out/$name/" "$work" \
     >"$out/$name/log" 2>&1) &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  name=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$name/log")
    printf '  %-10s %8s runs in %s s, clean\n' "$name" "${runs:-?}" "$seconds"
  else
    status=1
    echo "  $name FAILED: log $out/$name/log, input $(ls "$out/$name"/crash-* "$out/$name"/leak-* "$out/$name"/timeout-* 2>/dev/null | head -n 1)"
    grep -E 'property broken|ERROR|SUMMARY' "$out/$name/log" | head -n 5 | sed 's/^/    /'
  fi
done
if [ $status -eq 0 ] && [ -z "$keep" ]; then rm -rf "$out"; fi
exit $status
