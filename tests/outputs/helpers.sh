# shellcheck shell=bash
# Shared by the tests of the final outputs (sourced, not run). Each test
# runs in a fresh scratch folder that is removed at its end, and compares
# the final outputs of a run with the files of a reference run (a whole new
# output) or with what was there before (an output left as it was).
# The programs come from the environment: UCFORGE, ROMSMITH, and EXAMPLES,
# the examples folder of the source tree (the instruction set pico.meta).
set -u
: "${UCFORGE:?}" "${ROMSMITH:?}" "${EXAMPLES:?}"

# A signal that dumps a core (SIGQUIT, SIGABRT, SIGXCPU) writes none here.
ulimit -c 0

scratch=$(mktemp -d)
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT

failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}
finish() { exit $failed; }

ucforge_outputs=(program.lis romcode.rom ramcode.rom)
romsmith_outputs=(otp.dat eeprom.dat)

# A folder holding the demo's instruction set and a program of COUNT ROM
# instructions behind a RAM routine of COUNT/2, NAME.meta (long.meta): with
# some 100,000 the final step writes for a while.
make_long_program() {  # DIR COUNT [NAME]
  mkdir -p "$1"
  cp "$EXAMPLES/project/pico.meta" "$1/"
  {
    echo 'include "pico"'
    echo 'org 0x0000'
    yes '    add  r1, r2' | head -n $(($2 / 2))
    echo 'end'
    echo 'org 0x40000'
    yes '    add  r3, r1, 7' | head -n "$2"
    echo 'end'
  } >"$1/${3:-long}.meta"
}

# A folder holding the demo program and its instruction set (demo.meta).
make_demo_program() {  # DIR
  mkdir -p "$1"
  cp "$EXAMPLES/project/demo.meta" "$EXAMPLES/project/pico.meta" "$1/"
}

# A folder holding what romsmith needs for a valid image: the code blocks.
make_image_inputs() {  # DIR
  mkdir -p "$1"
  printf '6bc1bee2\r\n2e409f96\r\ne93d7e11\r\n' >"$1/ramcode.rom"
  cp "$EXAMPLES/project/fwram.rom" "$1/"
}

# The long runs of both programs that tests hold at a chosen moment, each
# with a reference folder and a work folder: ucforge's program of 160,000
# instructions in $scratch/ucforge, romsmith -e 1048576 in $scratch/romsmith.
prepare_long_runs() {
  make_long_program "$scratch/ucforge/reference" 160000
  run_reference "$scratch/ucforge/reference" "$UCFORGE" long
  make_long_program "$scratch/ucforge/work" 160000
  make_image_inputs "$scratch/romsmith/reference"
  run_reference "$scratch/romsmith/reference" "$ROMSMITH" -e 1048576
  make_image_inputs "$scratch/romsmith/work"
}

# Root ignores a folder's mode, so as root the programs run as nobody
# (65534): as_nobody is the command that runs the rest of a line so, and
# empty for any other user. As root without setpriv the test is skipped.
nobody_when_root() {
  as_nobody=()
  [ "$(id -u)" -eq 0 ] || return 0
  if ! command -v setpriv >/dev/null; then
    echo "SKIPPED: running as root, and setpriv (util-linux) is missing to run as nobody"
    exit 77
  fi
  as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 0755 "$scratch"
}

# Earlier outputs that no run writes: one line naming the file. The copies
# in DIR/../earlier are what a run that does not reach its end must leave.
put_earlier_outputs() {  # DIR NAME...
  local dir=$1 name
  shift
  mkdir -p "$dir/../earlier"
  for name in "$@"; do
    printf 'earlier %s\r\n' "$name" >"$dir/$name"
    cp "$dir/$name" "$dir/../earlier/$name"
  done
}

