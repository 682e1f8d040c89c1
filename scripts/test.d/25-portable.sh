# The whole suite again, built with the portable kernels in place of the vector ones
# (PELMXML_SIMD=none), so that they stay right: the scanner, the splitting of received bytes into
# lines, the UTF-8 decoding and the entity search all run on them here, and a test checks that
# the portable kernels are the ones built.
set -euo pipefail
source scripts/lib.sh
need_packages cmake g++ make libgtest-dev libgmock-dev pkgconf tzdata libexpat1-dev
step "build (preset portable)"
cmake --preset portable
cmake --build --preset portable -j "$(jobs_count)"
run_ctest --preset portable -j "$(jobs_count)"
