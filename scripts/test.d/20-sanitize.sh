# The whole suite again, built with clang under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer: any report aborts its test and fails the stage.
set -euo pipefail
source scripts/lib.sh
need_packages cmake make clang libclang-rt-14-dev libgtest-dev libgmock-dev pkgconf tzdata \
  libexpat1-dev
step "build (preset sanitize)"
cmake --preset sanitize
cmake --build --preset sanitize -j "$(jobs_count)"
run_ctest --preset sanitize -j "$(jobs_count)"
