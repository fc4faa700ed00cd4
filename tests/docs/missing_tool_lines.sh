#!/usr/bin/env bash
# Runs each test script that needs a tool of its own on a PATH where no
# program is found: each must fail at once with the one line that names its
# tool, not with a trail of failures that hide the cause.
#   missing_tool_lines.sh TESTS_DIR
set -u
tests=$1
empty=$(mktemp -d)
trap 'rmdir "$empty"' EXIT

failed=0
# script | its arguments | the one line it must print
while IFS='|' read -r script arguments line; do
  read -r -a args <<<"$arguments"
  output=$(PATH=$empty "$BASH" "$tests/$script" "${args[@]}" 2>&1)
  status=$?
  if [ $status -ne 1 ] || [ "$output" != "$line" ]; then
    echo "FAILED: $script without its tool: exit $status, printed:"
    echo "$output"
    failed=1
  fi
done <<EOF
imagegen/decrypt_with_openssl.sh|romsmith 2b7e151628aed2a6abf7158809cf4f3c pw|openssl is needed for this test
docs/man_pages_lint.sh|page.1|groff is missing (Debian package groff-base)
docs/installed_demo.sh|build bin man doc expected|groff is missing (Debian package groff-base)
EOF
exit $failed
