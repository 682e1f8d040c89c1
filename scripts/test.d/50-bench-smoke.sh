# The benchmarks build, and every case on the small messages runs once and gives its answer
# (each case checks its result against the peer's); no time is judged here but the growth of
# the hostile shapes, as a ratio within one run.
set -euo pipefail
source scripts/lib.sh
need_packages cmake g++ make pkgconf python3 libbenchmark-dev libpugixml-dev libexpat1-dev \
  libxml2-dev librapidxml-dev
step "build (preset bench), then run each case once on the small messages"
cmake --preset bench
cmake --build --preset bench -j "$(jobs_count)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
build/bench/bench/pelmxml_bench --benchmark_filter='/1MB/|keys/' --benchmark_min_time=0.000001 \
  --benchmark_out="$out/smoke.json" --benchmark_out_format=json
build/bench/bench/pelmxml_small_bench --benchmark_min_time=0.000001 \
  --benchmark_out="$out/small.json" --benchmark_out_format=json
# The report fails on any case that reported an error, and must keep reading the output.
python3 bench/report.py "$out/smoke.json" "$out/small.json" --markdown "$out/smoke.md" \
  --chart "$out/smoke.svg"
grep -q 'Parse | normal, 1MB' "$out/smoke.md"
grep -q 'Receive | normal, 1KB' "$out/smoke.md"
step "the heap allocations of a receive cycle, object reused and new"
build/bench/bench/pelmxml_cycle_allocations
step "growth: hostile shapes at 16 times the size take at most 20 times as long"
build/bench/bench/pelmxml_growth
