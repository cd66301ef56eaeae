#!/usr/bin/env bash
# The manual pages render without a warning, and quarn-convert(1) names every option the
# program's --help lists (a new option must not be missing from its page).
#   man_pages_test.sh QUARN_CONVERT MAN_DIR
set -uo pipefail
convert=$1
pages=$2
failed=0
for page in "$pages"/*.1; do
  warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "FAIL $page renders with warnings: $warnings"; failed=1
  fi
done
text=$(groff -man -Tascii -P-cbou "$pages/quarn-convert.1" 2>/dev/null)
for option in $("$convert" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  if ! grep -q -- "$option" <<<"$text"; then
    echo "FAIL quarn-convert(1) does not name $option"; failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "ok: the pages render cleanly and name every option"
exit "$failed"
