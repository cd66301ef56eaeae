#!/usr/bin/env bash
# Sets everything up, builds the program and runs its main job: converting a DVD. A small
# sample DVD (menus, two titles, two audio languages, subtitles) is authored once, then the
# command-line converter finds its main movie and converts it with the build's edition
# defaults into build/converted/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
python3 tests/fixtures/make_test_dvds.py --out build/sample-discs menu-ntsc >/dev/null
sample=build/sample-discs/menu-ntsc.iso
output="$PWD/build/converted"
mkdir -p "$output"
./build/bin/quarn-convert --list "$sample"
file=$(./build/bin/quarn-convert --output "$output" "$sample" | tail -n 1)
echo
echo "Converted $sample into $output:"
ls -l "$file"
