#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a user finds there:
# both manual pages with an entry for every option, and the demo script,
# which must find the installed programs by itself and never touch a folder
# it did not make.
#   installed_demo.sh BUILD_DIR BINDIR MANDIR DOCDIR EXPECTED_DEMO_DIR
# BINDIR, MANDIR and DOCDIR are the install folders relative to the prefix;
# EXPECTED_DEMO_DIR holds the files the demo's ucforge run must write, some
# in the short form <name>.lines-crc of the end-to-end cases (lines_crc.sh).
set -u
lines_crc=${BASH_SOURCE[0]%/*}/../e2e/lines_crc.sh
build=$1
bindir=$2
mandir=$3
docdir=$4
expected=$5
# The pages are rendered to find their entries.
if ! command -v groff >/dev/null; then
  echo "groff is missing (Debian package groff-base)"
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
if ! cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log"
  exit 1
fi

failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

# Every option has an entry of its own: a tag at the section's indent (7
# columns), its text at the entry's (14), behind the tag or on the next line.
check_entries() {  # PAGE TAG...
  local page=$1 text tag
  shift
  if [ ! -f "$page" ]; then
    fail "$page is not installed"
    return
  fi
  text=$(groff -man -Tutf8 -P-cbou "$page" 2>&1)
  for tag in "$@"; do
    awk -v tag="       $tag" '
      tagged && /^              [^ ]/ { found = 1 }
      { tagged = 0 }
      index($0, tag) == 1 {
        rest = substr($0, length(tag) + 1)
        if (rest == "") tagged = 1
        else if (match(rest, /^ +[^ ]/) && length(tag) + RLENGTH == 15) found = 1
      }
      END { exit !found }' <<<"$text" || fail "$(basename "$page") has no entry for $tag"
  done
}
check_entries "$prefix/$mandir/man1/ucforge.1" \
  source -0 "-W, -w" "-d name, -D name" "'>' logfile"
check_entries "$prefix/$mandir/man1/romsmith.1" \
  -p -c -n "-k[len] pwfile" -s "-i ivfile" "-e n" "-o otpsize" -f "-l[h]" "-r n" \
  "-t blockfile" "-z, -z1, -z2" "-h, -?"

for program in ucforge romsmith; do
  [ -x "$prefix/$bindir/$program" ] || fail "$program is not installed in $bindir"
done

demo=$prefix/$docdir/examples/run_demo.sh
[ -x "$demo" ] || fail "run_demo.sh is not installed as a program"

# Programs that must never run: they stand first on PATH, or in the
# variables, where a case expects the script to pass them by.
decoys=$scratch/decoys
mkdir "$decoys"
for program in ucforge romsmith; do
  printf '#!/bin/sh\necho "decoy %s ran"\nexit 99\n' "$program" >"$decoys/$program"
  chmod +x "$decoys/$program"
done
# A copy of the examples outside any installation.
cp -R "$prefix/$docdir/examples" "$scratch/loose_examples"

# Runs the demo script as a user would: in a folder of its own, without the
# build's programs anywhere on PATH. Leaves its output in $scratch/run.
run_demo() {  # SCRIPT PATH UCFORGE ROMSMITH [FOLDER]
  local script=$1 path=$2 ucforge=$3 romsmith=$4
  shift 4
  rm -rf "$scratch/run"
  mkdir "$scratch/run"
  (
    cd "$scratch/run" || exit 1
    unset UCFORGE ROMSMITH
    [ -n "$ucforge" ] && export UCFORGE=$ucforge
    [ -n "$romsmith" ] && export ROMSMITH=$romsmith
    PATH=$path "$BASH" "$script" "$@" </dev/null >"$scratch/stdout" 2>"$scratch/stderr"
  )
}

# The demo's images were built by the programs named, and ucforge wrote the
# files of the end-to-end demo case.
check_demo_output() {  # CASE WORK_DIR
  local name=$1 work=$2 file output
  for file in "$expected"/*; do
    output=$(basename "$file")
    if [[ $output == *.lines-crc ]]; then
      output=${output%.lines-crc}
      [ -f "$work/$output" ] && bash "$lines_crc" "$work/$output" | cmp -s "$file" - ||
        fail "$name: $output differs"
    else
      cmp -s "$file" "$work/$output" || fail "$name: $output differs"
    fi
  done
  for file in otp.dat eeprom.dat; do
    [ -s "$work/$file" ] || fail "$name: no $file"
  done
  grep -q decoy "$scratch/stdout" && fail "$name: a decoy program ran"
}

system_path=/usr/bin:/bin
# name | script | PATH | UCFORGE | ROMSMITH: each case must pass and use the
# programs it names.
while IFS='|' read -r name script path ucforge romsmith; do
  run_demo "$script" "$path" "$ucforge" "$romsmith" out
  status=$?
  if [ $status -ne 0 ]; then
    fail "$name: exit $status"
    cat "$scratch/stdout" "$scratch/stderr"
    continue
  fi
  check_demo_output "$name" "$scratch/run/out/work"
done <<EOF
installed, no variables, decoys on PATH|$demo|$decoys:$system_path||
outside an installation, programs on PATH|$scratch/loose_examples/run_demo.sh|$prefix/$bindir:$system_path||
variables win over the installation|$demo|$decoys:$system_path|$prefix/$bindir/ucforge|$prefix/$bindir/romsmith
EOF

# Each variable is honoured before the prefix's program.
run_demo "$demo" "$system_path" "$decoys/ucforge" "" out
grep -q "decoy ucforge ran" "$scratch/stdout" || fail "UCFORGE is not honoured"
run_demo "$demo" "$system_path" "" "$decoys/romsmith" out
grep -q "decoy romsmith ran" "$scratch/stdout" || fail "ROMSMITH is not honoured"

# Without a folder, a new one in the current folder, named on the console.
run_demo "$demo" "$system_path" "" ""
status=$?
made=("$scratch"/run/ucforge-demo.*)
if [ $status -ne 0 ] || [ ${#made[@]} -ne 1 ] || [ ! -d "${made[0]}" ]; then
  fail "without a folder: exit $status, made: ${made[*]}"
else
  check_demo_output "without a folder" "${made[0]}/work"
  grep -qxF "== output in ${made[0]}" "$scratch/stdout" || fail "without a folder: not named"
fi

# A folder that holds something is refused and kept as it was; so is a file.
mkdir -p "$scratch/run_keep/kept"
echo mine >"$scratch/run_keep/kept/file"
echo mine >"$scratch/run_keep/plain"
for target in kept plain; do
  (cd "$scratch/run_keep" && PATH=$system_path "$BASH" "$demo" "$target" >/dev/null 2>&1)
  status=$?
  [ $status -eq 1 ] || fail "$target: exit $status, not refused"
done
[ "$(ls -A "$scratch/run_keep/kept")" = file ] && [ "$(cat "$scratch/run_keep/kept/file")" = mine ] ||
  fail "a folder that held a file was changed"
[ "$(cat "$scratch/run_keep/plain")" = mine ] || fail "a file named as the folder was changed"

# No program anywhere: one message, and no folder. PATH holds only what the
# script needs up to its search, so a ucforge of the system cannot count.
mkdir "$scratch/tools"
ln -s "$(command -v dirname)" "$scratch/tools/dirname"
run_demo "$scratch/loose_examples/run_demo.sh" "$scratch/tools" "" ""
status=$?
[ $status -ne 0 ] || fail "without programs: exit 0"
grep -qF "run_demo.sh: cannot find ucforge" "$scratch/stderr" || fail "without programs: no message"
[ -z "$(ls -A "$scratch/run")" ] || fail "without programs: a folder was made"

exit $failed
