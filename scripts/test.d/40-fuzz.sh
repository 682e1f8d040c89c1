# Builds the libFuzzer targets and runs each from its committed corpus for a bounded time
# (PELMXML_FUZZ_SECONDS, 60 by default), as many at once as there are cores. A crash, a
# sanitizer report, a broken invariant, a leak or an input that takes more than 2 s (a normal
# one takes well under a second, the largest seeds included) fails the stage; the input that
# caused it is kept under build/fuzz/findings.
set -euo pipefail
source scripts/lib.sh
need_packages cmake make clang libclang-rt-14-dev libexpat1-dev
step "build (preset fuzz), then run each target for ${PELMXML_FUZZ_SECONDS:-60} s"
cmake --preset fuzz
cmake --build --preset fuzz -j "$(jobs_count)"

seconds="${PELMXML_FUZZ_SECONDS:-60}"
max_running="$(jobs_count)"
out=build/fuzz/runs
rm -rf "$out"
mkdir -p "$out" build/fuzz/findings
declare -A names
running=0
failed=0

# Waits for one target to end and reports it.
wait_one() {
  local pid status=0
  wait -n -p pid || status=$?
  running=$((running - 1))
  local name="${names[$pid]}"
  if [ "$status" -eq 0 ]; then
    step "$name: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$out/$name.log")"
  else
    failed=1
    step "$name: FINDING, input kept under build/fuzz/findings"
    tail -n 40 "$out/$name.log"
  fi
}

while read -r name; do
  [ "$running" -lt "$max_running" ] || wait_one
  mkdir -p "$out/$name.corpus"
  build/fuzz/fuzz/"$name" "$out/$name.corpus" "fuzz/corpus/$name" \
    -max_total_time="$seconds" -timeout=2 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix=build/fuzz/findings/"$name"- >"$out/$name.log" 2>&1 &
  names[$!]="$name"
  running=$((running + 1))
done <build/fuzz/fuzz/targets.txt
while [ "$running" -gt 0 ]; do wait_one; done
exit "$failed"
