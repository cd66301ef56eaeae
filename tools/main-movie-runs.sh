#!/usr/bin/env bash
# Repeats the converter's main-movie run (no --title) on fixture discs with a menu or a
# first-play title, beside busy loops that load every core, and reports each run: the title
# found, the file's length and the time taken; a run that passes the time limit is a hang.
#   tools/main-movie-runs.sh [RUNS] [BUILD_DIR]     (default: 20 runs, build/)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
build=${2:-build}
discs=$PWD/build-discs
python3 tests/fixtures/make_test_dvds.py --out "$discs" menu-ntsc streams-ntsc sync-ntsc >/dev/null
work=$(mktemp -d)
load=()
trap 'kill "${load[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq "$(nproc)"); do
  (while :; do :; done) &
  load+=($!)
done

failures=0
for disc in menu-ntsc streams-ntsc sync-ntsc; do
  lengths=()
  for run in $(seq "$runs"); do
    out=$work/$disc-$run
    started=$(date +%s.%N)
    if timeout 120 "$build/bin/quarn-convert" --quiet --output "$out" "$discs/$disc" >"$work/out" 2>"$work/err" </dev/null; then
      file=$(tail -1 "$work/out")
      length=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$file")
    else
      status=$?
      length="exit-$status"
      [ "$status" = 124 ] && length=hang
      failures=$((failures + 1))
    fi
    lengths+=("$length")
    printf '%-14s run %2d  %-12s %5.1f s\n' "$disc" "$run" "$length" "$(echo "$(date +%s.%N) - $started" | bc)"
    rm -rf "$out"
  done
  distinct=$(printf '%s\n' "${lengths[@]}" | sort -u | wc -l)
  echo "$disc: ${#lengths[@]} runs, $distinct distinct length(s): $(printf '%s\n' "${lengths[@]}" | sort -u | tr '\n' ' ')"
  [ "$distinct" = 1 ] || failures=$((failures + 1))
done
exit $((failures > 0))
