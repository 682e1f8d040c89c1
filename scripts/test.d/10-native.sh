# The library and its tests with the host compiler.
set -euo pipefail
source scripts/lib.sh
need_packages cmake g++ make libgtest-dev libgmock-dev pkgconf tzdata libexpat1-dev
step "build (preset default)"
cmake --preset default
cmake --build --preset default -j "$(jobs_count)"
run_ctest --preset default -j "$(jobs_count)"
