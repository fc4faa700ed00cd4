#!/usr/bin/env bash
# Times the programs of the tool chain on large generated inputs and
# compares them with copying the files they write (and ucforge with GNU as),
# then shows the peak memory of ucforge with an instruction at a high address.
#   bench/run_bench.sh [ROMSMITH [RUNS [UCFORGE]]]
# ROMSMITH and UCFORGE default to the default build's programs (cmake
# --preset default).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
romsmith=${1:-$here/../build/default/imagegen/romsmith}
runs=${2:-11}
ucforge=${3:-$here/../build/default/assembler/ucforge}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
python3 "$here/romsmith/bench.py" "$romsmith" "$work/romsmith" "$runs"
python3 "$here/ucforge/bench.py" "$ucforge" "$work/ucforge" "$runs"
python3 "$here/ucforge/high_address.py" "$ucforge" "$work/high_address"
