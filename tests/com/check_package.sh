# The Windows package as a user would take it, in a fresh Wine prefix: unzipped to a folder whose
# path holds spaces and parentheses, installed with install.cmd for all users and run through
# the script hosts of both bitnesses, then installed for the current user beside it, and removed
# again; after each removal the registry must be exactly as it was. A registration made to fail
# half-way must report it and leave nothing behind.
#
#   bash tests/com/check_package.sh PACKAGE.zip VOLATILE_KEY.exe
set -euo pipefail
package=$(realpath "$1")
volatile_key=$(realpath "$2")
source=$(realpath "$(dirname "$0")/../..")
work=$source/build/package-check
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
unset DISPLAY
wine64=/usr/lib/wine/wine64
wine32=/usr/lib/wine/wine
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work/exports" "$work/run" "$WINEPREFIX"
# One wineserver for the whole check, as in the automation stage: the one that Wine starts by
# itself ends with its last program, and a command that met it going away now and then ended at
# once, saying nothing. It and the prefix's system programs write to a log of their own.
wine_log=$work/wine-system.log
trap 'wineserver -k 2> /dev/null; wineserver -w' EXIT
if ! { wineserver -p > "$wine_log" 2>&1 < /dev/null &&
  "$wine64" wineboot -i >> "$wine_log" 2>&1; }; then
  echo "the wineserver of $WINEPREFIX did not start:"
  cat "$wine_log"
  exit 1
fi
install_dir="$WINEPREFIX/drive_c/Program Files/PELM XML (test)"
mkdir -p "$install_dir"
unzip -q "$package" -d "$install_dir"
folder=$(find "$install_dir" -mindepth 1 -maxdepth 1 -type d -name 'pelmxml-*-windows')
windows_folder="C:\\Program Files\\PELM XML (test)\\$(basename "$folder")"
server64="$windows_folder\\x64\\pelmxml.dll"
server32="$windows_folder\\x86\\pelmxml.dll"

# export NAME: the machine's and the user's keys as text, exports/NAME.machine and NAME.user.
# Wine's export shows the 32-bit classes twice, below both names of the one key. Wine enters the
# network cards it finds whenever it looks; those keys are left out.
export_once() {
  local side
  (cd "$work/exports" &&
    "$wine64" reg export 'HKLM\Software' "$1.machine.reg" /y > /dev/null &&
    "$wine64" reg export 'HKCU' "$1.user.reg" /y > /dev/null) || return 1
  for side in machine user; do
    iconv -f UTF-16 -t UTF-8 "$work/exports/$1.$side.reg" | tr -d '\r' |
      awk '/^\[/ { skip = index($0, "\\CurrentVersion\\NetworkCards") > 0 } !skip' \
        > "$work/exports/$1.$side" || return 1
  done
}

# An export once ended the check with no word, right after a registration, before the check kept
# one wineserver: it is still tried again, and a failure says so.
export_registry() {
  local try
  for try in 1 2 3; do
    export_once "$1" && return 0
    echo "registry export $1 failed (try $try of 3)"
    sleep 1
  done
  return 1
}

# same_registry NAME OTHER [machine|user]: whether the two exports are alike, all or one side.
same_registry() {
  local side
  for side in ${3:-machine user}; do
    diff "$work/exports/$1.$side" "$work/exports/$2.$side" > "$work/exports/$1-$2.$side.diff" || {
      echo "the $side keys differ ($1 against $2):"
      head -40 "$work/exports/$1-$2.$side.diff"
      return 1
    }
  done
}

