# The whole suite again, built without the vector code paths, so that the portable paths stay
# right: the scanner, the splitting of received bytes into lines, the UTF-8 decoding and the
# entity search all run on them here.
set -euo pipefail
source scripts/lib.sh
need_packages cmake g++ make libgtest-dev libgmock-dev pkgconf tzdata libexpat1-dev
step "build (preset portable)"
cmake --preset portable
cmake --build --preset portable -j "$(jobs_count)"
run_ctest --preset portable -j "$(jobs_count)"
