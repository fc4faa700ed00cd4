#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that the installed
# README leads nowhere outside the installation: every relative link
# reaches an installed file, and it names no part of the source tree that
# is not installed (a top-level folder or file, an end-to-end case) and
# holds none of the marker lines of the README's example blocks.
#   installed_readme.sh BUILD_DIR DOCDIR SOURCE_DIR E2E_DIR
set -u
build=$1
docdir=$2
source=$3
e2e=$4

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if ! cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log"
  exit 1
fi
docs=$scratch/prefix/$docdir
readme=$docs/README.md
if [ ! -f "$readme" ]; then
  echo "FAILED: no README.md in $docdir"
  exit 1
fi

failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

grep -n '^<!-- example' "$readme" | sed 's/^/FAILED: a marker line: /' | grep . && failed=1

# Relative links lead to installed files; web links and anchors are left.
while read -r target; do
  case $target in
    http://* | https://* | mailto:* | '#'*) continue ;;
  esac
  [ -e "$docs/${target%%#*}" ] || fail "the link ($target) leads to nothing installed"
done < <(grep -o '](\([^)]*\))' "$readme" | sed 's/^](//; s/)$//')

# A name counts where no character of a path stands right before it, so
# share/man/man1 does not name the source tree's man/; a name that ends in
# a slash names a folder and may run on into a path.
names_in_readme() {  # NAME: the README lines that name it
  local end='([^A-Za-z0-9_]|$)'
  [[ $1 == */ ]] && end=
  grep -nE "(^|[^A-Za-z0-9_./-])$(sed 's/[.]/[.]/g' <<<"$1")$end" "$readme"
}
for entry in "$source"/* "$source"/.[!.]*; do
  [ -e "$entry" ] || continue
  name=$(basename "$entry")
  case $name in
    .git | build | build-*) continue ;;  # no part of the sources
  esac
  [ -e "$docs/$name" ] && continue
  [ -d "$entry" ] && name=$name/
  names_in_readme "$name" | sed "s|^|FAILED: names $name, which is not installed: |" | grep . &&
    failed=1
done
for case_dir in "$e2e"/*/*/; do
  name=${case_dir#"$e2e"/}
  name=${name%/}
  names_in_readme "$name" | sed "s|^|FAILED: names the case $name: |" | grep . && failed=1
done
exit $failed