# entries FILE ROOT: each value below ROOT as "key|value line" and each key as "key|", the key
# without ROOT and in lower case, since key names are not case-sensitive.
entries() {
  awk -v root="$2\\" '
    /^\[/ {
      key = substr($0, 2, length($0) - 2)
      inside = index(tolower(key), tolower(root)) == 1
      if (inside) { key = tolower(substr(key, length(root) + 1)); print key "|" }
      next
    }
    inside && NF { print key "|" $0 }' "$1" | sort
}

# added NAME OTHER SIDE ROOT: the entries below ROOT that OTHER has and NAME has not.
added() {
  comm -13 <(entries "$work/exports/$1.$3" "$4") <(entries "$work/exports/$2.$3" "$4")
}

run_cmd() {
  (cd "$folder" && "$wine64" cmd /c "$@")
}

# The same from a 32-bit command prompt, which sees the 64-bit system folder as Sysnative.
run_cmd32() {
  (cd "$folder" && "$wine32" 'C:\windows\syswow64\cmd.exe' /c "$@")
}

# run_examples BITS: both examples through both script hosts of that bitness, from a folder of
# their own where they write their query, checked against the expected query and, from cscript,
# the expected output.
run_examples() {
  local wine=$wine64 system=system32 example host expected
  if [ "$1" = 32 ]; then
    wine=$wine32
    system=syswow64
  fi
  for example in status_exchange.vbs status_exchange.js; do
    for host in cscript wscript; do
      echo "$example, $1-bit $host"
      expected=()
      [ "$host" = cscript ] && expected=(-DEXPECTED_OUTPUT="$source/tests/com/status_exchange.expected")
      cmake "${expected[@]}" -DQUERY="$work/run/status_query.xml" \
        -DEXPECTED_QUERY="$source/tests/tools/expected/build_example.xml" \
        -P "$source/tests/com/run_example.cmake" -- \
        sh -c 'cd "$0" && exec "$@"' "$work/run" "$wine" "C:\\windows\\$system\\$host.exe" //nologo \
        "$windows_folder\\examples\\$example" || fail "$example in $1 bits through $host"
    done
  done
}

# The script hosts enter their own type libraries when they first run: that is done before the
# registry is taken as it was.
printf 'WScript.Echo "ready"\r\n' > "$work/run/ready.vbs"
ready="Z:${work//\//\\}\\run\\ready.vbs"
"$wine64" 'C:\windows\system32\cscript.exe' //nologo "$ready"
"$wine32" 'C:\windows\syswow64\cscript.exe' //nologo "$ready"
export_registry fresh

echo "== a registration that fails half-way"
interface='Software\Classes\Interface\{E5156472-0331-4E33-B87F-6529B78B3F17}'
for bits in 64 32; do
  server=$server64 system=system32
  [ "$bits" = 32 ] && server=$server32 system=syswow64
  # The key holds a value of its own, which the registration replaces before it fails.
  status=0
  "$wine64" "$volatile_key" "$interface" "not yet" "C:\\windows\\$system\\regsvr32.exe" /s \
    "$server" || status=$?
  # regsvr32 exits with 5 when the server's registration fails.
  case $status in
    5) ;;
    99) fail "the failed $bits-bit registration did not give the value back" ;;
    *) fail "the $bits-bit registration did not fail as it should, exit status $status" ;;
  esac
  export_registry "failed$bits"
  same_registry fresh "failed$bits" || fail "the failed $bits-bit registration left keys behind"
done

echo "== install.cmd, for all users"
run_cmd install.cmd || fail "install.cmd"
export_registry machine
run_examples 64
run_examples 32
same_registry fresh machine user || fail "install.cmd wrote to the user's keys"
run_cmd uninstall.cmd || fail "uninstall.cmd"
export_registry removed
same_registry fresh removed || fail "uninstall.cmd did not leave the registry as it was"

echo "== install.cmd /user, from a 32-bit command prompt"
run_cmd32 install.cmd /user || fail "install.cmd /user"
export_registry user
same_registry fresh user machine || fail "install.cmd /user wrote to the machine's keys"
# The user's keys are the machine's, below the user's classes, and the keys above them that a
# fresh user lacked.
machine_keys=$(added fresh machine machine 'HKEY_LOCAL_MACHINE\Software\Classes')
user_keys=$(added fresh user user 'HKEY_CURRENT_USER\Software\Classes')
ours='fd360ae1-bf02-4fba-9483-41cfe63b8c61|b4073aa8-e076-4648-971a-8a78a6712bb7|e5156472-0331-4e33-b87f-6529b78b3f17|pelmxml_project\.pelmxml'
[ -n "$machine_keys" ] || fail "install.cmd wrote no machine keys"
diff <(grep -E "^[^|]*($ours)" <<< "$machine_keys") <(grep -E "^[^|]*($ours)" <<< "$user_keys") ||
  fail "the user's keys are not the machine's"
if grep -Ev "^[^|]*($ours)" <<< "$user_keys" | grep -v '|$'; then
  fail "install.cmd /user set values outside its own keys"
fi
run_cmd uninstall.cmd /user || fail "uninstall.cmd /user"
export_registry user_removed
same_registry fresh user_removed || fail "uninstall.cmd /user did not leave the registry as it was"

echo "== both side by side, each removed without the other"
run_cmd install.cmd || fail "install.cmd"
run_cmd install.cmd /user || fail "install.cmd /user"
export_registry both
same_registry machine both machine || fail "install.cmd /user changed the machine's keys"
same_registry user both user || fail "install.cmd changed the user's keys"
run_cmd uninstall.cmd /user || fail "uninstall.cmd /user beside the machine's"
export_registry machine_left
same_registry machine machine_left || fail "uninstall.cmd /user did not leave the machine's alone"
run_examples 64
run_cmd install.cmd /user || fail "install.cmd /user"
run_cmd uninstall.cmd || fail "uninstall.cmd beside the user's"
export_registry user_left
same_registry user user_left || fail "uninstall.cmd did not leave the user's alone"
run_cmd uninstall.cmd /user || fail "uninstall.cmd /user"
export_registry all_removed
same_registry fresh all_removed || fail "uninstalling both did not leave the registry as it was"

echo "== unknown options"
if run_cmd install.cmd /bogus; then fail "install.cmd took an unknown option"; fi

if [ "$failures" -ne 0 ]; then
  echo "----- $wine_log"
  cat "$wine_log"
  echo "$failures package checks failed"
  exit 1
fi
echo "all package checks passed"
