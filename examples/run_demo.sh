#!/usr/bin/env bash
# Runs the example through the tool chain in a fresh folder and shows what
# each program wrote.
#   run_demo.sh [FOLDER]
# FOLDER must be new or empty; without it, a new folder ucforge-demo.XXXXXX
# is made in the current directory. Nothing is ever removed.
# The programs: $UCFORGE and $ROMSMITH when set; else those in the bin/
# folder of the installation that holds this script
# (<prefix>/share/doc/<project>/examples); else those on PATH.
set -euo pipefail
examples=$(cd "$(dirname "$0")" && pwd)

if [ $# -gt 1 ] || [[ ${1:-} == -* ]]; then
  echo "usage: run_demo.sh [FOLDER]" >&2
  exit 2
fi

installed_bin=
case $examples in
  */share/doc/*/examples) installed_bin=${examples%/share/doc/*/examples}/bin ;;
esac

# The program to run for $2, or a message and a failure when there is none.
find_program() {  # VARIABLE NAME
  local given=${!1:-}
  if [ -n "$given" ]; then
    echo "$given"
  elif [ -n "$installed_bin" ] && [ -x "$installed_bin/$2" ]; then
    echo "$installed_bin/$2"
  elif ! command -v "$2"; then
    echo "run_demo.sh: cannot find $2: set $1, or put $2 on PATH" >&2
    return 1
  fi
}
ucforge=$(find_program UCFORGE ucforge)
romsmith=$(find_program ROMSMITH romsmith)

if [ $# -eq 1 ]; then
  out=$1
  if [ -e "$out" ] && ! { [ -d "$out" ] && [ -z "$(ls -A "$out")" ]; }; then
    echo "run_demo.sh: $out is there and is no empty folder; name a new one" >&2
    exit 1
  fi
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
else
  out=$(mktemp -d "$PWD/ucforge-demo.XXXXXX")
  echo "== output in $out"
fi

mkdir "$out/work"
cp -R "$examples/project/." "$out/work/"
# romsmith reads ../format/memblocks.format beside its working folder.
[ -d "$examples/format" ] && cp -R "$examples/format" "$out/format"
cd "$out/work"
echo "== ucforge demo"
"$ucforge" demo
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
"$romsmith"
for image in otp.dat eeprom.dat; do
  echo "== $image: $(wc -l <"$image") bytes"
  tr -d '\r' <"$image" | paste -sd' ' | fold -w 48
done
echo "== files in $out/work"
ls -l
