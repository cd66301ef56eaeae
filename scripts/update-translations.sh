#!/usr/bin/env bash
# Brings the English translation's source texts up to date with the code (new texts appear
# unfinished in resources/i18n/quarn_en.ts; texts gone from the code are marked obsolete).
# The build compiles the .ts file into the program; run this after changing a user's text.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)
"$lupdate" -locations relative -no-ui-lines -no-obsolete -I . app base conversion media player profiles ui update tools/quarn-convert.cpp \
  -ts resources/i18n/quarn_en.ts
