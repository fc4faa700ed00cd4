#!/usr/bin/env bash
# Under a file-size limit that the final outputs exceed (ulimit -f 1: 1024
# bytes; romcode.rom and the EEPROM image are larger), the limit is a write
# error with today's message and code, not a SIGXFSZ: the earlier outputs
# stay, no temporary file is left.
source "$(dirname "$0")/helpers.sh"

expect_file() {  # LABEL EXPECTED ACTUAL
  cmp -s "$2" "$3" || { fail "$1 differs:"; diff "$2" "$3" | head -5; }
}

make_demo_program "$scratch/ucforge/work"
put_earlier_outputs "$scratch/ucforge/work" "${ucforge_outputs[@]}"
(cd "$scratch/ucforge/work" && ulimit -f 1 &&
  exec "$UCFORGE" demo >"$scratch/ucforge/stdout" 2>"$scratch/ucforge/stderr")
status=$?
[ $status -eq 243 ] || fail "ucforge under ulimit -f 1: status $status, expected 243"
kept_or_whole "ucforge under ulimit -f 1" $status 243 "$scratch/ucforge/work" \
  "${ucforge_outputs[@]}"
printf '*** Fatal Translator error: Failed to create bin file\n' >"$scratch/ucforge/expected"
expect_file "ucforge's standard error" "$scratch/ucforge/expected" "$scratch/ucforge/stderr"

# The summary lines of a run without the limit, then the refusal.
make_image_inputs "$scratch/romsmith/reference"
run_reference "$scratch/romsmith/reference" "$ROMSMITH" -e 4096
make_image_inputs "$scratch/romsmith/work"
put_earlier_outputs "$scratch/romsmith/work" "${romsmith_outputs[@]}"
(cd "$scratch/romsmith/work" && ulimit -f 1 &&
  exec "$ROMSMITH" -e 4096 >"$scratch/romsmith/stdout" 2>"$scratch/romsmith/stderr")
status=$?
[ $status -eq 1 ] || fail "romsmith under ulimit -f 1: status $status, expected 1"
kept_or_whole "romsmith under ulimit -f 1" $status 1 "$scratch/romsmith/work" \
  "${romsmith_outputs[@]}"
{ cat "$scratch/romsmith/reference.stdout"; echo 'cannot write file eeprom.dat'; } \
  >"$scratch/romsmith/expected"
expect_file "romsmith's standard output" "$scratch/romsmith/expected" "$scratch/romsmith/stdout"
expect_file "romsmith's standard error" /dev/null "$scratch/romsmith/stderr"
finish
