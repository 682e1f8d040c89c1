#!/usr/bin/env bash
# Runs the pelmxml tool once and checks what it did.
#   run_case.sh TOOL SCRATCH CHECKS... -- ARGS...
# "{scratch}" in ARGS and checks stands for the case's own empty scratch directory. Checks:
#   --status N            the exit status (required)
#   --stdout FILE         standard output equals FILE; without it (or --stdout-match) it is empty
#   --stdout-match REGEX  the first line of standard output matches REGEX
#   --stderr REGEX        standard error is one line matching REGEX; without it, it is empty
#   --stderr-file FILE    standard error equals FILE
#   --stdin FILE          standard input comes from FILE
#   --stdin-skip N        ... with its first N lines already read (the tool starts where they end)
#   --stdout-full         standard output is a full device: every write to it fails
#   --file PATH EXPECTED  after the run PATH equals EXPECTED
#   --absent PATH         after the run neither PATH nor a temporary file beside it exists
#   --unchanged PATH      PATH is created before the run and must be left as it was
#   --mode PATH MODE      PATH is created with the octal permissions MODE before the run and
#                         must have them after it
#   --symlink LINK TARGET LINK is made a symbolic link to TARGET before the run and must stay one
# Time stamps TimeStamp="yyyy-mm-ddThh:mm:ss+05:30" are replaced by TimeStamp="(local time)+05:30"
# before outputs are compared; the tool runs with TZ=Asia/Kolkata so that the offset is known.
set -uo pipefail

tool=$1
scratch=$2
shift 2
rm -rf "$scratch"
mkdir -p "$scratch"

status= stdout_file= stdout_match= stderr_match= stderr_file= stdin_file=/dev/null stdin_skip=0
stdout_to=$scratch/stdout
files=() absent=() unchanged=() links=() modes=()
sub() { printf '%s' "${1//\{scratch\}/$scratch}"; }
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  case $1 in
    --status) status=$2; shift 2 ;;
    --stdout) stdout_file=$2; shift 2 ;;
    --stdout-match) stdout_match=$2; shift 2 ;;
    --stderr) stderr_match=$2; shift 2 ;;
    --stderr-file) stderr_file=$2; shift 2 ;;
    --stdin) stdin_file=$2; shift 2 ;;
    --stdin-skip) stdin_skip=$2; shift 2 ;;
    --stdout-full) stdout_to=/dev/full; shift ;;
    --file) files+=("$(sub "$2")" "$3"); shift 3 ;;
    --absent) absent+=("$(sub "$2")"); shift 2 ;;
    --unchanged) unchanged+=("$(sub "$2")"); shift 2 ;;
    --mode) modes+=("$(sub "$2")" "$3"); shift 3 ;;
    --symlink) links+=("$(sub "$2")" "$(sub "$3")"); shift 3 ;;
    *) echo "run_case.sh: unknown check $1" >&2; exit 2 ;;
  esac
done
shift
args=()
for arg in "$@"; do args+=("$(sub "$arg")"); done

for path in "${unchanged[@]}"; do printf 'left as it was\n' >"$path"; done
for ((i = 0; i < ${#modes[@]}; i += 2)); do
  printf 'written before the run\n' >"${modes[i]}"
  chmod "${modes[i + 1]}" "${modes[i]}"
done
for ((i = 0; i < ${#links[@]}; i += 2)); do ln -s "${links[i + 1]}" "${links[i]}"; done

{
  for ((i = 0; i < stdin_skip; i++)); do IFS= read -r _; done
  TZ=Asia/Kolkata "$tool" "${args[@]}" >"$stdout_to" 2>"$scratch/stderr"
} <"$stdin_file"
got=$?
touch "$scratch/stdout"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
mask() {
  sed -E 's/TimeStamp="[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\+05:30"/TimeStamp="(local time)+05:30"/g' "$1"
}
same() {  # same ACTUAL EXPECTED
  if ! cmp -s <(mask "$1") "$2"; then
    fail "$1 differs from $2:"
    diff <(mask "$1") "$2" | head -20
  fi
}

[ "$got" = "$status" ] || fail "exit status $got, expected $status"

if [ -n "$stdout_file" ]; then
  same "$scratch/stdout" "$stdout_file"
elif [ -n "$stdout_match" ]; then
  head -n 1 "$scratch/stdout" | grep -Eq -- "$stdout_match" || fail "stdout does not match $stdout_match"
elif [ -s "$scratch/stdout" ]; then
  fail "unexpected stdout"
fi

if [ -n "$stderr_file" ]; then
  same "$scratch/stderr" "$stderr_file"
elif [ -n "$stderr_match" ]; then
  lines=$(wc -l <"$scratch/stderr")
  [ "$lines" = 1 ] || fail "stderr has $lines lines, expected one"
  grep -Eq -- "$stderr_match" "$scratch/stderr" || fail "stderr does not match $stderr_match"
elif [ -s "$scratch/stderr" ]; then
  fail "unexpected stderr"
fi

for ((i = 0; i < ${#files[@]}; i += 2)); do
  if [ -f "${files[i]}" ]; then same "${files[i]}" "${files[i + 1]}"; else fail "${files[i]} not written"; fi
done
for path in "${absent[@]}"; do
  [ ! -e "$path" ] || fail "$path was written"
  leftovers=$(compgen -G "$path.*.tmp")
  [ -z "$leftovers" ] || fail "temporary file left: $leftovers"
done
for path in "${unchanged[@]}"; do
  [ "$(cat "$path")" = "left as it was" ] || fail "$path was changed"
  leftovers=$(compgen -G "$path.*.tmp")
  [ -z "$leftovers" ] || fail "temporary file left: $leftovers"
done

for ((i = 0; i < ${#links[@]}; i += 2)); do
  [ -L "${links[i]}" ] && [ "$(readlink "${links[i]}")" = "${links[i + 1]}" ] ||
    fail "${links[i]} is no longer a link to ${links[i + 1]}"
  leftovers=$(compgen -G "${links[i]}.*.tmp")
  [ -z "$leftovers" ] || fail "temporary file left: $leftovers"
done
for ((i = 0; i < ${#modes[@]}; i += 2)); do
  mode=$(stat -c %a "${modes[i]}")
  [ "$mode" = "${modes[i + 1]}" ] || fail "${modes[i]} has mode $mode, expected ${modes[i + 1]}"
done

if [ "$failures" -gt 0 ]; then
  echo "--- stdout"; head -40 "$scratch/stdout"
  echo "--- stderr"; cat "$scratch/stderr"
  exit 1
fi
