#!/usr/bin/env bash
# Repaints the skin: builds the painter (resources/skin/painter/SkinPainter.cpp) and replaces
# the pictures in resources/skin/png with what it paints (NNN.png and NNN@2x.png).
#   resources/skin/make-skin.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target skin-painter
rm -f resources/skin/png/*.png
"$build/bin/skin-painter" resources/skin/png
