#!/usr/bin/env bash
# Standard output a pipe whose reader leaves after one byte, or before the
# first: a console that cannot be written is a failed run (ucforge 246, the
# log's code; romsmith 1) that leaves the earlier outputs, or, when every
# line was written before the reader left, a run that ends 0 with the new
# outputs whole. Never a SIGPIPE, never a temporary file. Who wins the race
# varies, so each is run several times.
source "$(dirname "$0")/helpers.sh"

make_demo_program "$scratch/ucforge/reference"
run_reference "$scratch/ucforge/reference" "$UCFORGE" demo
make_demo_program "$scratch/ucforge/work"
make_image_inputs "$scratch/romsmith/reference"
run_reference "$scratch/romsmith/reference" "$ROMSMITH" -e 4096
make_image_inputs "$scratch/romsmith/work"

for run in 1 2 3 4 5 6; do
  put_earlier_outputs "$scratch/ucforge/work" "${ucforge_outputs[@]}"
  (cd "$scratch/ucforge/work" && "$UCFORGE" demo 2>/dev/null | head -c 1 >/dev/null
    exit "${PIPESTATUS[0]}")
  kept_or_whole "ucforge | head -c 1, run $run" $? 246 \
    "$scratch/ucforge/work" "${ucforge_outputs[@]}"

  put_earlier_outputs "$scratch/romsmith/work" "${romsmith_outputs[@]}"
  (cd "$scratch/romsmith/work" && "$ROMSMITH" -e 4096 | head -c 1 >/dev/null
    exit "${PIPESTATUS[0]}")
  kept_or_whole "romsmith | head -c 1, run $run" $? 1 \
    "$scratch/romsmith/work" "${romsmith_outputs[@]}"

  put_earlier_outputs "$scratch/romsmith/work" "${romsmith_outputs[@]}"
  (cd "$scratch/romsmith/work" && "$ROMSMITH" -e 4096 | true
    exit "${PIPESTATUS[0]}")
  kept_or_whole "romsmith | true, run $run" $? 1 \
    "$scratch/romsmith/work" "${romsmith_outputs[@]}"
done
finish
