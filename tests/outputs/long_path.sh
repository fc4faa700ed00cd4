#!/usr/bin/env bash
# A working folder whose path is longer than PATH_MAX: twenty folders of
# 250-character names, reached by cd one level at a time, since no path
# text of it fits a system call. The final outputs there still go through
# temporary files: a run stopped by SIGTERM while a SIGSTOP holds it in its
# writing leaves the earlier outputs as they were and no temporary file,
# and a run to its end replaces them with the new ones whole.
source "$(dirname "$0")/helpers.sh"
check_default_signals_reach

make_long_program "$scratch/ucforge" 160000
run_reference "$scratch/ucforge" "$UCFORGE" long
make_image_inputs "$scratch/romsmith"
run_reference "$scratch/romsmith" "$ROMSMITH" -e 1048576

mkdir "$scratch/deep"
cd "$scratch/deep" || exit 1
name=$(printf 'n%.0s' {1..250})
for level in {1..20}; do
  mkdir "$name" && cd "$name" || { echo "cannot make level $level of the long path"; exit 1; }
done
[ ${#PWD} -gt 4096 ] || { echo "the long path is only ${#PWD} characters"; exit 1; }

# The program and its arguments, and the point of the signal (as in
# stop_run: a console line, a number of temporary files, a wait), which
# lies before the end, so the status must be the signal's. A run that
# wrote its outputs in place would make no temporary file and end first.
while IFS='|' read -r program arguments pattern temporaries delay; do
  read -r -a arguments <<<"$arguments"
  if [ "$program" = ucforge ]; then
    command=("$UCFORGE" "${arguments[@]}") outputs=("${ucforge_outputs[@]}")
  else
    command=("$ROMSMITH" "${arguments[@]}") outputs=("${romsmith_outputs[@]}")
  fi
  # The folders of kept_or_whole beside the work folder, by relative names.
  mkdir "$program" && cd "$program" || exit 1
  mkdir reference work
  cp "${outputs[@]/#/$scratch/$program/}" reference/
  if [ "$program" = ucforge ]; then make_long_program work 160000; else make_image_inputs work; fi
  cd work || exit 1

  label="$program in a path of ${#PWD} characters, SIGTERM ${pattern:+at \"$pattern\" }"
  label+="at $temporaries temporary files +$delay s"
  put_earlier_outputs . "${outputs[@]}"
  stop_run start_with_default_signals . "$pattern" "$temporaries" "$delay" TERM "${command[@]}"
  # kept_or_whole takes a 0 for a signal that came too late.
  [ "$status" -ne 0 ] || fail "$label: status 0, the signal came after the end"
  [ "$seen" -gt 0 ] || fail "$label: no temporary file there while it wrote"
  kept_or_whole "$label ($seen there)" "$status" 143 . "${outputs[@]}"

  label="$program in a path of ${#PWD} characters, to its end"
  "${command[@]}" >/dev/null 2>&1
  status=$?
  kept_or_whole "$label" "$status" 0 . "${outputs[@]}"
  cd ../.. || exit 1
done <<'EOF'
ucforge|long|file *|1|0
romsmith|-e 1048576||2|0
EOF
finish
