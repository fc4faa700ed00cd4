#!/usr/bin/env bash
# A soft processor-time limit (ulimit -S -t) that a run reaches: the kernel
# sends SIGXCPU, the status is 152, and the earlier outputs are left as
# they were, or all are the new ones whole; no temporary file is left.
# The process that execs the program first spends the most of a second
# itself, so that the limit comes within the program's own run: a number
# of milliseconds into it, or, lowered below what the process has used
# (prlimit), at the point where a SIGSTOP holds it.
source "$(dirname "$0")/helpers.sh"
if ! command -v prlimit >/dev/null || [ ! -r /proc/self/schedstat ]; then
  echo "prlimit (util-linux) or /proc/self/schedstat is missing"
  exit 1
fi

# Spends processor time in this process until it has used MILLISECONDS,
# as the scheduler counts it (the limit is counted so too; the clock ticks
# of /proc/self/stat lag it on a loaded machine), without starting a
# process.
spend_until() {  # MILLISECONDS
  local nanoseconds
  read -r nanoseconds _ </proc/self/schedstat
  while [ "$nanoseconds" -lt $(($1 * 1000000)) ]; do
    read -r nanoseconds _ </proc/self/schedstat
  done
}

# Runs PROGRAM in DIR under ulimit -S -t 1, started when its process has
# used all of that second but RUN milliseconds. Sets status.
run_at_the_limit() {  # DIR RUN PROGRAM ARG...
  local dir=$1 run=$2
  shift 2
  {
    (
      cd "$dir" || exit 1
      ulimit -S -t 1
      spend_until $((1000 - run))
      exec "$@" >/dev/null 2>&1
    )
    status=$?
  } 2>/dev/null
}

# A start for stop_run: PROGRAM runs in a process that has used a second,
# under a limit that even a slow build (a sanitizer's) does not reach, with
# every signal at its default action.
start_after_a_second() {  # DIR PROGRAM ARG...
  (
    ulimit -S -t 60
    spend_until 1000
    exec env --default-signal -C "$1" "${@:2}" >"${console:-/dev/null}" 2>/dev/null
  ) &
  pid=$!
  wait_for_program "$2"
}

# Run where stop_run holds the program: a soft limit below what it has used.
lower_the_limit() {
  prlimit --pid "$pid" --cpu=1: || fail "prlimit could not lower the limit of $pid"
}

prepare_long_runs

# The program; the milliseconds of its run before the limit (a run of
# ucforge takes some 150, of which its final step the last 20, one of
# romsmith some 300); or, with none, the point where it is held (as in
# stop_run: a console line, a number of temporary files, a wait).
while IFS='|' read -r program run pattern temporaries delay; do
  if [ "$program" = ucforge ]; then
    command=("$UCFORGE" long) outputs=("${ucforge_outputs[@]}")
  else
    command=("$ROMSMITH" -e 1048576) outputs=("${romsmith_outputs[@]}")
  fi
  dir=$scratch/$program/work
  put_earlier_outputs "$dir" "${outputs[@]}"
  if [ -n "$run" ]; then
    label="$program with SIGXCPU $run ms into its run"
    run_at_the_limit "$dir" "$run" "${command[@]}"
  else
    label="$program with SIGXCPU ${pattern:+at \"$pattern\" }"
    label+="${temporaries:+at $temporaries temporary files }+${delay} s"
    while_held=lower_the_limit
    stop_run start_after_a_second "$dir" "$pattern" "$temporaries" "$delay" CONT "${command[@]}"
    while_held=
    label+=" ($seen there)"
  fi
  [ "$status" -eq 152 ] || fail "$label: status $status, expected 152"
  kept_or_whole "$label" "$status" 152 "$dir" "${outputs[@]}"
done <<'EOF'
ucforge|20
ucforge|80
ucforge||file *|1|0
ucforge||file *|1|0.005
romsmith|20
romsmith|150
romsmith|||2|0
EOF
finish