# The reference: the run in a folder of its own, whose outputs a whole new
# output must equal. Its console goes to DIR/../reference.stdout.
run_reference() {  # DIR PROGRAM ARG...
  local dir=$1
  shift
  if ! (cd "$dir" && "$@" >../reference.stdout 2>../reference.stderr); then
    echo "the reference run in $dir failed:"
    cat "$dir/../reference.stdout" "$dir/../reference.stderr"
    exit 1
  fi
}

# Whether each named file in DIR equals the one in REFERENCE_DIR.
all_same() {  # REFERENCE_DIR DIR NAME...
  local reference=$1 dir=$2 name
  shift 2
  for name in "$@"; do
    cmp -s "$reference/$name" "$dir/$name" || return 1
  done
}

# Each named file in DIR equals the one in REFERENCE_DIR; LABEL says which.
same_as() {  # LABEL REFERENCE_DIR DIR NAME...
  local label=$1 reference=$2 dir=$3 name
  shift 3
  for name in "$@"; do
    cmp -s "$reference/$name" "$dir/$name" ||
      fail "$label: $name is not the ${reference##*/} one"
  done
}

# No temporary file of either program in the folders.
no_temporaries() {  # LABEL DIR...
  local label=$1 dir left
  shift
  for dir in "$@"; do
    left=$(find "$dir" -maxdepth 1 \( -name '.ucforge-*' -o -name '.romsmith-*' \) -printf '%f ')
    [ -z "$left" ] || fail "$label: temporary files left in $dir: $left"
  done
}

# A run that ended 0 must have written the outputs whole (the reference's,
# in DIR/../reference); one that failed (with STOPPED, or any status when it
# is empty) must have left the earlier ones (DIR/../earlier). A signal that
# came during the renames or after them acts once the outputs are all new:
# with a signal's status, all new is right as well, a mix never. Prints
# what the run left.
kept_or_whole() {  # LABEL STATUS STOPPED DIR NAME...
  local label=$1 status=$2 stopped=$3 dir=$4 left=
  shift 4
  all_same "$dir/../earlier" "$dir" "$@" && left=earlier
  all_same "$dir/../reference" "$dir" "$@" && left=new
  echo "$label: status $status, outputs ${left:-mixed or partial}"
  if [ "$status" -eq 0 ]; then
    same_as "$label" "$dir/../reference" "$dir" "$@"
  elif [ -n "$stopped" ] && [ "$status" -ne "$stopped" ]; then
    fail "$label: status $status, expected 0$([ "$stopped" -eq 0 ] || echo " or $stopped")"
  elif [ "$left" != earlier ] && ! { [ "$left" = new ] && [ "$status" -gt 128 ]; }; then
    same_as "$label" "$dir/../earlier" "$dir" "$@"
  fi
  no_temporaries "$label" "$dir"
}

# Waits SECONDS (fractions too) without starting a process: a read from a
# FIFO that nothing writes to, open for reading and writing so that the
# open does not wait.
mkfifo "$scratch/never"
exec {never}<>"$scratch/never"
nap() {  # SECONDS
  read -r -t "$1" -u "$never" _ || :
}

# Waits until the process pid runs PROGRAM, past the wrapper that starts
# it, or has ended: a signal sent earlier would meet the wrapper.
wait_for_program() {  # PROGRAM
  local program
  program=$(type -P "$1")
  until [ "/proc/$pid/exe" -ef "$program" ] || ! kill -0 "$pid" 2>/dev/null; do
    nap 0.001
  done
}

# Starts PROGRAM in DIR in the background with every signal at its default
# action: a background job of a script would start it with SIGINT and
# SIGQUIT ignored, and the caller of the tests may have ignored others.
# Its console goes to $console, or nowhere. Sets pid, the program's own
# process, once it runs.
start_with_default_signals() {  # DIR PROGRAM ARG...
  env --default-signal -C "$1" "${@:2}" >"${console:-/dev/null}" 2>/dev/null &
  pid=$!
  wait_for_program "$2"
}

