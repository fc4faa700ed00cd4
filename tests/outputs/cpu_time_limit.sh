#!/usr/bin/env bash
# A soft processor-time limit (ulimit -S -t) that a run reaches: the kernel
# sends SIGXCPU, the status is 152, and the earlier outputs are left as
# they were, or all are the new ones whole; no temporary file is left.
# The process that execs the program first spends the most of a second
# itself, so that the limit comes within the program's own run: either at
# a share of a run as long as the reference's, or, lowered below what the
# process has used (prlimit), at the point where a SIGSTOP holds it.
source "$(dirname "$0")/helpers.sh"
if ! command -v prlimit >/dev/null; then
  echo "prlimit (util-linux) is missing"
  exit 1
fi

# Processor time of this shell (SELF) or of its waited-for children
# (CHILDREN), in clock ticks of 1/100 s, read without starting a process.
ticks=
ticks_of() {  # SELF|CHILDREN
  local fields
  read -r -a fields </proc/self/stat
  # Fields 14 and 15 are the process's own user and system time, 16 and 17
  # its children's (field 2, the name, is the shell's, without a blank).
  if [ "$1" = SELF ]; then
    ticks=$((fields[13] + fields[14]))
  else
    ticks=$((fields[15] + fields[16]))
  fi
}

# Spends processor time in this process until it has used TICKS.
spend_until() {  # TICKS
  ticks_of SELF
  while [ "$ticks" -lt "$1" ]; do
    ticks_of SELF
  done
}

# The reference in DIR, run twice so that the second finds the inputs in
# the cache, and replaces no output, as the runs under the limit do; sets
# run_ticks to the second's time.
run_ticks=
timed_reference() {  # DIR OUTPUTS PROGRAM ARG...
  local dir=$1 outputs=$2 before name
  shift 2
  run_reference "$dir" "$@"
  for name in $outputs; do
    rm "$dir/$name"
  done
  ticks_of CHILDREN
  before=$ticks
  run_reference "$dir" "$@"
  ticks_of CHILDREN
  run_ticks=$((ticks - before))
}

# Runs PROGRAM in DIR under ulimit -S -t 1, started when its process has
# used all of that second but RUN ticks. Sets status.
run_at_the_limit() {  # DIR RUN PROGRAM ARG...
  local dir=$1 run=$2
  shift 2
  {
    (
      cd "$dir" || exit 1
      ulimit -S -t 1
      spend_until $((100 - run))
      exec "$@" >/dev/null 2>&1
    )
    status=$?
  } 2>/dev/null
}

# A start for stop_run: PROGRAM runs under ulimit -S -t 2 in a process that
# has used a second, with every signal at its default action.
start_after_a_second() {  # DIR PROGRAM ARG...
  (
    ulimit -S -t 2
    spend_until 100
    exec env --default-signal -C "$1" "${@:2}" >"${console:-/dev/null}" 2>/dev/null
  ) &
  pid=$!
  wait_for_program "$2"
}

# Run where stop_run holds the program: a soft limit below what it has used.
lower_the_limit() {
  prlimit --pid "$pid" --cpu=1: || fail "prlimit could not lower the limit of $pid"
}

make_long_program "$scratch/ucforge/reference" 160000
timed_reference "$scratch/ucforge/reference" "${ucforge_outputs[*]}" "$UCFORGE" long
ucforge_ticks=$run_ticks
make_long_program "$scratch/ucforge/work" 160000
make_image_inputs "$scratch/romsmith/reference"
timed_reference "$scratch/romsmith/reference" "${romsmith_outputs[*]}" "$ROMSMITH" -e 1048576
romsmith_ticks=$run_ticks
make_image_inputs "$scratch/romsmith/work"

# The program; the share of its run, in percent, that it has behind it
# when the limit comes; or, with no share, the point where it is held (as
# in stop_run: a console line, a number of temporary files, a wait). The
# final step of ucforge is a tenth of its run, too short a share to aim
# at; romsmith has a temporary file for the most of its run.
while IFS='|' read -r program share pattern temporaries delay; do
  if [ "$program" = ucforge ]; then
    command=("$UCFORGE" long) total=$ucforge_ticks outputs=("${ucforge_outputs[@]}")
  else
    command=("$ROMSMITH" -e 1048576) total=$romsmith_ticks outputs=("${romsmith_outputs[@]}")
  fi
  dir=$scratch/$program/work
  put_earlier_outputs "$dir" "${outputs[@]}"
  if [ -n "$share" ]; then
    label="$program with SIGXCPU at $share % of a run of $total ticks"
    if [ "$total" -lt 5 ]; then
      fail "$label: the run is too short to be cut at a chosen point"
      continue
    fi
    run_at_the_limit "$dir" $((total * share / 100)) "${command[@]}"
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
ucforge|50
ucforge||file *|1|0
ucforge||file *|1|0.005
romsmith|20
romsmith|50
romsmith|||2|0
EOF
finish
