#!/usr/bin/env bash
# Sets everything up, builds the program and runs its main job. The converter proper is not
# built yet: for now this prints what the build is ready to do.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
./build/bin/quarn-ready
