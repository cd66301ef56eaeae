#!/usr/bin/env bash
# Makes docs/main-window.png, the README's picture: the real program under Xvfb playing the
# sample disc's menu, with the status window beside it. Needs a built tree (scripts/run.sh)
# and Xvfb with ImageMagick's import:  apt-get install xvfb imagemagick
set -euo pipefail
cd "$(dirname "$0")/.."
sample=build/sample-discs/menu-ntsc.iso
[ -f "$sample" ] || python3 tests/fixtures/make_test_dvds.py --out build/sample-discs menu-ntsc >/dev/null
config=$(mktemp -d)
trap 'rm -rf "$config"; kill "${program:-}" "${server:-}" 2>/dev/null || true' EXIT
# Played as it is, without the fast run to a main movie: the menu stays on the screen.
mkdir -p "$config/Quarn"
for product in AVI iPod iPhone PSP 3GP Zune WMV PPC FLV; do
  printf '[General]\nNeedFast=0\n' > "$config/Quarn/Quarn DVD to $product Converter.conf"
done
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 900x520x24 >/dev/null 2>&1 &
server=$!
sleep 1
DISPLAY=$display XDG_CONFIG_HOME=$config ./build/bin/quarn-dvd "$sample" >/dev/null 2>&1 &
program=$!
sleep 6
DISPLAY=$display import -window root -crop 836x496+0+0 docs/main-window.png
echo "docs/main-window.png"
