# The library built shared: the installed package and the tool must work from their prefix.
set -euo pipefail
source scripts/lib.sh
need_packages cmake g++ make libgtest-dev libgmock-dev pkgconf tzdata libexpat1-dev
step "build (preset shared)"
cmake --preset shared
cmake --build --preset shared -j "$(jobs_count)"
run_ctest --preset shared -j "$(jobs_count)"
