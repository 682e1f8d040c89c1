# Every C++ file of the tree as the root .clang-format lays it out; it runs first, since a file
# out of format needs only `clang-format-14 -i` and no build. The version is pinned: another one
# lays out some constructs differently.
set -euo pipefail
source scripts/lib.sh
need_packages clang-format-14 git
step "clang-format-14 --dry-run --Werror on the tracked C++ files"
git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format-14 --dry-run --Werror
