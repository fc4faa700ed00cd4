#!/usr/bin/env bash
# Runs one end-to-end case folder and compares what the programs left
# behind byte for byte. A case folder holds:
#   cmd        one command a line: a program name (ucforge or romsmith) and its
#              arguments, split at blanks; '' stands for an empty argument
#   files/     (optional) copied into the working directory before the run
#   parent/    (optional) copied into the folder above the working directory;
#              what the run leaves there is checked only with expected_parent/
#   setup      (optional) a bash script run in the working directory before the
#              commands, for what git cannot hold: hard links, FIFOs
#   stdout     expected standard output of all commands together
#   stdout_to  (optional) a path that standard output goes to instead, such as
#              /dev/full for a console that cannot be written; stdout is then
#              empty
#   stderr     expected standard error of all commands together
#   status     expected exit status of each command, one a line
#   expected/  (optional) files that the working directory must hold afterwards;
#              a file <name>.lines-crc stands for <name> in a short form, where
#              the file is large and its bytes are not what the case is about:
#              the one line that lines_crc.sh prints for it (its line count,
#              its POSIX cksum CRC and its size), so every byte still counts
#   absent     (optional) names, one a line, that must not exist afterwards
#   ignore     (optional) names, one a line, that the run leaves in the working
#              directory with contents that are not compared
#   expected_parent/ (optional) files that the folder above the working
#              directory must hold afterwards; it then holds exactly the
#              entries of parent/ and expected_parent/ besides the working
#              directory
# stdout, stderr and status must be there; an empty one means "must be empty".
# Afterwards the working directory holds exactly the entries of files/ and
# expected/ (<name> for <name>.lines-crc), less the names in absent, plus the
# names in ignore (with what is below them): any other entry, or one of these
# that is missing, fails the case.
#
# A file that differs is shown as a unified diff when both forms are text
# (no NUL byte; control characters shown as ^X, so CR as ^M), else as a
# diff of their bytes (od -c, with offsets).
#
#   UCFORGE=... ROMSMITH=... REBASE=1 tests/e2e/run_case.sh tests/e2e/<kind>/<name>
# runs the case and, instead of comparing, writes what the run left into the
# case folder for review with git diff: stdout, stderr, status, and each file
# of expected/ in its form (the full file, or the short form). An expected
# file that the run did not leave is removed; an entry that the case does not
# name is only reported, for the author to put in expected/, absent or
# ignore. The tests of the build never rebase: tests/CMakeLists.txt empties
# REBASE.
set -u
case_dir=$1
: "${UCFORGE:?}" "${ROMSMITH:?}"
rebase=${REBASE:-}
lines_crc=$(dirname "${BASH_SOURCE[0]}")/lines_crc.sh
short_form=.lines-crc

for required in cmd stdout stderr status; do
  if [ ! -f "$case_dir/$required" ]; then
    echo "CASE INCOMPLETE: $case_dir has no $required file"
    exit 1
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
work=$scratch/root/work
mkdir -p "$work"
[ -d "$case_dir/files" ] && cp -R "$case_dir/files/." "$work/"
[ -d "$case_dir/parent" ] && cp -R "$case_dir/parent/." "$scratch/root/"
if [ -f "$case_dir/setup" ]; then
  setup=$(cd "$case_dir" && pwd)/setup
  if ! (cd "$work" && bash "$setup"); then
    echo "CASE SETUP FAILED: $case_dir/setup"
    exit 1
  fi
fi

: >"$scratch/stdout" >"$scratch/stderr" >"$scratch/status"
stdout_path=$scratch/stdout
[ -f "$case_dir/stdout_to" ] && stdout_path=$(cat "$case_dir/stdout_to")
while IFS= read -r line || [ -n "$line" ]; do
  [ -z "$line" ] && continue
  read -r -a words <<<"$line"
  args=()
  for word in "${words[@]:1}"; do
    if [ "$word" = "''" ]; then args+=(""); else args+=("$word"); fi
  done
  case ${words[0]} in
    ucforge) program=$UCFORGE ;;
    romsmith) program=$ROMSMITH ;;
    *) echo "unknown program ${words[0]} in $case_dir/cmd"; exit 2 ;;
  esac
  (cd "$work" && "$program" "${args[@]}" </dev/null >>"$stdout_path" 2>>"$scratch/stderr")
  echo $? >>"$scratch/status"
done <"$case_dir/cmd"

