#!/usr/bin/env bash
# ucforge stopped by a signal before and during its final step, around the
# renames at its end, and after it: the earlier program.lis, romcode.rom and
# ramcode.rom are left as they were and the status is the signal's, or all
# three are the new ones whole; no temporary file is left. Any signal whose
# default action ends the process counts, those that dump a core too (no
# core is written).
#   ucforge_stopped.sh SIGNAL STATUS    (TERM 143, INT 130, HUP 129, QUIT 131, ...)
source "$(dirname "$0")/helpers.sh"
signal=$1
signal_status=$2
case $signal in
  SEGV | BUS | FPE | ILL | ABRT)
    if ! serves_faults "$UCFORGE"; then
      echo "SKIPPED: a build with AddressSanitizer leaves SIG$signal to the sanitizer"
      exit 77
    fi
    ;;
esac
check_default_signals_reach

make_long_program "$scratch/reference" 160000
run_reference "$scratch/reference" "$UCFORGE" long
make_long_program "$scratch/work" 160000

# The point: the console line that the wait starts from, the number of
# temporary files, the wait. Code generation; the start of the final step,
# which writes its three temporary files for some 20 ms, and points while
# it writes; the statistics, which the renames follow; half a second later.
while IFS='|' read -r pattern temporaries delay; do
  label="SIG$signal at \"$pattern\" ${temporaries:+at $temporaries temporary files }+${delay} s"
  put_earlier_outputs "$scratch/work" "${ucforge_outputs[@]}"
  stop_run start_with_default_signals "$scratch/work" "$pattern" "$temporaries" "$delay" "$signal" \
    "$UCFORGE" long
  kept_or_whole "$label ($seen there)" "$status" "$signal_status" \
    "$scratch/work" "${ucforge_outputs[@]}"
done <<'EOF'
*generating the ucode file*||0
file *||0
file *|1|0
file *|1|0.002
file *|1|0.005
file *|1|0.01
*syntax warning*||0
*syntax warning*||0.5
EOF
finish
