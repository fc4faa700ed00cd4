#!/usr/bin/env bash
# Two runs with different inputs started together in one folder, a number
# of times: both end 0, and each final output is afterwards the whole output
# of one of them, never a mix of both.
source "$(dirname "$0")/helpers.sh"

# Each named file in DIR equals the one in one of the two reference folders.
from_one_run() {  # LABEL DIR REFERENCE_A REFERENCE_B NAME...
  local label=$1 dir=$2 a=$3 b=$4 name
  shift 4
  for name in "$@"; do
    cmp -s "$a/$name" "$dir/$name" || cmp -s "$b/$name" "$dir/$name" ||
      fail "$label: $name is neither run's whole output"
  done
}

# Both background runs ended 0.
both_ended_0() {  # LABEL PID PID
  local pid
  for pid in "$2" "$3"; do
    wait "$pid" || fail "$1: a run ended $?"
  done
}

make_long_program "$scratch/ucforge_a" 20000 a
run_reference "$scratch/ucforge_a" "$UCFORGE" a
make_long_program "$scratch/ucforge_b" 30000 b
run_reference "$scratch/ucforge_b" "$UCFORGE" b
make_long_program "$scratch/ucforge" 20000 a
make_long_program "$scratch/ucforge" 30000 b

make_image_inputs "$scratch/romsmith_a"
run_reference "$scratch/romsmith_a" "$ROMSMITH" -e 8192
make_image_inputs "$scratch/romsmith_b"
run_reference "$scratch/romsmith_b" "$ROMSMITH" -e 16384
make_image_inputs "$scratch/romsmith"

for run in 1 2 3 4 5 6 7 8; do
  (cd "$scratch/ucforge" && exec "$UCFORGE" a >/dev/null 2>&1) &
  first=$!
  (cd "$scratch/ucforge" && exec "$UCFORGE" b >/dev/null 2>&1) &
  both_ended_0 "ucforge a and b, run $run" $first $!
  from_one_run "ucforge a and b, run $run" "$scratch/ucforge" "$scratch/ucforge_a" \
    "$scratch/ucforge_b" "${ucforge_outputs[@]}"
  no_temporaries "ucforge a and b, run $run" "$scratch/ucforge"

  (cd "$scratch/romsmith" && exec "$ROMSMITH" -e 8192 >/dev/null 2>&1) &
  first=$!
  (cd "$scratch/romsmith" && exec "$ROMSMITH" -e 16384 >/dev/null 2>&1) &
  both_ended_0 "romsmith -e 8192 and -e 16384, run $run" $first $!
  from_one_run "romsmith -e 8192 and -e 16384, run $run" "$scratch/romsmith" \
    "$scratch/romsmith_a" "$scratch/romsmith_b" "${romsmith_outputs[@]}"
  no_temporaries "romsmith -e 8192 and -e 16384, run $run" "$scratch/romsmith"
done
finish
