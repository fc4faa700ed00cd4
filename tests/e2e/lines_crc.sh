#!/usr/bin/env bash
# Prints the short expected form of a file, one line: its line count (line
# feeds), the CRC of POSIX cksum over its bytes and its size in bytes.
#   lines_crc.sh FILE     prints e.g. "32768 lines, cksum 1234567890, 327680 bytes"
set -u
lines=$(wc -l <"$1") || exit 1
read -r crc bytes < <(cksum <"$1") || exit 1
printf '%d lines, cksum %s, %s bytes\n' "$lines" "$crc" "$bytes"
