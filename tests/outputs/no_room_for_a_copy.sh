#!/usr/bin/env bash
# A read-only folder on a small file system, holding writable outputs of an
# earlier run: the outputs are staged in /tmp and copied in at the end, but
# the new eeprom.dat does not fit. Each copy target gets room for its new
# length before any output changes, so the run is refused with every output
# byte for byte as it was and no output emptied. The file system is a small
# tmpfs mounted in a mount namespace of the test's own, as root; the
# program runs as nobody, for whom the folder's mode counts. Without them
# the test is skipped.
source "$(dirname "$0")/helpers.sh"
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null || ! command -v unshare >/dev/null; then
  echo "SKIPPED: needs root, setpriv and unshare for a small file system of its own"
  exit 77
fi
chmod 0755 "$scratch"

# A folder of DIR's mount namespace, on a tmpfs of 64 KiB, where the inputs
# of romsmith and earlier outputs stand; runs romsmith -e 256 (an image of
# 32768 lines, some 100 KiB) there as nobody and copies the folder out.
cat >"$scratch/in_namespace.sh" <<'SCRIPT'
set -e
mount -t tmpfs -o size=64k tmpfs "$1/small"
cp -R "$1/inputs/." "$1/small/"
chmod 0666 "$1/small"/*
stat -c '%n %i' "$1/small"/otp.dat "$1/small"/eeprom.dat >"$1/inodes.before"
chmod 0555 "$1/small"
set +e
(cd "$1/small" && exec setpriv --reuid=65534 --regid=65534 --clear-groups "$2" -e 256) \
  >"$1/stdout" 2>"$1/stderr"
echo $? >"$1/status"
stat -c '%n %i' "$1/small"/otp.dat "$1/small"/eeprom.dat >"$1/inodes.after"
ls -A "$1/small" >"$1/names"
cp "$1/small/otp.dat" "$1/small/eeprom.dat" "$1/after/"
SCRIPT

mkdir -p "$scratch/small" "$scratch/after"
make_image_inputs "$scratch/inputs"
put_earlier_outputs "$scratch/inputs" otp.dat eeprom.dat
if ! unshare -m sh -c 'mount --make-rprivate / && exec bash "$0" "$1" "$2"' \
  "$scratch/in_namespace.sh" "$scratch" "$ROMSMITH" 2>"$scratch/namespace.err"; then
  echo "SKIPPED: no mount namespace with a tmpfs of its own: $(cat "$scratch/namespace.err")"
  exit 77
fi

label="romsmith -e 256 on a full file system"
status=$(cat "$scratch/status")
[ "$status" -eq 1 ] || fail "$label: status $status: $(cat "$scratch/stdout" "$scratch/stderr")"
last_line=$(tail -n 1 "$scratch/stdout")
[ "$last_line" = "cannot write file eeprom.dat" ] || fail "$label: the console ends with $last_line"
same_as "$label" "$scratch/inputs/../earlier" "$scratch/after" otp.dat eeprom.dat
cmp -s "$scratch/inodes.before" "$scratch/inodes.after" || fail "$label: an output is another file now"
[ "$(tr '\n' ' ' <"$scratch/names")" = "eeprom.dat fwram.rom otp.dat ramcode.rom " ] ||
  fail "$label: the folder holds $(tr '\n' ' ' <"$scratch/names")"
finish
