#!/usr/bin/env bash
# The settings file's two long loops, as long as wanted: a writer rewriting
# the file in place killed at random moments (no line may be left that the
# program did not write), and four writers saving in a loop (none may fail
# for the lock). They are the regular tests run with larger counts.
#   bash bench/run-profile-loops.sh [build-dir] [kills] [writes-per-writer]
#     (default build/, 1000 kills, 200 Setup saves of six keys per writer)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build}
kills=${2:-1000}
writes=${3:-200}
[ -x "$build/platform_tests" ] || bash "$src/scripts/build.sh" "$build"
drop=()
setpriv --bounding-set -sys_time true 2>/dev/null && drop=(setpriv --bounding-set -sys_time)
CLOCKWELL_KILLS=$kills CLOCKWELL_WRITES=$writes "${drop[@]}" "$build/platform_tests" \
  --gtest_filter='ProfileTest.KilledRewriteInPlaceLeavesNoStrayKeys:ProfileTest.FourWritersInALoopAllGetTheLock'
