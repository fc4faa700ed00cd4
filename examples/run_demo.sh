#!/usr/bin/env bash
# Runs the example through the tool chain in a fresh folder and shows what
# each program wrote.
set -euo pipefail
examples=$(cd "$(dirname "$0")" && pwd)
out=$1
rm -rf "$out"
mkdir -p "$out/work"
cp -R "$examples/project/." "$out/work/"
[ -d "$examples/format" ] && cp -R "$examples/format" "$out/format"
cd "$out/work"
echo "== ucforge demo"
"$UCFORGE" demo
# The text files end their lines with CR LF; shown here without the CR.
show() { if [ -f "$1" ]; then tr -d '\r' <"$1"; else echo "($1 not written)"; fi; }
echo "== program.lis"
show program.lis
echo "== ramcode.rom"
show ramcode.rom
if [ -f romcode.rom ]; then
  echo "== romcode.rom: $(wc -l <romcode.rom) lines, the ROM words, zero fill up to 0x7FFE, the check word"
  head -n 12 romcode.rom | tr -d '\r'
  echo "..."
  tail -n 1 romcode.rom | tr -d '\r'
fi
echo "== romsmith"
"$ROMSMITH"
for image in otp.dat eeprom.dat; do
  echo "== $image: $(wc -l <"$image") bytes"
  tr -d '\r' <"$image" | paste -sd' ' | fold -w 48
done
echo "== files in $out/work"
ls -l
