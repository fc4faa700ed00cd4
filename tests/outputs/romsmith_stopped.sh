#!/usr/bin/env bash
# romsmith writing an EEPROM image of 512 MiB (-e 1048576) stopped by a
# signal whose default action ends the process (those that dump a core
# too; no core is written here): SIGTERM and SIGINT at several points,
# SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU and SIGABRT while it writes both
# temporary files and at its summary, the other signals, the real-time
# ones and the faults sent by kill while it writes (the faults are never
# blocked, so at the renames they may leave a mix). The earlier otp.dat
# and eeprom.dat are left as they were and the status is the signal's, or
# both are the new ones whole; no temporary file is left.
source "$(dirname "$0")/helpers.sh"
check_default_signals_reach

make_image_inputs "$scratch/reference"
run_reference "$scratch/reference" "$ROMSMITH" -e 1048576
make_image_inputs "$scratch/work"

# The signal, and the point: the console line that the wait starts from,
# the number of temporary files, the wait. otp.dat's temporary file comes
# first; the image's once the image is built, and it is written for a
# second or so; the console comes out in one piece just before the
# renames.
while IFS='|' read -r signal status_of_signal pattern temporaries delay; do
  label="SIG$signal ${pattern:+at \"$pattern\" }"
  label+="${temporaries:+at $temporaries temporary files }+${delay} s"
  case $signal in
    SEGV | BUS | FPE | ILL | ABRT)
      if ! serves_faults "$ROMSMITH"; then
        echo "SKIPPED: $label: a build with AddressSanitizer leaves it to the sanitizer"
        continue
      fi
      ;;
  esac
  put_earlier_outputs "$scratch/work" "${romsmith_outputs[@]}"
  stop_run start_with_default_signals "$scratch/work" "$pattern" "$temporaries" "$delay" "$signal" \
    "$ROMSMITH" -e 1048576
  kept_or_whole "$label ($seen there)" "$status" "$status_of_signal" \
    "$scratch/work" "${romsmith_outputs[@]}"
done <<'EOF'
TERM|143|||0.05
TERM|143||2|0
TERM|143||2|0.3
TERM|143|eeprom size*||0
INT|130|||0.05
INT|130||2|0
INT|130|eeprom size*||0
TERM|143|eeprom size*||0.5
QUIT|131||2|0
QUIT|131|eeprom size*||0
USR1|138||2|0
USR1|138|eeprom size*||0
ALRM|142||2|0
ALRM|142|eeprom size*||0
XCPU|152||2|0
XCPU|152|eeprom size*||0
ABRT|134||2|0
ABRT|134|eeprom size*||0
USR2|140||2|0
PWR|158||2|0
STKFLT|144||2|0
VTALRM|154||2|0
PROF|155||2|0
IO|157||2|0
RTMIN|162||2|0
RTMAX|192||2|0
SYS|159||2|0
TRAP|133||2|0
BUS|135||2|0
FPE|136||2|0
ILL|132||2|0
SEGV|139||2|0
EOF
finish
