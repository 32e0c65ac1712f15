# Shared by the end-to-end scripts that cross-check the program with rdate
# against the same server (sourced, not run).

# agrees_with_rdate NAME OUTPUT CODE REFERENCE: the run ended with 0, set the
# (simulated) clock to within 2 s of the time rdate printed as REFERENCE, and
# found no difference. Each miss is said and counted in $failures; returns 1
# when the run gave no time to compare.
agrees_with_rdate() {
  local name=$1 out=$2 code=$3 reference=$4 line ours theirs delta
  if [ "$code" -ne 0 ]; then echo "FAIL $name: exit code $code"; failures=$((failures + 1)); return 1; fi
  line=$(grep -o 'System time set to .* GMT' <<<"$out" | head -1)
  if [ -z "$line" ]; then echo "FAIL $name: no time line"; failures=$((failures + 1)); return 1; fi
  ours=$(date -u -d "$(sed 's/System time set to //; s/ GMT$//' <<<"$line" | awk '{print $2, $3, $5, $4}')" +%s)
  theirs=$(date -u -d "$reference" +%s 2>/dev/null || echo 0)
  delta=$((ours - theirs))
  [ $delta -lt 0 ] && delta=$((-delta))
  if [ $delta -gt 2 ]; then echo "FAIL $name: $ours vs rdate $theirs"; failures=$((failures + 1)); fi
  grep -q "The difference is 0 seconds" <<<"$out" || { echo "FAIL $name: difference line"; failures=$((failures + 1)); }
  return 0
}
