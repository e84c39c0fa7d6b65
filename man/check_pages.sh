#!/bin/sh
# check_pages.sh PAGE...: every page passes mandoc -T lint and
# groff -man -ww -z without a single message.  Exit 77 (skipped) when a
# formatter is missing.
for tool in mandoc groff; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (Debian packages mandoc, groff-base)"
    exit 77
  fi
done
status=0
for page in "$@"; do
  out=$( { mandoc -T lint "$page"; groff -man -ww -z "$page"; } 2>&1 )
  if [ $? -ne 0 ] || [ -n "$out" ]; then
    echo "$page:"; echo "$out"
    status=1
  fi
done
exit $status
