# The Windows in-process automation server for 64-bit and 32-bit hosts: cross-built with
# mingw-w64 and tested under Wine in one prefix, where both are registered side by side, driven
# by the script hosts and C++ clients of their bitness, and then unregistered. Then the Windows
# package, installed from its zip into a fresh prefix and removed again as a user would.
set -euo pipefail
source scripts/lib.sh
need_packages cmake make g++-mingw-w64-x86-64 mingw-w64-tools wine wine64 libwine-dev
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  [ "$(id -u)" -eq 0 ] || { echo "the i386 architecture is needed for 32-bit Wine (run as root)" >&2; exit 1; }
  dpkg --add-architecture i386
  apt-get "${apt_options[@]}" update
fi
need_packages wine32:i386 g++-mingw-w64-i686 zip unzip

export WINEDEBUG=-all
unset DISPLAY
export WINEPREFIX="$PWD/build/wineprefix"
x64_server="$PWD/build/windows-x64/com/pelmxml.dll"
step "cross-build both servers (presets windows-x64, windows-x86)"
cmake --preset windows-x64 -DPELMXML_WINEPREFIX="$WINEPREFIX"
cmake --preset windows-x86 -DPELMXML_WINEPREFIX="$WINEPREFIX" -DPELMXML_COM_SERVER_BESIDE="$x64_server"
cmake --build --preset windows-x64 -j "$(jobs_count)"
cmake --build --preset windows-x86 -j "$(jobs_count)"

# One wineserver for all the tests below, started before the first and ended after the last.
# The one that Wine starts by itself ends as soon as its last program has, so each test started
# a new one just as the previous test's was going away, and a test's first Wine command now and
# then ended at once, saying nothing. The server, and the system programs that the prefix's
# start leaves running, write to a log of their own that no test waits for; a failure shows it.
export WINEDLLOVERRIDES=mscoree,mshtml=
wine_log=$PWD/build/wine-system.log
wineserver -k 2> /dev/null || true
wineserver -w
mkdir -p "$WINEPREFIX"
trap 'wineserver -k; wineserver -w' EXIT
if ! { wineserver -p > "$wine_log" 2>&1 < /dev/null &&
  /usr/lib/wine/wine64 wineboot -i >> "$wine_log" 2>&1; }; then
  echo "the wineserver of $WINEPREFIX did not start:"
  cat "$wine_log"
  exit 1
fi

# The 64-bit server stays registered while the 32-bit one is tested beside it; both are
# unregistered at the end, also after a failure.
status=0
if run_ctest --preset windows-x64 -j 4 -LE 'unregister|alone' -FC _registered; then
  run_ctest --preset windows-x86 -j 4 -LE 'unregister|alone' -FC _registered || status=$?
else
  status=1
fi
run_ctest --preset windows-x64 -L unregister || status=1
# The 32-bit server is still created by its ProgID, which both share, and still marshalled.
run_ctest --preset windows-x86 -R 'jscript|client_alone' -FS _registered -FC _registered || status=1
run_ctest --preset windows-x86 -L unregister || status=1
wineserver -k || { echo "the wineserver of $WINEPREFIX ended before the tests did"; status=1; }
wineserver -w
trap - EXIT
if [ "$status" -ne 0 ]; then
  echo "----- $wine_log"
  cat "$wine_log"
fi

step "the package, installed and removed as a user would (tests/com/check_package.sh)"
rm -f build/package/pelmxml-*-windows.zip
if bash scripts/package-windows.sh; then
  bash tests/com/check_package.sh build/package/pelmxml-*-windows.zip \
    build/windows-x64/tests/com/pelmxml_volatile_key.exe || status=1
else
  status=1
fi
exit "$status"
