#!/usr/bin/env bash
# Final outputs that are symbolic links to regular files in other folders,
# relative, absolute, and a chain of two: the file at the end of the links
# is replaced with the new bytes and keeps its mode, the links stay links
# with the same text, and no temporary file is left in any of the folders.
source "$(dirname "$0")/helpers.sh"

# NAME in DIR is still a link to TEXT, and the file it leads to is NAME of
# the folder REFERENCE, with mode MODE.
check_link() {  # LABEL REFERENCE DIR NAME TEXT MODE
  local label=$1 reference=$2 dir=$3 name=$4 text=$5 mode=$6
  if [ ! -L "$dir/$name" ] || [ "$(readlink "$dir/$name")" != "$text" ]; then
    fail "$label: $name is no longer a link to $text"
    return
  fi
  cmp -s "$reference/$name" "$dir/$name" || fail "$label: $name leads to other bytes"
  [ "$(stat -L -c %a "$dir/$name")" = "$mode" ] ||
    fail "$label: $name leads to a file of mode $(stat -L -c %a "$dir/$name"), not $mode"
}

# An earlier output at PATH, of mode MODE, and a link NAME to it (TEXT).
link_earlier() {  # DIR NAME TEXT PATH MODE
  mkdir -p "$1" "$(dirname "$4")"
  printf 'earlier %s\r\n' "$2" >"$4"
  chmod "$5" "$4"
  ln -s "$3" "$1/$2"
}

reference=$scratch/ucforge/reference
work=$scratch/ucforge/work
out=$scratch/ucforge/out
deeper=$scratch/ucforge/links/deeper
make_demo_program "$reference"
run_reference "$reference" "$UCFORGE" demo
make_demo_program "$work"
link_earlier "$work" program.lis ../out/program.lis "$out/program.lis" 640
link_earlier "$work" romcode.rom "$out/romcode.rom" "$out/romcode.rom" 604
# The second link's text is read from its own folder, one level deeper.
link_earlier "$deeper" ramcode.rom ../../out/ramcode.rom "$out/ramcode.rom" 644
ln -s ../links/deeper/ramcode.rom "$work/ramcode.rom"
(cd "$work" && "$UCFORGE" demo >/dev/null 2>&1) || fail "ucforge with linked outputs: status $?"
check_link ucforge "$reference" "$work" program.lis ../out/program.lis 640
check_link ucforge "$reference" "$work" romcode.rom "$out/romcode.rom" 604
check_link ucforge "$reference" "$work" ramcode.rom ../links/deeper/ramcode.rom 644
check_link ucforge "$reference" "$deeper" ramcode.rom ../../out/ramcode.rom 644
no_temporaries ucforge "$work" "$out" "$deeper"

reference=$scratch/romsmith/reference
work=$scratch/romsmith/work
make_image_inputs "$reference"
run_reference "$reference" "$ROMSMITH"
make_image_inputs "$work"
link_earlier "$work" eeprom.dat ../images/eeprom.dat "$scratch/romsmith/images/eeprom.dat" 664
(cd "$work" && "$ROMSMITH" >/dev/null 2>&1) || fail "romsmith with a linked image: status $?"
check_link romsmith "$reference" "$work" eeprom.dat ../images/eeprom.dat 664
cmp -s "$reference/otp.dat" "$work/otp.dat" || fail "romsmith: otp.dat differs"
no_temporaries romsmith "$work" "$scratch/romsmith/images"
finish
