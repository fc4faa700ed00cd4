#!/usr/bin/env bash
# Times the programs of the tool chain on large generated inputs and
# compares them with copying the files they write.
#   bench/run_bench.sh [ROMSMITH [RUNS]]
# ROMSMITH defaults to the default build's program (cmake --preset default).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
romsmith=${1:-$here/../build/default/imagegen/romsmith}
runs=${2:-11}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
python3 "$here/romsmith/bench.py" "$romsmith" "$work/romsmith" "$runs"
