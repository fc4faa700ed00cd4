#!/usr/bin/env bash
# Runs one end-to-end case folder and compares what the programs left
# behind byte for byte. A case folder holds:
#   cmd        one command a line: a program name (ucforge or romsmith) and its
#              arguments, split at blanks; '' stands for an empty argument
#   files/     (optional) copied into the working directory before the run
#   parent/    (optional) copied into the folder above the working directory
#   stdout     (optional) expected standard output of all commands together
#   stdout_to  (optional) a path that standard output goes to instead, such as
#              /dev/full for a console that cannot be written
#   stderr     (optional) expected standard error of all commands together
#   status     (optional) expected exit status of each command, one a line
#   expected/  (optional) files that the working directory must hold afterwards
#   absent     (optional) names, one a line, that must not exist afterwards
set -u
case_dir=$1
: "${UCFORGE:?}" "${ROMSMITH:?}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
work=$scratch/root/work
mkdir -p "$work"
[ -d "$case_dir/files" ] && cp -R "$case_dir/files/." "$work/"
[ -d "$case_dir/parent" ] && cp -R "$case_dir/parent/." "$scratch/root/"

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
[ -f "$case_dir/stdout" ] && compare "$case_dir/stdout" "$scratch/stdout" stdout
[ -f "$case_dir/stderr" ] && compare "$case_dir/stderr" "$scratch/stderr" stderr
[ -f "$case_dir/status" ] && compare "$case_dir/status" "$scratch/status" status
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
if [ $failed -ne 0 ]; then
  echo "--- stdout"; cat "$scratch/stdout"; echo "--- stderr"; cat "$scratch/stderr"
  echo "--- status"; cat "$scratch/status"
fi
exit $failed
