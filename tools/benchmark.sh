#!/usr/bin/env bash
# Measures the encoder library against the ffmpeg command line on the same decoded input:
# 30 s of 720x480 NTSC pictures and 48 kHz stereo sound, raw on disk, encoded with the same
# settings by both; prints each one's best wall time of three runs and the ratio. Then the
# decoder graph: a test disc's title delivered through the data callbacks with no clock holding
# it back, against "ffmpeg -f null" decoding the same VOB, and the time to the first picture.
#   tools/benchmark.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench="$build/bin/encoder-benchmark"
decoder_bench="$build/bin/decoder-benchmark"
[ -x "$bench" ] || { echo "build first: $bench is missing" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

seconds=30
ffmpeg -hide_banner -loglevel error -nostdin -f lavfi -i "testsrc2=size=720x480:rate=30000/1001:duration=$seconds" \
  -pix_fmt yuv420p -f rawvideo "$work/video.yuv"
ffmpeg -hide_banner -loglevel error -nostdin -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" \
  -ac 2 -f s16le "$work/audio.pcm"

best() {  # best wall time of three runs of "$@"
  local best=""
  for _ in 1 2 3; do
    local start end t
    start=$(date +%s.%N)
    if ! "$@" >/dev/null 2>"$work/stderr"; then
      echo "failed: $*" >&2
      cat "$work/stderr" >&2
      exit 1
    fi
    end=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN{printf "%.3f", b-a}')
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN{exit !(a<b)}'; then best=$t; fi
  done
  echo "$best"
}

raw_in=(-f rawvideo -pix_fmt yuv420p -s 720x480 -r 30000/1001 -i "$work/video.yuv"
        -f s16le -ar 48000 -ac 2 -i "$work/audio.pcm")

run_case() {  # name, our vector (after -i ffencoder), the same for ffmpeg
  local name=$1 ours=$2 theirs=$3
  local t_ours t_ffmpeg
  # shellcheck disable=SC2086
  t_ours=$(best "$bench" "$work/video.yuv" "$work/audio.pcm" 720 480 30000 1001 -- -i ffencoder $ours "$work/ours.$name")
  # shellcheck disable=SC2086
  t_ffmpeg=$(best ffmpeg -y -nostdin -loglevel error "${raw_in[@]}" $theirs "$work/ffmpeg.$name")
  awk -v n="$name" -v a="$t_ours" -v b="$t_ffmpeg" -v s="$seconds" \
    'BEGIN{printf "%-28s ours %6.2fs (%5.1fx real time)  ffmpeg %6.2fs  ratio %.3f\n", n, a, s/a, b, a/b}'
}

echo "Encoding ${seconds}s of 720x480 29.97 fps input:"
run_case "pocketpc-xvid-mp3.avi" \
  "-vcodec libxvid -s 320x240 -b 512k -acodec libmp3lame -ac 2 -vol 256 -ab 128.000000k -f avi" \
  "-c:v libxvid -s 320x240 -b:v 512k -g 150 -c:a libmp3lame -ac 2 -b:a 128k -f avi"
run_case "iphone-x264-aac.mp4" \
  "-vcodec libx264 -s 480x320 -b 512k -acodec libfaac -ac 2 -vol 256 -ab 128.000000k -f mp4" \
  "-c:v libx264 -preset veryfast -profile:v baseline -level 30 -s 480x320 -b:v 512k -g 150 -c:a aac -ac 2 -b:a 128k -f mp4"
run_case "wmv-wmv2-wma.wmv" \
  "-vcodec wmv3 -s 320x240 -b 512k -acodec wmav3 -ac 2 -ab 128.000000k -ar 48000 -f asf" \
  "-c:v wmv2 -s 320x240 -b:v 512k -g 150 -c:a wmav2 -ac 2 -b:a 128k -ar 48000 -f asf"

# The decoder graph on a test disc (authored once into the build tree).
discs="$build/bench-discs"
python3 tests/fixtures/make_test_dvds.py --out "$discs" pal-wide menu-ntsc >/dev/null
best_decode() {  # best title time of three runs; also keeps the last first-picture time
  local best="" line
  for _ in 1 2 3; do
    line=$("$decoder_bench" "$@")
    first_picture=$(echo "$line" | awk '/^first-picture/{print $2}')
    local t
    t=$(echo "$line" | awk '/^title/{print $2}')
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN{exit !(a<b)}'; then best=$t; fi
  done
  echo "$best $first_picture"
}
echo "Decoding a DVD title (video and one audio stream):"
read -r ours first_picture < <(best_decode "$discs/pal-wide" 1)
theirs=$(best ffmpeg -nostdin -loglevel quiet -i "$discs/pal-wide/VIDEO_TS/VTS_01_1.VOB" -map 0:v -map 0:a:0 -f null -)
awk -v a="$ours" -v b="$theirs" -v f="$first_picture" \
  'BEGIN{printf "%-28s ours %6.3fs  ffmpeg -f null %6.3fs  ratio %.3f   first picture after %.3fs\n", "pal-wide title 1 (20 s)", a, b, a/b, f}'
read -r ours first_picture < <(best_decode "$discs/menu-ntsc" 2)
awk -v a="$ours" -v f="$first_picture" \
  'BEGIN{printf "%-28s ours %6.3fs (%.0fx real time)   first picture after %.3fs\n", "menu-ntsc title 2 (60 s)", a, 60/a, f}'

# Whole conversions against ffmpeg and HandBrakeCLI.
bash tools/benchmark-convert.sh "$build"
