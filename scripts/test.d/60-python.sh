# The Python package: installed from python/ into a new virtual environment with the command
# the README gives, and its tests run there with Debian's pytest; a strict type check reads the
# package through its stub, and the example as a user's script. Then its benchmark beside lxml
# runs once on the 1 MB message and checks its answers; no timing is judged here. Last, the
# tests again with the module built under AddressSanitizer and UBSan, preloaded into Python.
set -euo pipefail
source scripts/lib.sh
need_packages python3-pytest python3-mypy python3-lxml cmake g++ make pkgconf libgtest-dev \
  libgmock-dev tzdata libexpat1-dev
venv=build/python-venv
PELMXML_WERROR=ON install_python_package "$venv"
(cd python && "../$venv/bin/python" -m pytest -p no:cacheprovider)
"$venv/bin/python" -m mypy --strict --cache-dir=/dev/null -p pelmxml
"$venv/bin/python" -m mypy --strict --cache-dir=/dev/null examples/status_exchange.py

# The message writer alone, from the default build: the benchmarks' peers are not needed.
cmake --preset default
cmake --build --preset default --target pelmxml_bench_message -j "$(jobs_count)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
build/default/bench/pelmxml_bench_message 1 joined "$out/message.xml"
build/default/bench/pelmxml_bench_message 1KB normal "$out/small.xml" 16
"$venv/bin/python" python/bench/lxml_bench.py "$out/message.xml" --cycle "1KB=$out/small.xml" \
  --repetitions 1 >"$out/table.md"
grep -q '^| Parse from bytes, ' "$out/table.md"
grep -q '^| Receive cycle, 1KB ' "$out/table.md"

sanitized=build/python-sanitize
rm -rf "$sanitized/pkg"
mkdir -p "$sanitized/pkg"
cp -r python/src/pelmxml "$sanitized/pkg/"
cmake -S python -B "$sanitized/build" -DCMAKE_BUILD_TYPE=Debug -DPELMXML_WERROR=ON \
  -DPYTHON_EXECUTABLE=/usr/bin/python3 -DCMAKE_LIBRARY_OUTPUT_DIRECTORY="$PWD/$sanitized/pkg/pelmxml" \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake --build "$sanitized/build" -j "$(jobs_count)"
# Python's own allocations are not tracked to the end of the process, so leaks are not judged.
(cd python && ASAN_OPTIONS=detect_leaks=0 PYTHONPATH="$PWD/../$sanitized/pkg" \
  LD_PRELOAD="$(g++ -print-file-name=libasan.so) $(g++ -print-file-name=libubsan.so)" \
  /usr/bin/python3 -m pytest -p no:cacheprovider -q)
