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
"$UCFORGE" demo || true
echo "== romsmith"
"$ROMSMITH" || true
echo "== files in $out/work"
ls -l
