#!/usr/bin/env bash
# Sets everything up, builds the program and runs its main job on a small sample DVD (menus,
# two titles, two audio languages, subtitles), authored once: with a display, the program
# quarn-dvd opens and plays it; without one, the command-line converter finds its main movie
# and converts it with the build's edition defaults into build/converted/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what this runs: the two programs and their profile files (scripts/test.sh builds the rest).
cmake --build build -j"$(nproc)" --target quarn-dvd quarn-convert quarn_data
python3 tests/fixtures/make_test_dvds.py --out build/sample-discs menu-ntsc >/dev/null
sample=build/sample-discs/menu-ntsc.iso
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting quarn-dvd on $sample"
  exec ./build/bin/quarn-dvd "$sample"
fi
output="$PWD/build/converted"
mkdir -p "$output"
./build/bin/quarn-convert --list "$sample"
file=$(./build/bin/quarn-convert --output "$output" "$sample" | tail -n 1)
echo
echo "Converted $sample into $output:"
ls -l "$file"
