#!/usr/bin/env bash
# The working folder moved (mv work moved) while a SIGSTOP holds a run in
# its writing of the final outputs: the temporary files go with the folder.
# Resumed, the run ends 0 with the new outputs in the moved folder; stopped
# by SIGINT after the move, it ends by the signal and leaves the earlier
# ones there. Either way no temporary file is left in the moved folder,
# and nothing is made at the old name.
source "$(dirname "$0")/helpers.sh"
check_default_signals_reach

# Run where stop_run holds the program.
move_folder() {
  mv "$dir" "$moved" || fail "$label: cannot move the folder"
}

prepare_long_runs

# The program and its arguments; the point where it is held (as in
# stop_run: a console line, a number of temporary files); the signal after
# the move (CONT: none) and the status.
while IFS='|' read -r program arguments pattern temporaries signal status_expected; do
  read -r -a arguments <<<"$arguments"
  if [ "$program" = ucforge ]; then
    command=("$UCFORGE" "${arguments[@]}") outputs=("${ucforge_outputs[@]}")
  else
    command=("$ROMSMITH" "${arguments[@]}") outputs=("${romsmith_outputs[@]}")
  fi
  dir=$scratch/$program/work
  moved=$scratch/$program/moved
  label="$program moved at $temporaries temporary files, then SIG$signal"
  put_earlier_outputs "$dir" "${outputs[@]}"
  while_held=move_folder
  stop_run start_with_default_signals "$dir" "$pattern" "$temporaries" 0 "$signal" "${command[@]}"
  while_held=
  # kept_or_whole takes a 0 for a signal that came too late.
  [ "$status" -ne 0 ] || [ "$status_expected" -eq 0 ] ||
    fail "$label: status 0, the signal came after the end"
  kept_or_whole "$label ($seen there)" "$status" "$status_expected" "$moved" "${outputs[@]}"
  if [ -e "$dir" ]; then
    fail "$label: $(ls -A "$dir" | tr '\n' ' ')made at the old name"
    rm -rf "$dir"
  fi
  mv "$moved" "$dir"
done <<'EOF'
ucforge|long|file *|1|CONT|0
ucforge|long|file *|1|INT|130
romsmith|-e 1048576||2|CONT|0
romsmith|-e 1048576||2|INT|130
EOF
finish
