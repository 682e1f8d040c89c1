# The Python package: installed from python/ into a new virtual environment with the command
# the README gives, and its tests run there with Debian's pytest; a strict type check reads the
# package through its stub, and the example as a user's script. Then its benchmark beside lxml
# runs once on the 1 MB message and checks its answers; no timing is judged here.
set -euo pipefail
source scripts/lib.sh
need_packages python3-pytest python3-mypy python3-lxml pkgconf libbenchmark-dev libpugixml-dev \
  libexpat1-dev libxml2-dev
venv=build/python-venv
PELMXML_WERROR=ON install_python_package "$venv"
(cd python && "../$venv/bin/python" -m pytest -p no:cacheprovider)
"$venv/bin/python" -m mypy --strict --cache-dir=/dev/null -p pelmxml
"$venv/bin/python" -m mypy --strict --cache-dir=/dev/null examples/status_exchange.py

cmake --preset bench
cmake --build --preset bench --target pelmxml_bench_message -j "$(jobs_count)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
build/bench/bench/pelmxml_bench_message 1 joined "$out/message.xml"
"$venv/bin/python" python/bench/lxml_bench.py "$out/message.xml" --repetitions 1 >"$out/table.md"
grep -q '^| Parse from bytes ' "$out/table.md"
