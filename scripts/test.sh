#!/usr/bin/env bash
# Builds and runs every test: the stages in scripts/test.d run in order, each with its log in
# build/logs, and the first failure fails the whole run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

for stage in scripts/test.d/*.sh; do
  run_stage "$stage"
done
echo "all test stages passed"
