# The library built shared: the installed package and the tool must work from their prefix.
set -euo pipefail
source scripts/lib.sh
need_packages cmake g++ make libgtest-dev libgmock-dev pkgconf tzdata libexpat1-dev
build_dir=build/shared
step "build shared in $build_dir"
cmake -S . -B "$build_dir" -DBUILD_SHARED_LIBS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMXML_WERROR=ON
cmake --build "$build_dir" --target pelmxml pelmxml_cli -j "$(jobs_count)"
run_ctest --test-dir "$build_dir" -R '^(package|tool)\.' --output-on-failure -j "$(jobs_count)"
