#!/usr/bin/env bash
# Both programs in a folder of a user (uid 4242): the owner's run, root's
# run (a sudo make), the owner's run again. Every run ends 0 with the
# outputs whole, and after each the final outputs still belong to the owner
# with the mode they had: root's run does not take the files from the
# owner. Run as root, which acts as the owner with setpriv; else, or
# without setpriv, the test is skipped.
source "$(dirname "$0")/helpers.sh"
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
  echo "SKIPPED: needs root and setpriv (util-linux) to act as another user"
  exit 77
fi
chmod 0755 "$scratch"
umask 022
owner=4242
as_owner=(setpriv "--reuid=$owner" "--regid=$owner" --clear-groups)

# The program and its arguments, and the mode that the owner gives each
# output after the first run: a replaced file keeps it.
while IFS='|' read -r program arguments mode; do
  read -r -a arguments <<<"$arguments"
  if [ "$program" = ucforge ]; then
    command=("$UCFORGE" "${arguments[@]}") outputs=("${ucforge_outputs[@]}") make=make_demo_program
  else
    command=("$ROMSMITH" "${arguments[@]}") outputs=("${romsmith_outputs[@]}") make=make_image_inputs
  fi
  dir=$scratch/$program/work
  $make "$scratch/$program/reference"
  run_reference "$scratch/$program/reference" "${command[@]}"
  $make "$dir"
  chown -R "$owner:$owner" "$dir"
  # New files get 0666 less the umask.
  expected_mode=644
  for run in owner root owner; do
    label="$program${arguments[*]:+ ${arguments[*]}}, the $run's run"
    runner=()
    [ $run = root ] || runner=("${as_owner[@]}")
    (cd "$dir" && exec "${runner[@]}" "${command[@]}" >../stdout 2>../stderr)
    status=$?
    [ $status -eq 0 ] || fail "$label: status $status: $(tail -n 1 "$dir/../stdout"; cat "$dir/../stderr")"
    same_as "$label" "$dir/../reference" "$dir" "${outputs[@]}"
    no_temporaries "$label" "$dir"
    for name in "${outputs[@]}"; do
      [ "$(stat -c '%u:%g %a' "$dir/$name")" = "$owner:$owner $expected_mode" ] ||
        fail "$label: $name is now $(stat -c '%u:%g %a' "$dir/$name"), not $owner:$owner $expected_mode"
    done
    if [ "$expected_mode" = 644 ]; then
      chmod "$mode" "${outputs[@]/#/$dir/}"
      expected_mode=$mode
    fi
  done
done <<'EOF'
ucforge|demo|664
romsmith||640
EOF
finish
