#!/usr/bin/env bash
# A folder that takes no new file (mode 0555) holding the inputs and, from
# an earlier run, files the run writes (mode 0666): no temporary file can
# be made there, so the final outputs are written to staging files in /tmp
# and copied into the files there when the run reaches its normal end. A
# run that ends 0 leaves them whole, one that fails leaves them byte for
# byte as they were; either way each file keeps its inode. Where /tmp
# takes no file either (/tmp read-only in a mount namespace of the run's
# own, as root), the outputs cannot be staged and the run is refused as
# one whose output cannot be created. Root ignores the folder's mode, so as
# root the programs run as nobody (65534); without setpriv the test is
# skipped.
source "$(dirname "$0")/helpers.sh"
nobody_when_root

# The inputs of each program; romsmith's program.lis gives -z1 two zcode
# words, so that it writes zcode.rom.
make_inputs() {  # PROGRAM DIR
  if [ "$1" = ucforge ]; then
    make_demo_program "$2"
  else
    make_image_inputs "$2"
    printf '0000 00000000 x\r\n10001 12345678 a\r\n10002 000000ff b\r\n' >"$2/program.lis"
  fi
}

# Runs the rest of the line with /tmp read-only, in a mount namespace of
# its own; the programs may lie in /tmp, and this scratch folder stays as
# it is (a mount of its own, which /tmp holds as it is bound again).
hide_tmp=(unshare -m sh -c 'mount --bind "$0" "$0" && mount --rbind /tmp /tmp &&
  mount -o remount,bind,ro /tmp && exec "$@"' "$scratch")
can_hide_tmp=
"${hide_tmp[@]}" true 2>/dev/null && can_hide_tmp=yes

# What the files there before a failed run must still hold.
final_outputs=("${ucforge_outputs[@]}" "${romsmith_outputs[@]}" zcode.rom)

# The program and its arguments, the files there before the run, whether
# /tmp is read-only, the exit status, and for a failed run the last line
# of its console (standard output, then standard error).
row=0
while IFS='|' read -r program arguments there tmp status_expected last_line; do
  row=$((row + 1))
  label="$program${arguments:+ $arguments} in a read-only folder holding $there"
  label+="${tmp:+, /tmp $tmp}"
  if [ -n "$tmp" ] && [ -z "$can_hide_tmp" ]; then
    echo "SKIPPED: $label: no mount namespace of its own for the run"
    continue
  fi
  dir=$scratch/$row/work
  read -r -a arguments <<<"$arguments"
  read -r -a there <<<"$there"
  if [ "$program" = ucforge ]; then command=("$UCFORGE"); else command=("$ROMSMITH"); fi
  make_inputs "$program" "$scratch/$row/reference"
  run_reference "$scratch/$row/reference" "${command[@]}" "${arguments[@]}"
  make_inputs "$program" "$dir"
  put_earlier_outputs "$dir" "${there[@]}"
  chmod 0666 "$dir"/*
  unset inode
  declare -A inode
  for name in "${there[@]}"; do
    inode[$name]=$(stat -c %i "$dir/$name")
  done
  names_before=$(ls -A "$dir")
  chmod 0555 "$dir"
  if "${as_nobody[@]}" touch "$dir/new" 2>/dev/null; then
    echo "$label: the runner can make a file in a folder of mode 0555"
    exit 1
  fi
  tmp_runner=()
  [ -z "$tmp" ] || tmp_runner=("${hide_tmp[@]}")
  (cd "$dir" &&
    exec "${tmp_runner[@]}" "${as_nobody[@]}" "${command[@]}" "${arguments[@]}" >../stdout 2>../stderr)
  status=$?
  chmod 0755 "$dir"
  echo "$label: status $status"
  if [ $status -ne "$status_expected" ]; then
    fail "$label: status $status, expected $status_expected: $(cat "$dir/../stdout" "$dir/../stderr")"
  elif [ $status -eq 0 ]; then
    cmp -s "$dir/../reference.stdout" "$dir/../stdout" || fail "$label: another console"
    for name in "$dir/../reference"/*; do
      name=${name##*/}
      cmp -s "$dir/../reference/$name" "$dir/$name" || fail "$label: $name is not the reference's"
    done
    [ "$(ls -A "$dir")" = "$(ls -A "$dir/../reference")" ] ||
      fail "$label: the folder holds $(ls -A "$dir" | tr '\n' ' ')"
  else
    for name in "${there[@]}"; do
      [[ " ${final_outputs[*]} " != *" $name "* ]] || same_as "$label" "$dir/../earlier" "$dir" "$name"
    done
    console_end=$(cat "$dir/../stdout" "$dir/../stderr" | tail -n 1)
    [ "$console_end" = "$last_line" ] || fail "$label: the console ends with $console_end, not $last_line"
    [ "$(ls -A "$dir")" = "$names_before" ] ||
      fail "$label: the folder holds $(ls -A "$dir" | tr '\n' ' ')"
  fi
  for name in "${there[@]}"; do
    [ "$(stat -c %i "$dir/$name")" = "${inode[$name]}" ] || fail "$label: $name is another file now"
  done
  no_temporaries "$label" "$dir"
done <<'EOF'
ucforge|demo|demo.list demo.icode demo.rom program.lis romcode.rom ramcode.rom||0|
romsmith||otp.dat eeprom.dat||0|
romsmith|-z1|otp.dat eeprom.dat zcode.rom||0|
romsmith|-z1|otp.dat eeprom.dat||1|cannot create zcode.rom
ucforge|demo|demo.list demo.icode demo.rom program.lis romcode.rom ramcode.rom|read-only|252|*** Fatal Translator error: Failed to create list file
romsmith||otp.dat eeprom.dat|read-only|1|cannot write file otp.dat
EOF
finish