# The same with SIGINT ignored from the start, as nohup leaves it.
start_with_int_ignored() {  # DIR PROGRAM ARG...
  trap '' INT
  env -C "$1" "${@:2}" >"${console:-/dev/null}" 2>/dev/null &
  pid=$!
  trap - INT
  wait_for_program "$2"
}

# The wrapper must really give the program a SIGINT and a SIGQUIT that end
# it, or the tests of those signals would pass without one ever arriving.
check_default_signals_reach() {
  local signal expected status
  for signal in INT:130 QUIT:131; do
    expected=${signal#*:}
    signal=${signal%:*}
    start_with_default_signals . sleep 10
    kill -s "$signal" "$pid"
    wait "$pid" 2>/dev/null
    status=$?
    if [ $status -ne "$expected" ]; then
      echo "a SIG$signal does not end a program started by the tests (status $status)"
      exit 1
    fi
  done
}

# Whether PROGRAM serves the faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
# SIGABRT) as the other signals that end it: a build with AddressSanitizer
# leaves them to the sanitizer's own reports.
serves_faults() {  # PROGRAM
  ! grep -q -a -F __asan_init "$1"
}

# Sets found to the temporary files in DIR, by a glob of bash alone.
find_temporaries() {  # DIR
  if shopt -q nullglob; then
    found=("$1"/.ucforge-* "$1"/.romsmith-*)
  else
    shopt -s nullglob
    found=("$1"/.ucforge-* "$1"/.romsmith-*)
    shopt -u nullglob
  fi
}

# Sends SIGNAL to the program pid at the point where a SIGSTOP holds it,
# and sets seen to the number of temporary files in DIR there: the point
# is then known, not only the time. When while_held names a command, it is
# run there before the signal (SIGNAL CONT sends none of its own).
signal_at_stop() {  # DIR SIGNAL
  kill -STOP "$pid" 2>/dev/null
  find_temporaries "$1"
  seen=${#found[@]}
  [ -z "${while_held:-}" ] || $while_held
  kill -s "$2" "$pid" 2>/dev/null
  kill -CONT "$pid" 2>/dev/null
}

# Waits until the program pid has COUNT temporary files in DIR, or has
# ended; looks every millisecond.
wait_for_temporaries() {  # DIR COUNT
  while kill -0 "$pid" 2>/dev/null; do
    find_temporaries "$1"
    [ ${#found[@]} -ge "$2" ] && return
    nap 0.001
  done
}

# Runs PROGRAM in DIR, started by START (one of the two above), and sends
# it SIGNAL at a point given by three steps: when PATTERN is not empty, its
# console is read up to a line that matches it (a bash pattern); when
# TEMPORARIES is not empty, until that many temporary files are there; then
# DELAY seconds. Sets status to the program's exit status. The console
# after that point goes to the file console_rest names, or nowhere. Bash's
# own line on a job that a hangup ended goes nowhere: the status tells.
stop_run() {  # START DIR PATTERN TEMPORARIES DELAY SIGNAL PROGRAM ARG...
  local start=$1 dir=$2 pattern=$3 count=$4 delay=$5 signal=$6 line console=$scratch/console
  shift 6
  rm -f "$console"
  mkfifo "$console"
  {
    # Open for reading and writing first, so that neither the program's
    # open nor the reader's waits; the reader alone is kept, to see the end.
    exec 4<>"$console"
    "$start" "$dir" "$@"
    exec 3<"$console" 4>&-
    if [ -n "$pattern" ]; then
      while IFS= read -r line <&3; do
        [[ $line == $pattern ]] && break  # a pattern, unquoted
      done
    fi
    [ -n "$count" ] && wait_for_temporaries "$dir" "$count"
    nap "$delay"
    signal_at_stop "$dir" "$signal"
    cat <&3 >"${console_rest:-/dev/null}"
    exec 3<&-
    wait "$pid"
    status=$?
  } 2>/dev/null
}
