#!/usr/bin/env bash
# A SIGINT that was ignored when the program started stays ignored (nohup,
# a background job of a script): a SIGINT while the final outputs are being
# written changes nothing, the run ends 0 with the new outputs whole.
source "$(dirname "$0")/helpers.sh"

make_long_program "$scratch/ucforge/reference" 160000
run_reference "$scratch/ucforge/reference" "$UCFORGE" long
make_long_program "$scratch/ucforge/work" 160000
put_earlier_outputs "$scratch/ucforge/work" "${ucforge_outputs[@]}"
stop_run start_with_int_ignored "$scratch/ucforge/work" 'file *' 1 0 INT "$UCFORGE" long
kept_or_whole "ucforge, SIGINT ignored ($seen temporary files there)" $status 0 \
  "$scratch/ucforge/work" "${ucforge_outputs[@]}"

make_image_inputs "$scratch/romsmith/reference"
run_reference "$scratch/romsmith/reference" "$ROMSMITH" -e 131072
make_image_inputs "$scratch/romsmith/work"
put_earlier_outputs "$scratch/romsmith/work" "${romsmith_outputs[@]}"
stop_run start_with_int_ignored "$scratch/romsmith/work" '' 2 0 INT "$ROMSMITH" -e 131072
kept_or_whole "romsmith, SIGINT ignored ($seen temporary files there)" $status 0 \
  "$scratch/romsmith/work" "${romsmith_outputs[@]}"
finish
