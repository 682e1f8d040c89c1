# The Windows in-process automation server: cross-built with mingw-w64 and tested under Wine,
# registered, driven by the script host and a C++ client, and unregistered.
set -euo pipefail
source scripts/lib.sh
need_packages cmake make g++-mingw-w64-x86-64 mingw-w64-tools wine wine64 libwine-dev

export WINEDEBUG=-all
unset DISPLAY
cmake --preset windows-x64
cmake --build --preset windows-x64 -j "$(jobs_count)"
export WINEPREFIX="$PWD/build/windows-x64/wineprefix"
status=0
ctest --preset windows-x64 -j 4 || status=$?
wineserver -w
exit "$status"
