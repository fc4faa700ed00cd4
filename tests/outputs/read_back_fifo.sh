#!/usr/bin/env bash
# A FIFO where ucforge writes a file that a later pass reads back (the list,
# intermediate code and ucode files) is refused at once with "<name> is no
# regular file" and that file's fatal code; the run never waits on the
# FIFO, leaves it a FIFO and leaves the earlier outputs.
source "$(dirname "$0")/helpers.sh"

# The FIFO's name, the exit status (-5, -6, -6) and the fatal message.
while IFS='|' read -r name status_expected message; do
  dir=$scratch/$name/work
  make_demo_program "$dir"
  put_earlier_outputs "$dir" "${ucforge_outputs[@]}"
  mkfifo "$dir/$name"
  started=$EPOCHREALTIME
  (cd "$dir" && exec timeout 5 "$UCFORGE" demo >/dev/null 2>"$scratch/$name/stderr")
  status=$?
  seconds=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }')
  echo "$name a FIFO: status $status after $seconds s"
  [ $status -eq "$status_expected" ] || fail "$name: status $status, expected $status_expected"
  awk -v s="$seconds" 'BEGIN { exit !(s < 1) }' || fail "$name: the run took $seconds s"
  printf '%s is no regular file\n*** Fatal Translator error: %s\n' "$name" "$message" \
    >"$scratch/$name/expected"
  cmp -s "$scratch/$name/expected" "$scratch/$name/stderr" ||
    fail "$name: standard error is $(cat "$scratch/$name/stderr")"
  [ -p "$dir/$name" ] || fail "$name: no longer a FIFO"
  kept_or_whole "$name a FIFO" $status "$status_expected" "$dir" "${ucforge_outputs[@]}"
done <<'EOF'
demo.list|251|Failed to open list file or this file is opened by other editor
demo.icode|250|Failed to create intermediate code file
demo.rom|250|Failed to create intermediate code file
EOF
finish
