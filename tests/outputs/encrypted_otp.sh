#!/usr/bin/env bash
# An encrypted run's otp.dat holds the key, so it is the runner's alone
# (0600) whichever way it is put in place, and the key never goes into
# another user's file. In a sticky folder (mode 1777) and in a read-only
# one (0555), an earlier otp.dat of mode 0666: the runner's is replaced by
# a new file (sticky) or staged and copied into (read-only, keeping its
# inode), and ends 0600 either way; another user's, which the runner may
# write but not rename over, is refused with "cannot write file otp.dat"
# and exit 1, and it and eeprom.dat are left as they were. Run as root,
# which sets up the other user's file and runs romsmith as nobody (65534);
# else, or without setpriv, the test is skipped.
source "$(dirname "$0")/helpers.sh"
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
  echo "SKIPPED: needs root and setpriv (util-linux) to act as other users"
  exit 77
fi
chmod 0755 "$scratch"
runner=65534
other=4242

# The inputs of an encrypted image: the code blocks, a key file and a fixed
# initial value, so that two runs give the same images.
make_encrypted_inputs() {  # DIR
  make_image_inputs "$1"
  printf '%s\n' 2b7e1516 28aed2a6 abf71588 09cf4f3c >"$1/key.txt"
  printf '%s\n' 00010203 04050607 08090a0b 0c0d0e0f >"$1/iv.txt"
}
command=("$ROMSMITH" -k key.txt -i iv.txt)

# The folder's mode, the owner of the earlier otp.dat, the status, and for
# a refusal the last line of the console.
row=0
while IFS='|' read -r mode owner status_expected refusal; do
  row=$((row + 1))
  label="encrypted romsmith in a folder of mode $mode, otp.dat of "
  if [ "$owner" = runner ]; then label+="the runner"; else label+="another user"; fi
  dir=$scratch/$row/work
  make_encrypted_inputs "$scratch/$row/reference"
  run_reference "$scratch/$row/reference" "${command[@]}"
  make_encrypted_inputs "$dir"
  put_earlier_outputs "$dir" "${romsmith_outputs[@]}"
  chmod 0666 "$dir/otp.dat" "$dir/eeprom.dat"
  chown "$runner:$runner" "$dir/eeprom.dat"
  if [ "$owner" = runner ]; then
    chown "$runner:$runner" "$dir/otp.dat"
  else
    chown "$other:$other" "$dir/otp.dat"
  fi
  inode=$(stat -c %i "$dir/otp.dat")
  chmod "$mode" "$dir"
  (cd "$dir" && exec setpriv "--reuid=$runner" "--regid=$runner" --clear-groups \
    "${command[@]}" >../stdout 2>../stderr)
  status=$?
  chmod 0755 "$dir"
  kept_or_whole "$label" $status "$status_expected" "$dir" "${romsmith_outputs[@]}"
  if [ $status -ne "$status_expected" ]; then
    [ $status -ne 0 ] || fail "$label: status 0, expected $status_expected"
  elif [ $status -eq 0 ]; then
    [ "$(stat -c '%u %a' "$dir/otp.dat")" = "$runner 600" ] ||
      fail "$label: otp.dat is $(stat -c '%u %a' "$dir/otp.dat"), not the runner's with mode 600"
    if [ "$mode" = 0555 ] && [ "$(stat -c %i "$dir/otp.dat")" != "$inode" ]; then
      fail "$label: otp.dat is a new file, not the earlier one written anew"
    fi
  else
    [ "$(tail -n 1 "$dir/../stdout")" = "$refusal" ] ||
      fail "$label: the console ends with $(tail -n 1 "$dir/../stdout"), not $refusal"
    [ "$(stat -c '%u %a %i' "$dir/otp.dat")" = "$other 666 $inode" ] ||
      fail "$label: otp.dat is now $(stat -c '%u %a, inode %i' "$dir/otp.dat")"
  fi
done <<'EOF'
1777|runner|0|
1777|other|1|cannot write file otp.dat
0555|runner|0|
0555|other|1|cannot write file otp.dat
EOF
finish
