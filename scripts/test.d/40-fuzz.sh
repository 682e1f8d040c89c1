# Builds the libFuzzer targets and runs each from its committed corpus for a bounded time
# (PELMXML_FUZZ_SECONDS, 60 by default), all at once. A crash, a sanitizer report, a broken
# invariant, a leak or a hang fails the stage; the input that caused it is kept under
# build/fuzz/findings.
set -euo pipefail
source scripts/lib.sh
need_packages cmake make clang libclang-rt-14-dev
cmake --preset fuzz
cmake --build --preset fuzz -j "$(jobs_count)"

seconds="${PELMXML_FUZZ_SECONDS:-60}"
out=build/fuzz/runs
rm -rf "$out"
mkdir -p "$out" build/fuzz/findings
pids=()
names=()
while read -r name; do
  mkdir -p "$out/$name.corpus"
  build/fuzz/fuzz/"$name" "$out/$name.corpus" "fuzz/corpus/$name" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix=build/fuzz/findings/"$name"- >"$out/$name.log" 2>&1 &
  pids+=("$!")
  names+=("$name")
done <build/fuzz/fuzz/targets.txt

failed=0
for k in "${!pids[@]}"; do
  if wait "${pids[$k]}"; then
    echo "${names[$k]}: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$out/${names[$k]}.log")"
  else
    failed=1
    echo "${names[$k]}: FINDING"
    tail -n 40 "$out/${names[$k]}.log"
  fi
done
exit "$failed"
