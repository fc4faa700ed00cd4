#!/usr/bin/env bash
# Builds an encrypted image with a random initial value and decrypts its two
# code blocks with an AES-128-OFB of another make (openssl), back to the
# plain words, their CRC-16 and the zero padding. Arguments: the romsmith
# program, the key as 32 hexadecimal digits, and how the run gets it:
# "pw" (a pw file of four lines, -k) or "builtin" (-s).
set -euo pipefail
program=$1
key=$2
source=$3
command -v openssl >/dev/null || { echo "openssl is needed for this test"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '6bc1bee2\n2e409f96\ne93d7e11\n' >ramcode.rom
printf '00c0ffee\n12345678\n9abcdef0\n0badcafe\n55aa55aa\n' >fwram.rom
case $source in
  pw) printf '%s\n' "${key:0:8}" "${key:8:8}" "${key:16:8}" "${key:24:8}" >key.txt
      options=(-k key.txt) ;;
  builtin) options=(-s) ;;
  *) echo "unknown key source $source"; exit 2 ;;
esac
"$program" "${options[@]}" >console

# The images as strings of hexadecimal digits, two a byte.
image=$(tr -d '\r\n' <eeprom.dat)
otp=$(tr -d '\r\n' <otp.dat)
failed=0
expect() {  # label expected actual
  if [ "$2" != "$3" ]; then
    echo "MISMATCH: $1"; echo "  expected $2"; echo "  actual   $3"; failed=1
  fi
}
bytes() { echo "${image:$((2 * $1)):$((2 * $2))}"; }  # offset count

# 00 02, the initial value, then the blocks: AA 55, the length (LE), the
# encrypted content; 12 bytes of words give 16, 20 give 32.
expect header 0002 "$(bytes 0 2)"
iv=$(bytes 2 16)
expect "ramcode.rom block head" aa551000 "$(bytes 18 4)"
expect "fwram.rom block head" aa552000 "$(bytes 38 4)"
ciphertext=$(bytes 22 16)$(bytes 42 32)

# One keystream for both blocks, from the initial value on.
plain=$(printf '%b' "$(echo "$ciphertext" | sed 's/../\\x&/g')" |
        openssl enc -d -aes-128-ofb -nopad -K "$key" -iv "$iv" | od -An -v -tx1 | tr -d ' \n')
expect "ramcode.rom words, CRC 0xCCA1, 2 zero bytes" \
  6bc1bee22e409f96e93d7e11cca10000 "${plain:0:32}"
expect "fwram.rom words, CRC 0x0466, 10 zero bytes" \
  00c0ffee123456789abcdef00badcafe55aa55aa046600000000000000000000 "${plain:32:64}"
# The key as used, in the last 16 bytes of the 2048 of otp.dat.
expect "key in otp.dat" "$key" "${otp:4064:32}"
expect "otp.dat bytes" 4096 "${#otp}"
[ $failed -eq 0 ] || { echo "--- console"; cat console; }
exit $failed
