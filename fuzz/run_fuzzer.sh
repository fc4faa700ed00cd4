#!/usr/bin/env bash
# Runs one fuzz target: run_fuzzer.sh TARGET SEEDS RUN_DIR [libFuzzer options]
# New inputs go to RUN_DIR/corpus (the seeds stay as they are), findings to
# RUN_DIR/artifacts. Exits nonzero when the target reported a finding.
# The target works in a scratch directory of its own, so a path in an
# option (-dict=...) must be absolute.
set -euo pipefail
# The readers open files in every run: a memory file system makes that cheap.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
target=$(realpath "$1")
seeds=$(realpath "$2")
mkdir -p "$3/corpus" "$3/artifacts"
run_dir=$(realpath "$3")
shift 3
exec "$target" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$run_dir/artifacts/" "$@" "$run_dir/corpus" "$seeds"
