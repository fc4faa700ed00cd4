#!/usr/bin/env bash
# Checks that the example blocks of the README show the files of the
# end-to-end cases they name, exactly, so the two cannot drift apart.
#   readme_examples.sh README E2E_DIR
# A checked block is a fenced block right behind a comment line
#   <!-- example: <path of a file below E2E_DIR> -->
# The file's CR LF line ends count as the README's LF.
set -u
readme=$1
e2e_dir=$2

blocks=$(mktemp -d)
trap 'rm -rf "$blocks"' EXIT

# Each marked block goes to a file of its own; names lists "<number> <path>".
if ! awk -v dir="$blocks" '
  state == 0 && /^<!-- example: .* -->$/ {
    path = $0
    sub(/^<!-- example: /, "", path)
    sub(/ -->$/, "", path)
    count++
    print count, path > (dir "/names")
    state = 1
    next
  }
  state == 1 {
    if ($0 !~ /^```/) { print "README: no fenced block behind the marker of " path; bad = 1; exit }
    printf "" > (dir "/" count)
    state = 2
    next
  }
  state == 2 {
    if ($0 ~ /^```$/) { state = 0; next }
    print > (dir "/" count)
  }
  END {
    if (!bad && state != 0) { print "README: the block of " path " is not closed"; bad = 1 }
    exit bad
  }' "$readme"; then
  exit 1
fi

if [ ! -s "$blocks/names" ]; then
  echo "README: no example block marked"
  exit 1
fi

failed=0
while read -r number path; do
  file=$e2e_dir/$path
  if [ ! -f "$file" ]; then
    echo "README: the example block $path names no file of a case"
    failed=1
  elif ! sed 's/\r$//' "$file" | cmp -s - "$blocks/$number"; then
    echo "README: the example block $path differs from the case's file:"
    sed 's/\r$//' "$file" | diff - "$blocks/$number" | head -20
    failed=1
  fi
done <"$blocks/names"
exit $failed
