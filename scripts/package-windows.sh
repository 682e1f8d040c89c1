# The Windows package: both automation servers cross-built (presets windows-x64 and windows-x86,
# without the tests, in build/package/), zipped with the type library, install.cmd,
# uninstall.cmd, the examples and a short text on their use.
#
#   bash scripts/package-windows.sh     writes build/package/pelmxml-<version>-windows.zip
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
need_packages cmake make g++-mingw-w64-x86-64 g++-mingw-w64-i686 mingw-w64-tools libwine-dev zip

version=$(sed -n 's/^project(pelmxml VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "CMakeLists.txt: no project version" >&2; exit 1; }
name=pelmxml-$version-windows
out=$PWD/build/package
step "cross-build both servers for $name.zip"
for arch in x64 x86; do
  cmake --preset "windows-$arch" -B "$out/windows-$arch" -DPELMXML_BUILD_TESTS=OFF
  cmake --build "$out/windows-$arch" --target pelmxml_com -j "$(jobs_count)"
done

# Windows text files end their lines with CR LF; cmd.exe misreads labels in a batch file
# without them.
windows_text() {
  sed 's/\r*$/\r/' "$1" > "$2"
}

folder=$out/$name
rm -rf "$folder" "$out/$name.zip"
mkdir -p "$folder/x64" "$folder/x86" "$folder/examples"
cp "$out/windows-x64/com/pelmxml.dll" "$folder/x64/"
cp "$out/windows-x86/com/pelmxml.dll" "$folder/x86/"
# The 32-bit description, as a type library file is as a rule; 64-bit compilers import it alike.
cp "$out/windows-x86/com/generated/pelmxml.tlb" "$folder/"
windows_text com/package/install.cmd "$folder/install.cmd"
windows_text com/package/uninstall.cmd "$folder/uninstall.cmd"
sed "s/@PELMXML_VERSION@/$version/" com/package/README.txt > "$folder/README.tmp"
windows_text "$folder/README.tmp" "$folder/README.txt"
rm "$folder/README.tmp"
for example in status_exchange.vbs status_exchange.js; do
  windows_text "examples/$example" "$folder/examples/$example"
done
cp examples/status_reply.xml "$folder/examples/"
(cd "$out" && zip -q -r -X "$name.zip" "$name")
step "wrote build/package/$name.zip"
