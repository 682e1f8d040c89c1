#!/usr/bin/env bash
# Builds the benchmarks, runs every case with repetitions, and writes the results: every table
# into bench/RESULTS.md, a summary into the README, the raw results and the chart into
# bench/results/; then the Python package beside lxml, into its section of bench/RESULTS.md.
# Extra arguments go to the benchmark program, e.g. --benchmark_filter=Parse.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
need_packages cmake g++ make pkgconf python3 libbenchmark-dev libpugixml-dev libexpat1-dev \
  libxml2-dev librapidxml-dev python3-lxml time

step "build the benchmarks"
cmake --preset bench
cmake --build --preset bench -j "$(jobs_count)"

step "run them"
mkdir -p bench/results
# The repetitions of all cases run in a shuffled order, so that a busy spell on the machine
# falls on pelmxml and its peers alike.
build/bench/bench/pelmxml_bench --benchmark_repetitions="${PELMXML_BENCH_REPETITIONS:-5}" \
  --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_out=bench/results/results.json \
  --benchmark_out_format=json "$@"

step "the small messages, with the allocator untuned"
build/bench/bench/pelmxml_small_bench --benchmark_repetitions="${PELMXML_BENCH_REPETITIONS:-5}" \
  --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_out=bench/results/small.json \
  --benchmark_out_format=json "$@"

step "growth of hostile shapes"
build/bench/bench/pelmxml_growth | tee bench/results/growth.md

step "the tool on a 200 MB message"
build/bench/bench/pelmxml_tool_bench 200 | tee bench/results/tool.md

step "write the report"
python3 bench/report.py bench/results/results.json bench/results/small.json \
  --results bench/RESULTS.md --summary README.md --chart bench/results/throughput.svg

step "the Python package beside lxml"
install_python_package build/python-venv
build/bench/bench/pelmxml_bench_message 1 joined build/bench/message-joined-1MB.xml
build/bench/bench/pelmxml_bench_message 1KB normal build/bench/messages-1KB.bin 16
build/bench/bench/pelmxml_bench_message 64KB normal build/bench/messages-64KB.bin 16
build/python-venv/bin/python python/bench/lxml_bench.py build/bench/message-joined-1MB.xml \
  --cycle 1KB=build/bench/messages-1KB.bin --cycle 64KB=build/bench/messages-64KB.bin \
  --repetitions "${PELMXML_BENCH_REPETITIONS:-5}" --results bench/RESULTS.md
