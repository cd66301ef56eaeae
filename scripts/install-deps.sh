#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and author test discs.
# Idempotent: only missing packages are installed, and the package lists are refreshed
# at most once per run, and only when something is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config
  # GUI toolkit and audio output
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libgl-dev
  # the translations' tools (lrelease, lupdate) and their CMake functions; Qt's own Chinese texts
  qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
  # decode / encode / filters
  libavcodec-dev libavformat-dev libavfilter-dev libswscale-dev libswresample-dev libavutil-dev
  # DVD navigation and AMR-NB audio
  libdvdnav-dev libdvdread-dev libopencore-amrnb-dev
  # language names in the interface's language
  libicu-dev
  # tests
  libgtest-dev libgmock-dev
  # a private session bus for the screen-saver inhibition tests
  dbus-daemon
  # test disc authoring: ffmpeg, dvdauthor (with spumux), a font for the burned-in words,
  # ISO images
  python3 ffmpeg dvdauthor fonts-dejavu-core genisoimage
  # film with repeat-field flags (soft pulldown) for the picture discs: mpeg2enc and mplex
  mjpegtools
  # CJK glyphs for the interface's texts
  fonts-wqy-microhei
  # a sans-serif with the metrics the skin is laid out for (Arial's, close to Tahoma's)
  fonts-liberation2
  # the desktop tests: an X server without a screen, window managers, an X input tool,
  # window listings, screenshots
  xvfb xauth openbox icewm xdotool x11-utils imagemagick
  # the desktop's opener for links, asked whether a browser is there
  xdg-utils
  # the kept tracks' tests: a peer converter on the same discs, and a player that reads the files
  handbrake-cli mpv
  # the manual pages' and the software centres' metadata checks
  groff-base appstream
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "install-deps: done"
