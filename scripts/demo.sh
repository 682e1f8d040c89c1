#!/usr/bin/env bash
# The main job: builds the pelmxml tool if needed, builds the example status query and prints
# it, then parses the example reply and prints a few query results.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
need_packages cmake g++ make

build_dir=build/demo
log=$build_dir/build.log
mkdir -p "$build_dir"
step "building the pelmxml tool in $build_dir"
if ! { cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DPELMXML_BUILD_TESTS=OFF \
         -DPELMXML_INSTALL=ON &&
       cmake --build "$build_dir" --target pelmxml_cli -j "$(jobs_count)"; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
pelmxml=$build_dir/tools/pelmxml

step "pelmxml build --keywords examples/status_query.keywords examples/status_query.envelope examples/status_query.body"
"$pelmxml" build --keywords examples/status_query.keywords \
  examples/status_query.envelope examples/status_query.body

reply=examples/status_reply.xml
step "pelmxml parse $reply"
"$pelmxml" parse "$reply"

step "queries on $reply"
show() {  # show LABEL ARGS...: one query and its answer
  local label=$1 answer
  shift
  answer=$("$pelmxml" query "$reply" "$@")
  printf '  %-50s %s\n' "$label" "${answer//$'\n'/ }"
}
show "return code (*Response --attr ReturnCode):" '*Response' --attr ReturnCode
show "device status (*DeviceInfo --attr DeviceStatus):" '*DeviceInfo' --attr DeviceStatus
show "details, entities decoded:" '*DeviceInfo' --attr StatusDetails
show "attribute names of *Limit (--names):" '*Limit' --names
speed=$("$pelmxml" query "$reply" '*Item' --attr Name --value Speed)
show "node of the Item named Speed:" '*Item' --attr Name --value Speed
show "its upper limit (--within $speed):" '*Limit' --within "$speed" --attr High
echo "  every Item, by --nth until nothing matches (exit status 1):"
n=1
while value=$("$pelmxml" query "$reply" '*Item' --nth "$n" --attr Value); do
  printf '    %s = %s %s\n' "$("$pelmxml" query "$reply" '*Item' --nth "$n" --attr Name)" \
    "$value" "$("$pelmxml" query "$reply" '*Item' --nth "$n" --attr Unit)"
  n=$((n + 1))
done
