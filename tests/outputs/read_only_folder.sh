#!/usr/bin/env bash
# A folder that takes no new file (mode 0555) holding the inputs and, from
# an earlier run, every file the run writes (mode 0666): no temporary file
# can be made there, so the outputs are written in place, and the run ends
# 0 with them whole, as it always did. Root ignores the folder's mode, so as root the
# programs run as nobody (65534); without setpriv the test is skipped.
source "$(dirname "$0")/helpers.sh"
runner=()
if [ "$(id -u)" -eq 0 ]; then
  if ! command -v setpriv >/dev/null; then
    echo "SKIPPED: running as root, and setpriv (util-linux) is missing to run as nobody"
    exit 77
  fi
  runner=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 0755 "$scratch"
fi

# Runs the program in DIR, a copy of the reference folder whose every file
# is an earlier output (the reference's, emptied) or an input, made
# read-only; the outputs must be the reference's again.
check_read_only_run() {  # LABEL DIR NAMES_WRITTEN ... -- PROGRAM ARG...
  local label=$1 dir=$2 name
  shift 2
  mkdir -p "$dir"
  cp -R "$dir/../reference/." "$dir/"
  while [ "$1" != -- ]; do
    : >"$dir/$1"
    shift
  done
  shift
  chmod 0666 "$dir"/*
  chmod 0555 "$dir"
  if "${runner[@]}" touch "$dir/new" 2>/dev/null; then
    echo "$label: the runner can make a file in a folder of mode 0555"
    exit 1
  fi
  (cd "$dir" && exec "${runner[@]}" "$@" >../stdout 2>../stderr)
  local status=$?
  echo "$label: status $status"
  [ $status -eq 0 ] || fail "$label: status $status: $(cat "$dir/../stdout" "$dir/../stderr")"
  cmp -s "$dir/../reference.stdout" "$dir/../stdout" || fail "$label: another console"
  for name in "$dir/../reference"/*; do
    name=${name##*/}
    cmp -s "$dir/../reference/$name" "$dir/$name" || fail "$label: $name is not the reference's"
  done
  no_temporaries "$label" "$dir"
  chmod 0755 "$dir"
}

make_demo_program "$scratch/ucforge/reference"
run_reference "$scratch/ucforge/reference" "$UCFORGE" demo
check_read_only_run "ucforge in a read-only folder" "$scratch/ucforge/work" \
  demo.list demo.icode demo.rom "${ucforge_outputs[@]}" -- "$UCFORGE" demo

make_image_inputs "$scratch/romsmith/reference"
run_reference "$scratch/romsmith/reference" "$ROMSMITH"
check_read_only_run "romsmith in a read-only folder" "$scratch/romsmith/work" \
  "${romsmith_outputs[@]}" -- "$ROMSMITH"
finish
