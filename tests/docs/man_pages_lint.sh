#!/usr/bin/env bash
# Renders each manual page with every groff warning on, for the typesetter
# and for the terminal that man uses, and fails on any warning or error.
#   man_pages_lint.sh PAGE...
set -u
if ! command -v groff >/dev/null; then
  echo "groff is missing (Debian package groff-base)"
  exit 1
fi

failed=0
for page in "$@"; do
  for device in ps utf8; do
    messages=$(groff -man -ww -z -T"$device" "$page" 2>&1 >/dev/null)
    status=$?
    if [ $status -ne 0 ] || [ -n "$messages" ]; then
      echo "$page (-T$device): exit $status"
      echo "$messages"
      failed=1
    fi
  done
done
exit $failed
