#!/usr/bin/env bash
# A working folder that the runner may write and search but not list (mode
# 0300): the log, list file and intermediate code file cannot be compared
# with the folder's *.meta files by the listing. A name that leads to one
# of them is refused as the same file; a file with a further hard link,
# which could be one, is refused as one that cannot be compared; either way
# before a byte of it is written, so pico.meta stays byte for byte as it
# was. Files with one link are no such doubt: a second plain run there ends
# 0 as the first. Under ulimit -n 5 no listing can be opened and no run
# can succeed, and pico.meta is kept all the same; so as root, which
# ignores the folder's mode. As root the other runs are nobody's (65534);
# without setpriv the test is skipped.
source "$(dirname "$0")/helpers.sh"
nobody_when_root

make_demo_program "$scratch/reference"
run_reference "$scratch/reference" "$UCFORGE" demo

# The fatal line of each code.
fatal_line() {  # STATUS
  case $1 in
    246) echo '*** Fatal Translator error: Failed to create log file' ;;
    251) echo '*** Fatal Translator error: Failed to open list file or this file is opened by other editor' ;;
    250) echo '*** Fatal Translator error: Failed to create intermediate code file' ;;
  esac
}

# Who runs (the unprivileged runner, or the caller under ulimit -n 5);
# ucforge's arguments; a
# link made beforehand (NAME->pico.meta symbolic, NAME=pico.meta hard);
# the status (any but 0 where empty) and the line before the fatal line.
row=0
while IFS='|' read -r runner arguments link status_expected refusal; do
  row=$((row + 1))
  read -r -a arguments <<<"$arguments"
  label="ucforge ${arguments[*]}${link:+ with $link}"
  [ "$runner" = unprivileged ] || label+=" under ulimit -n 5"
  dir=$scratch/$row/work
  make_demo_program "$dir"
  cp -R "$scratch/reference" "$dir/.."
  case $link in
    *'->'*) ln -s "${link#*->}" "$dir/${link%%->*}" ;;
    *=*) ln "$dir/${link#*=}" "$dir/${link%%=*}" ;;
  esac
  put_earlier_outputs "$dir" "${ucforge_outputs[@]}"
  [ ${#as_nobody[@]} -eq 0 ] || chown -R -h 65534:65534 "$dir"
  runs=1
  [ "$status_expected" != 0 ] || runs=2
  for run in $(seq $runs); do
    run_label=$label
    [ "$run" -eq 1 ] || run_label+=", run $run"
    chmod 0300 "$dir"
    if [ "$runner" = unprivileged ]; then
      (cd "$dir" && exec "${as_nobody[@]}" "$UCFORGE" "${arguments[@]}" >../stdout 2>../stderr)
    else
      (cd "$dir" && ulimit -n 5 && exec "$UCFORGE" "${arguments[@]}") >"$dir/../stdout" 2>"$dir/../stderr"
    fi
    status=$?
    chmod 0755 "$dir"
    # kept_or_whole takes a 0 for any run; none but the plain ones may end so.
    [ $status -ne 0 ] || [ "$status_expected" = 0 ] || fail "$run_label: status 0"
    if [ -n "$refusal" ] && [ $status -eq "$status_expected" ]; then
      printf '%s\n%s\n' "$refusal" "$(fatal_line "$status")" | cmp -s - "$dir/../stderr" ||
        fail "$run_label: standard error is $(cat "$dir/../stderr")"
    fi
    cmp -s "$EXAMPLES/project/pico.meta" "$dir/pico.meta" || fail "$run_label: pico.meta was written"
    kept_or_whole "$run_label" $status "$status_expected" "$dir" "${ucforge_outputs[@]}"
  done
done <<'EOF'
unprivileged|demo > pico.meta||246|pico.meta is the same file as pico.meta
unprivileged|demo > x.log|x.log=pico.meta|246|cannot compare x.log with the format files
unprivileged|demo|demo.list->pico.meta|251|demo.list is the same file as pico.meta
unprivileged|demo|demo.icode->pico.meta|250|demo.icode is the same file as pico.meta
unprivileged|demo|demo.list=pico.meta|251|cannot compare demo.list with the format files
unprivileged|demo|demo.icode=pico.meta|250|cannot compare demo.icode with the format files
unprivileged|demo||0|
ulimit|demo > pico.meta|||
ulimit|demo|demo.list->pico.meta||
ulimit|demo|demo.icode->pico.meta||
ulimit|demo|demo.list=pico.meta||
EOF
finish
