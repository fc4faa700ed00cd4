#!/usr/bin/env bash
# The working folder made append-only (chattr +a) while a SIGSTOP holds a
# run in its writing of the final outputs, after all its temporary files
# were made (an output opened after the change would be staged, and its copy
# made before the renames): nothing could tell the run beforehand that its
# renames would fail.
# The first rename fails with "cannot rename <its output>" and the file's
# code; the earlier outputs stay as they were, and each temporary file,
# which the folder now keeps, is named in a "cannot remove file" line by
# its name in the folder. Needs chattr +a on the scratch folder's file
# system (root); else the test is skipped.
source "$(dirname "$0")/helpers.sh"
mkdir "$scratch/probe"
if ! chattr +a "$scratch/probe" 2>/dev/null; then
  echo "SKIPPED: chattr +a fails here (not root, or not on this file system)"
  exit 77
fi
chattr -a "$scratch/probe"
# An append-only folder lets nothing be removed, the scratch folder neither.
trap 'chattr -a "$scratch"/*/work 2>/dev/null; chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT

# A start for stop_run that keeps standard error.
start_keeping_stderr() {  # DIR PROGRAM ARG...
  env --default-signal -C "$1" "${@:2}" >"${console:-/dev/null}" 2>"$scratch/stderr" &
  pid=$!
  wait_for_program "$2"
}

# Run where stop_run holds the program.
make_append_only() {
  chattr +a "$dir" || fail "$label: chattr +a failed"
}

# The program and its arguments; the point where it is held (as in
# stop_run: a console line, a number of temporary files); the status and
# the line of the rename that fails.
while IFS='|' read -r program arguments pattern temporaries status_expected rename_line; do
  read -r -a arguments <<<"$arguments"
  if [ "$program" = ucforge ]; then
    command=("$UCFORGE" "${arguments[@]}") outputs=("${ucforge_outputs[@]}")
    make_long_program "$scratch/$program/work" 160000
  else
    command=("$ROMSMITH" "${arguments[@]}") outputs=("${romsmith_outputs[@]}")
    make_image_inputs "$scratch/$program/work"
  fi
  dir=$scratch/$program/work
  label="$program ${arguments[*]}, its folder made append-only during the run"
  put_earlier_outputs "$dir" "${outputs[@]}"
  while_held=make_append_only console_rest=$scratch/stdout
  stop_run start_keeping_stderr "$dir" "$pattern" "$temporaries" 0 CONT "${command[@]}"
  while_held="" console_rest=""
  chattr -a "$dir"
  echo "$label ($seen temporary files there): status $status"
  [ "$status" -eq "$status_expected" ] || fail "$label: status $status, expected $status_expected"
  same_as "$label" "$dir/../earlier" "$dir" "${outputs[@]}"
  lines=$(cat "$scratch/stdout" "$scratch/stderr")
  grep -qxF "$rename_line" <<<"$lines" || fail "$label: no line \"$rename_line\""
  find_temporaries "$dir"
  [ ${#found[@]} -gt 0 ] || fail "$label: no temporary file kept by the folder"
  for name in "${found[@]}"; do
    grep -qxF "cannot remove file ${name##*/}" <<<"$lines" ||
      fail "$label: no line \"cannot remove file ${name##*/}\""
  done
done <<'EOF'
romsmith|-e 1048576||2|1|cannot rename otp.dat
ucforge|long|file *|3|252|cannot rename program.lis
EOF
finish
