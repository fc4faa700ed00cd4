#!/usr/bin/env bash
# Checks that the example blocks of the README show the files of the
# end-to-end cases they name, exactly, so the two cannot drift apart.
#   readme_examples.sh README E2E_DIR
# A checked block is a fenced block right behind a comment line of one of
# two kinds:
#   <!-- example: <path of a file below E2E_DIR> -->
#       the block shows the file itself; its CR LF line ends count as the
#       README's LF.
#   <!-- example-od: <path of an image file below E2E_DIR> -->
#       the block shows what the README's inspection recipe (od_recipe
#       below, which the README must hold word for word) prints for the
#       file, a .dat file of one byte a line.
set -u
readme=$1
e2e_dir=$2

od_recipe="tr -d '\\r' < eeprom.dat | sed 's/^/\\\\x/' | xargs -d '\\n' printf %b | od -A x -t x1 -v"
od_dump() {  # the recipe over the file $1
  tr -d '\r' <"$1" | sed 's/^/\\x/' | xargs -d '\n' printf %b | od -A x -t x1 -v
}

blocks=$(mktemp -d)
trap 'rm -rf "$blocks"' EXIT

# Each marked block goes to a file of its own; names lists
# "<number> <kind> <path>", the kind being example or example-od.
if ! awk -v dir="$blocks" '
  state == 0 && /^<!-- example(-od)?: .* -->$/ {
    path = $0
    kind = ($0 ~ /^<!-- example-od: /) ? "example-od" : "example"
    sub(/^<!-- example(-od)?: /, "", path)
    sub(/ -->$/, "", path)
    count++
    print count, kind, path > (dir "/names")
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
while read -r number kind path; do
  file=$e2e_dir/$path
  if [ ! -f "$file" ]; then
    echo "README: the example block $path names no file of a case"
    failed=1
    continue
  fi
  if [ "$kind" = example-od ]; then
    if ! grep -qF -- "$od_recipe" "$readme"; then
      echo "README: the inspection recipe is not the one that the example-od blocks are checked with:"
      echo "  $od_recipe"
      failed=1
    fi
    od_dump "$file" >"$blocks/$number.shown"
  else
    sed 's/\r$//' "$file" >"$blocks/$number.shown"
  fi
  if ! cmp -s "$blocks/$number.shown" "$blocks/$number"; then
    echo "README: the $kind block $path differs from the case's file:"
    diff "$blocks/$number.shown" "$blocks/$number" | head -20
    failed=1
  fi
done <"$blocks/names"
exit $failed
