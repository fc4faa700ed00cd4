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
#   expected/  (optional) files that the working directory must hold afterwards
#   absent     (optional) names, one a line, that must not exist afterwards
#   ignore     (optional) names, one a line, that the run leaves in the working
#              directory with contents that are not compared
#   expected_parent/ (optional) files that the folder above the working
#              directory must hold afterwards; it then holds exactly the
#              entries of parent/ and expected_parent/ besides the working
#              directory
# stdout, stderr and status must be there; an empty one means "must be empty".
# Afterwards the working directory holds exactly the entries of files/ and
# expected/, less the names in absent, plus the names in ignore (with what is
# below them): any other entry, or one of these that is missing, fails the case.
set -u
case_dir=$1
: "${UCFORGE:?}" "${ROMSMITH:?}"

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
compare() {  # expected actual label
  if ! cmp -s "$1" "$2"; then
    echo "MISMATCH: $3"
    diff <(od -An -c "$1") <(od -An -c "$2") | head -20
    failed=1
  fi
}
compare "$case_dir/stdout" "$scratch/stdout" stdout
compare "$case_dir/stderr" "$scratch/stderr" stderr
compare "$case_dir/status" "$scratch/status" status
if [ -d "$case_dir/expected" ]; then
  while IFS= read -r -d '' file; do
    name=${file#"$case_dir/expected/"}
    if [ ! -f "$work/$name" ]; then
      echo "MISSING: $name"
      failed=1
    else
      compare "$file" "$work/$name" "$name"
    fi
  done < <(find "$case_dir/expected" -type f -print0)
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
while IFS= read -r name; do wanted[$name]=1; done < <(entries "$case_dir/files"; entries "$case_dir/expected")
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

if [ $failed -ne 0 ]; then
  echo "--- stdout"; cat "$scratch/stdout"; echo "--- stderr"; cat "$scratch/stderr"
  echo "--- status"; cat "$scratch/status"
fi
exit $failed
