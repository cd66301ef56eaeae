#!/usr/bin/env bash
# Measures sound sync on the sync fixture discs, beside HandBrakeCLI on the same streams: for
# every stream, the sync marks' offsets (ms, silence start minus its picture; negative: the
# sound is early) over the whole title, as min / max / marks.
#   tools/sync-marks.sh [BUILD_DIR]     (default build/; HandBrakeCLI is used when installed)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
discs=$PWD/build-discs
python3 tests/fixtures/make_test_dvds.py --out "$discs" all-sync >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

summary() {  # label < "frame offset" lines
  awk -v l="$1" '{v=$2+0; if(n==0||v<mn)mn=v; if(n==0||v>mx)mx=v; n++}
       END {if (n) printf "%-34s %7.1f %7.1f %4d\n", l, mn, mx, n; else printf "%-34s  no marks\n", l}'
}

printf "%-34s %7s %7s %4s\n" "stream" "min" "max" "marks"
# disc title audio(from 0) period at description
while read -r disc title audio period at what; do
  for edition in 7 3; do
    out=$work/q-$disc-$title-$audio-$edition
    "$build/bin/quarn-convert" --quiet --edition "$edition" --title "$title" --audio "$audio" --output "$out" \
      "$discs/$disc" </dev/null >/dev/null 2>&1 || { echo "$disc t$title a$audio e$edition: conversion failed"; continue; }
    file=$(ls "$out"/* | grep -iv '\.thm$' | head -1)
    { "$build/bin/media_probe" "$file" "$period" "$at" || true; } | summary "quarn e$edition $disc t$title $what"
  done
  if command -v HandBrakeCLI >/dev/null; then
    out=$work/hb-$disc-$title-$audio.mp4
    if HandBrakeCLI -i "$discs/$disc" -t "$title" -a $((audio + 1)) -Z "Fast 480p30" -o "$out" </dev/null >/dev/null 2>&1 &&
       [ -s "$out" ]; then
      { "$build/bin/media_probe" "$out" "$period" "$at" || true; } | summary "HandBrake $disc t$title $what"
    else
      echo "HandBrake $disc t$title $what: no output"
    fi
  fi
done <<'LIST'
sync-ntsc 1 0 30 15 AC-3-448
sync-ntsc 1 1 30 15 AC-3-192-mono
sync-ntsc 1 2 30 15 MP2
sync-ntsc 2 0 30 15 AC-3-cells-apart
sync-ntsc 2 2 30 15 MP2-cells-apart
sync-pal 1 0 25 12 AC-3-448
sync-pal 1 1 25 12 LPCM
LIST
