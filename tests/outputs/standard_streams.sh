#!/usr/bin/env bash
# Outputs and the standard streams. eeprom.dat a link to the file of
# standard output: a pipe is no regular file and takes the image directly,
# the run ends 0; a regular file there is refused as the same file as
# standard output (or error), and is kept. Closed standard streams: no file
# of the run takes their numbers, so no console line goes into the list,
# intermediate code or ucode file; a closed standard output or error is a
# console that cannot be written (ucforge 246, romsmith 1) and nothing is
# committed, while a closed standard input, never read, changes nothing.
source "$(dirname "$0")/helpers.sh"

make_image_inputs "$scratch/romsmith/reference"
run_reference "$scratch/romsmith/reference" "$ROMSMITH"
make_image_inputs "$scratch/romsmith/work"
make_demo_program "$scratch/ucforge/reference"
run_reference "$scratch/ucforge/reference" "$UCFORGE" demo
make_demo_program "$scratch/ucforge/work"

# The text of the link eeprom.dat; where standard output and standard
# error go (a pipe, or a file that holds a line already); the status; and
# for a refusal, its line.
dir=$scratch/romsmith/work
reference=$scratch/romsmith/reference
while IFS='|' read -r text out err status_expected refusal; do
  label="eeprom.dat a link to $text, standard output $out, standard error $err"
  put_earlier_outputs "$dir" otp.dat
  rm -f "$dir/eeprom.dat"
  ln -s "$text" "$dir/eeprom.dat"
  for stream in out err; do
    printf 'earlier standard %s\n' $stream >"$scratch/std$stream"
  done
  if [ "$out" = pipe ]; then
    (cd "$dir" && "$ROMSMITH" 2>>"$scratch/stderr" | cat >"$scratch/pipe"
      exit "${PIPESTATUS[0]}")
  else
    (cd "$dir" && exec "$ROMSMITH" >>"$scratch/stdout" 2>>"$scratch/stderr")
  fi
  status=$?
  echo "$label: status $status"
  [ $status -eq "$status_expected" ] || fail "$label: status $status, expected $status_expected"
  [ "$(readlink "$dir/eeprom.dat")" = "$text" ] || fail "$label: eeprom.dat is no longer the link"
  no_temporaries "$label" "$dir"
  if [ "$out" = pipe ]; then
    # The image and the console, one after the other.
    cmp -s <(cat "$reference/eeprom.dat" "$reference/../reference.stdout") "$scratch/pipe" ||
      cmp -s <(cat "$reference/../reference.stdout" "$reference/eeprom.dat") "$scratch/pipe" ||
      fail "$label: the pipe holds other bytes than the image and the console"
    same_as "$label" "$reference" "$dir" otp.dat
    continue
  fi
  same_as "$label" "$dir/../earlier" "$dir" otp.dat
  # The refused file keeps its line, and below it comes the console alone.
  head -n 1 "$scratch/stdout" | grep -qx 'earlier standard out' ||
    fail "$label: standard output lost its earlier line"
  [ "$(tail -n +2 "$scratch/stdout" | grep -vxF -f "$reference/../reference.stdout")" = "$refusal" ] ||
    fail "$label: standard output is $(tail -n +2 "$scratch/stdout" | head -n 4 | tr '\n' ' ')..."
  [ "$(cat "$scratch/stderr")" = 'earlier standard err' ] ||
    fail "$label: standard error is $(head -n 4 "$scratch/stderr" | tr '\n' ' ')..."
done <<'EOF'
/dev/stdout|pipe|file|0|
/proc/self/fd/1|pipe|file|0|
/dev/stdout|file|file|1|eeprom.dat is the same file as standard output, exit.
/dev/stderr|file|file|1|eeprom.dat is the same file as standard error, exit.
EOF
rm "$dir/eeprom.dat"

# The program, the standard streams closed for its run, and the status.
while IFS='|' read -r program closed status_expected; do
  label="$program with descriptors $closed closed"
  dir=$scratch/$program/work
  if [ "$program" = ucforge ]; then
    command=("$UCFORGE" demo) outputs=("${ucforge_outputs[@]}")
    written_in_place=(demo.list demo.icode demo.rom)
  else
    command=("$ROMSMITH") outputs=("${romsmith_outputs[@]}") written_in_place=()
  fi
  rm -f "${written_in_place[@]/#/$dir/}"
  put_earlier_outputs "$dir" "${outputs[@]}"
  (
    cd "$dir" || exit 1
    for fd in $closed; do
      eval "exec $fd>&-"
    done
    exec "${command[@]}"
  ) >/dev/null 2>&1
  status=$?
  kept_or_whole "$label" $status "$status_expected" "$dir" "${outputs[@]}"
  [ $status -ne 0 ] || [ "$status_expected" -eq 0 ] || fail "$label: status 0, expected $status_expected"
  for name in "${written_in_place[@]}"; do
    if [ -e "$dir/$name" ] && grep -qxF -f <(grep -v '^ *$' "$dir/../reference.stdout") "$dir/$name"; then
      fail "$label: $name holds a console line"
    fi
  done
done <<'EOF'
ucforge|0 1|246
ucforge|1|246
ucforge|2|246
ucforge|0|0
romsmith|0 1|1
romsmith|1|1
romsmith|2|1
romsmith|0|0
EOF
finish
