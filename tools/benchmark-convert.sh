#!/usr/bin/env bash
# Times whole DVD conversions side by side: our converter, ffmpeg reading the same VOB with the
# same settings, and HandBrakeCLI where it has an equivalent (x264/AAC in MP4), on a 2-minute
# NTSC title with motion and grain (authored once into the build tree). Prints each wall time
# (best of three), the ratios and each one's peak memory.
#   tools/benchmark-convert.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
convert="$PWD/$build/bin/quarn-convert"
[ -x "$convert" ] || { echo "build first: $convert is missing" >&2; exit 2; }

need=()
command -v ffmpeg >/dev/null || need+=(ffmpeg)
command -v HandBrakeCLI >/dev/null || need+=(handbrake-cli)
[ -x /usr/bin/time ] || need+=(time)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi

discs="$build/bench-discs"
python3 tests/fixtures/make_test_dvds.py --out "$discs" bench-motion >/dev/null
disc="$PWD/$discs/bench-motion"
vob="$disc/VIDEO_TS/VTS_01_1.VOB"
seconds=120
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"  # our converter's settings stay out of the user's

# Best wall time of three runs, and the peak resident memory of that run: "seconds kilobytes".
best() {
  local best="" memory=""
  for _ in 1 2 3; do
    rm -rf "$work/out"; mkdir -p "$work/out"
    local start end t
    start=$(date +%s.%N)
    if ! /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/stderr"; then
      echo "failed: $*" >&2; tail -20 "$work/stderr" >&2; exit 1
    fi
    end=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN{printf "%.3f", b-a}')
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN{exit !(a<b)}'; then best=$t; memory=$(cat "$work/rss"); fi
  done
  echo "$best $memory"
}

line() {  # label seconds kB
  awk -v n="$1" -v t="$2" -v m="$3" -v s="$seconds" \
    'BEGIN{printf "  %-14s %7.2fs (%5.1fx real time)  peak %5.0f MB\n", n, t, s/t, m/1024}'
}
ratio() {
  awk -v n="$1" -v a="$2" -v b="$3" -v g="$4" 'BEGIN{printf "  %-30s %.3f   (goal: at most %s)\n", n, a/b, g}'
}

echo "Converting a ${seconds} s NTSC title with motion and grain, $(nproc) cores:"
echo "Pocket PC defaults (xvid 320x240 512 kbit/s, MP3 128 kbit/s, AVI):"
read -r ours ours_mem < <(best "$convert" --quiet --edition 7 --title 1 --output "$work/out" "$disc")
read -r ff ff_mem < <(best ffmpeg -nostdin -loglevel error -y -i "$vob" -map 0:v -map 0:a:0 \
  -c:v libxvid -s 320x240 -b:v 512k -g 150 -c:a libmp3lame -ac 2 -b:a 128k -f avi "$work/out/ffmpeg.avi")
line ours "$ours" "$ours_mem"; line ffmpeg "$ff" "$ff_mem"
ratio "ours / ffmpeg" "$ours" "$ff" 0.6

echo "PSP defaults (x264 480x272 768 kbit/s, AAC 128 kbit/s, MP4):"
read -r ours ours_mem < <(best "$convert" --quiet --edition 3 --title 1 --output "$work/out" "$disc")
read -r ff ff_mem < <(best ffmpeg -nostdin -loglevel error -y -i "$vob" -map 0:v -map 0:a:0 \
  -c:v libx264 -preset veryfast -profile:v main -s 480x272 -b:v 768k -g 150 -c:a aac -ac 2 -b:a 128k \
  -f mp4 "$work/out/ffmpeg.mp4")
read -r hb hb_mem < <(best HandBrakeCLI -i "$disc" -t 1 -o "$work/out/handbrake.mp4" -f av_mp4 \
  -e x264 --encoder-preset veryfast --encoder-profile main -b 768 -w 480 -l 272 --crop 0:0:0:0 \
  --non-anamorphic --no-keep-display-aspect --no-deinterlace --no-comb-detect -E av_aac -B 128 -6 stereo)
line ours "$ours" "$ours_mem"; line ffmpeg "$ff" "$ff_mem"; line HandBrakeCLI "$hb" "$hb_mem"
ratio "ours / ffmpeg" "$ours" "$ff" 0.95
ratio "ours / HandBrakeCLI" "$ours" "$hb" 0.85