failed=0
is_text() {  # file
  LC_ALL=C tr -d '\000' <"$1" | cmp -s - "$1"
}
compare() {  # expected actual label
  if ! cmp -s "$1" "$2"; then
    echo "MISMATCH: $3"
    if is_text "$1" && is_text "$2"; then
      diff -u --label "expected $3" --label "actual $3" "$1" "$2" | cat -v | head -40
    else
      diff <(od -A x -c "$1") <(od -A x -c "$2") | head -20
    fi
    failed=1
  fi
}
# The file of the run that an expected file stands for, and the form of it
# that the expected file holds.
actual_name() {  # name below expected/
  echo "${1%"$short_form"}"
}
actual_form() {  # name below expected/ -> a file that holds what the run left, in that form
  local actual
  actual=$work/$(actual_name "$1")
  if [[ $1 == *"$short_form" ]]; then
    bash "$lines_crc" "$actual" >"$scratch/short_form"
    echo "$scratch/short_form"
  else
    echo "$actual"
  fi
}
expected_files() {
  [ -d "$case_dir/expected" ] && find "$case_dir/expected" -type f -print0
}

if [ "$rebase" = 1 ]; then
  cp "$scratch/stdout" "$scratch/stderr" "$scratch/status" "$case_dir/"
  while IFS= read -r -d '' file; do
    name=${file#"$case_dir/expected/"}
    if [ -f "$work/$(actual_name "$name")" ]; then
      cp "$(actual_form "$name")" "$file"
    else
      echo "REMOVED: expected/$name, the run left no $(actual_name "$name")"
      rm "$file"
    fi
  done < <(expected_files)
else
  compare "$case_dir/stdout" "$scratch/stdout" stdout
  compare "$case_dir/stderr" "$scratch/stderr" stderr
  compare "$case_dir/status" "$scratch/status" status
  while IFS= read -r -d '' file; do
    name=${file#"$case_dir/expected/"}
    if [ ! -f "$work/$(actual_name "$name")" ]; then
      echo "MISSING: $(actual_name "$name")"
      failed=1
    else
      compare "$file" "$(actual_form "$name")" "$name"
    fi
  done < <(expected_files)
fi
if [ -f "$case_dir/absent" ]; then
  while IFS= read -r name || [ -n "$name" ]; do
    [ -z "$name" ] && continue
    if [ -e "$work/$name" ]; then echo "UNEXPECTED: $name exists"; failed=1; fi
  done <"$case_dir/absent"
fi

# The entries below a folder, one path a line, relative to it.
entries() {
  [ -d "$1" ] && (cd "$1" && find . -mindepth 1 | sed 's|^\./||')
}
if [ -d "$case_dir/expected_parent" ]; then
  while IFS= read -r -d '' file; do
    name=${file#"$case_dir/expected_parent/"}
    if [ ! -f "$scratch/root/$name" ]; then
      echo "MISSING: ../$name"
      failed=1
    else
      compare "$file" "$scratch/root/$name" "../$name"
    fi
  done < <(find "$case_dir/expected_parent" -type f -print0)
  extra=$(comm -13 <( (entries "$case_dir/parent"; entries "$case_dir/expected_parent") | LC_ALL=C sort -u) \
    <(entries "$scratch/root" | grep -v '^work\(/\|$\)' | LC_ALL=C sort))
  if [ -n "$extra" ]; then
    echo "EXTRA ENTRY: ../$extra"
    failed=1
  fi
fi
# The names of a list file, blank lines skipped.
names() {
  [ -f "$1" ] && grep -v '^$' "$1"
}
declare -A wanted=() ignored=()
while IFS= read -r name; do wanted[$name]=1; done < <(
  entries "$case_dir/files"
  entries "$case_dir/expected" | while IFS= read -r name; do actual_name "$name"; done
)
while IFS= read -r name; do unset "wanted[$name]"; done < <(names "$case_dir/absent")
while IFS= read -r name; do wanted[$name]=1; ignored[$name]=1; done < <(names "$case_dir/ignore")
declare -A left=()
while IFS= read -r name; do left[$name]=1; done < <(entries "$work")
below_ignored() {  # path
  local path=$1
  while [[ $path == */* ]]; do
    path=${path%/*}
    [ -n "${ignored[$path]:-}" ] && return 0
  done
  return 1
}
sorted() { printf '%s\n' "$@" | LC_ALL=C sort; }
while IFS= read -r name; do
  [ -z "$name" ] && continue
  if [ -z "${wanted[$name]:-}" ] && ! below_ignored "$name"; then
    echo "EXTRA ENTRY: $name"
    failed=1
  fi
done < <(sorted "${!left[@]}")
while IFS= read -r name; do
  [ -z "$name" ] && continue
  if [ -z "${left[$name]:-}" ]; then
    echo "MISSING ENTRY: $name"
    failed=1
  fi
done < <(sorted "${!wanted[@]}")

if [ "$rebase" = 1 ]; then
  echo "REBASED: $case_dir (review with git diff)"
elif [ $failed -ne 0 ]; then
  echo "--- stdout"; cat "$scratch/stdout"; echo "--- stderr"; cat "$scratch/stderr"
  echo "--- status"; cat "$scratch/status"
fi
exit $failed
