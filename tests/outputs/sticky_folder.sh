#!/usr/bin/env bash
# A shared scratch folder (mode 1777) where some earlier outputs belong to
# the runner and one to another user, all of mode 0666. The runner may
# write the other user's file but not rename over it: a sticky folder lets
# only the owner of the file or of the folder, or a process with
# CAP_FOWNER, replace a name. So that output is staged and copied into the
# file at the end, which keeps its inode, owner and mode. A folder that is
# append-only (chattr +a) lets no name be replaced: every output is staged.
# Each run ends 0 with every output whole. Run as root, which sets up the
# other users' files and runs the programs as nobody (65534) or as itself
# without CAP_FOWNER; else, or without setpriv, the test is skipped.
source "$(dirname "$0")/helpers.sh"
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
  echo "SKIPPED: needs root and setpriv (util-linux) to act as other users"
  exit 77
fi
chmod 0755 "$scratch"
# An append-only folder lets nothing be removed, the scratch folder neither.
trap 'chattr -a "$scratch"/*/work 2>/dev/null; chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
other=4242

# The program; the runner (nobody, or root without CAP_FOWNER); the owner
# of the folder; the folder's attribute; the earlier outputs of the runner
# and those of the other user.
row=0
while IFS='|' read -r program runner folder_owner attribute runners others; do
  row=$((row + 1))
  label="$program as $runner in a sticky folder of uid $folder_owner${attribute:+ ($attribute)}"
  label+=", $others of another user"
  read -r -a runners <<<"$runners"
  read -r -a others <<<"$others"
  if [ "$runner" = nobody ]; then
    as_runner=(setpriv --reuid=65534 --regid=65534 --clear-groups) runner_uid=65534
  else
    as_runner=(setpriv --bounding-set=-fowner) runner_uid=0
  fi
  if [ "$program" = ucforge ]; then
    command=("$UCFORGE" demo) outputs=("${ucforge_outputs[@]}") make=make_demo_program
  else
    command=("$ROMSMITH") outputs=("${romsmith_outputs[@]}") make=make_image_inputs
  fi
  dir=$scratch/$row/work
  $make "$scratch/$row/reference"
  run_reference "$scratch/$row/reference" "${command[@]}"
  $make "$dir"
  put_earlier_outputs "$dir" "${outputs[@]}"
  chmod 0666 "${outputs[@]/#/$dir/}"
  chown "$runner_uid:$runner_uid" "${runners[@]/#/$dir/}"
  chown "$other:$other" "${others[@]/#/$dir/}"
  chown "$folder_owner:$folder_owner" "$dir"
  chmod 1777 "$dir"
  # What the run must not replace by a new file: the other user's outputs,
  # and in an append-only folder every output.
  kept=("${others[@]}")
  if [ -n "$attribute" ]; then
    if ! chattr "$attribute" "$dir" 2>/dev/null; then
      echo "SKIPPED: $label: chattr $attribute fails on this file system"
      continue
    fi
    kept=("${outputs[@]}")
  fi
  unset inode
  declare -A inode
  for name in "${kept[@]}"; do
    inode[$name]=$(stat -c %i "$dir/$name")
  done
  (cd "$dir" && exec "${as_runner[@]}" "${command[@]}" >../stdout 2>../stderr)
  status=$?
  [ -z "$attribute" ] || chattr -a "$dir"
  [ $status -eq 0 ] || fail "$label: status $status: $(tail -n 1 "$dir/../stdout"; cat "$dir/../stderr")"
  kept_or_whole "$label" $status 0 "$dir" "${outputs[@]}"
  for name in "${kept[@]}"; do
    [ "$(stat -c %i "$dir/$name")" = "${inode[$name]}" ] ||
      fail "$label: $name is a new file, not the earlier one written anew"
  done
  for name in "${others[@]}"; do
    [ "$(stat -c '%u:%g %a' "$dir/$name")" = "$other:$other 666" ] ||
      fail "$label: $name is now $(stat -c '%u:%g %a' "$dir/$name")"
  done
  for name in "${runners[@]}"; do
    [ "$(stat -c '%u %a' "$dir/$name")" = "$runner_uid 666" ] ||
      fail "$label: $name is now $(stat -c '%u %a' "$dir/$name")"
  done
done <<'EOF'
romsmith|nobody|0||otp.dat|eeprom.dat
romsmith|nobody|0|+a|otp.dat|eeprom.dat
romsmith|root|4243||otp.dat|eeprom.dat
ucforge|nobody|0||program.lis ramcode.rom|romcode.rom
ucforge|nobody|0|+a|program.lis ramcode.rom|romcode.rom
ucforge|root|4243||program.lis ramcode.rom|romcode.rom
EOF
finish
