# The parser built without its vector code paths: the scanner's reference-model, line-cut and
# libexpat tests, the splitting of received bytes into lines and the UTF-8 decoding, so that the
# portable paths stay right.
set -euo pipefail
source scripts/lib.sh
need_packages cmake g++ make libgtest-dev libgmock-dev pkgconf tzdata libexpat1-dev
step "build (preset portable)"
cmake --preset portable
cmake --build --preset portable -j "$(jobs_count)"
run_ctest --preset portable -j "$(jobs_count)"
