#!/usr/bin/env bash
# Times whole DVD conversions side by side: our converter, ffmpeg reading the same VOB with the
# same settings, and HandBrakeCLI where it has an equivalent (x264/AAC in MP4), on NTSC titles
# with motion and grain (authored once into the build tree).
#
# Runs alternate (ours, ffmpeg, HandBrake, ours, ...) so a change in the machine's load hits all
# of them alike; the figures are medians. For each output it prints the picture count of every
# run of ours (they must all agree), the peak memory and the SSIM against the source VOB scaled
# to the output size (first 60 s, ffmpeg's ssim filter, Lanczos reference). The last part
# converts a 2- and a 4-minute title to show the cost per minute of title. The MP4 profile for
# today's players is set beside HandBrakeCLI's "Fast 480p30" preset: time, size and SSIM. Between them, the
# picture filter's cost: a progressive and an interlaced title with the filter (the default)
# and without (--deinterlace off), the interlaced one beside ffmpeg's bwdif, with SSIM against
# its progressive source. The last part copies the disc as it is (2- and 30-minute titles) beside
# ffmpeg's stream copy and the reading floor.
#   tools/benchmark-convert.sh [BUILD_DIR] [ROUNDS]      (defaults: build, 5)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-5}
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
python3 tests/fixtures/make_test_dvds.py --out "$discs" bench-motion bench-motion-4 bench-motion-30 bench-interlaced >/dev/null
disc="$PWD/$discs/bench-motion"
discI="$PWD/$discs/bench-interlaced"
disc4="$PWD/$discs/bench-motion-4"
disc30="$PWD/$discs/bench-motion-30"
vob="$disc/VIDEO_TS/VTS_01_1.VOB"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"  # our converter's settings stay out of the user's

# One timed run into $work/NAME; appends "seconds kilobytes pictures" to $work/NAME.runs and
# keeps the output as $work/NAME.out.
timed() {
  local name=$1; shift
  rm -rf "$work/out"; mkdir -p "$work/out"
  local start end
  start=$(date +%s.%N)
  if ! /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/stderr"; then
    echo "failed: $*" >&2; tail -20 "$work/stderr" >&2; exit 1
  fi
  end=$(date +%s.%N)
  local file
  file=$(find "$work/out" -type f -printf '%s %p\n' | sort -n | tail -1 | cut -d' ' -f2-)  # not a thumbnail
  local pictures
  pictures=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
             -of csv=p=0 "$file")
  awk -v a="$start" -v b="$end" -v m="$(cat "$work/rss")" -v p="$pictures" \
    'BEGIN{printf "%.3f %d %d\n", b-a, m, p}' >>"$work/$name.runs"
  mv "$file" "$work/$name.out"
}

median() {  # column of NAME.runs
  sort -n -k"$2" "$work/$1.runs" | awk -v c="$2" '{v[NR]=$c} END{print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'
}
peak() { sort -n -k2 "$work/$1.runs" | tail -1 | awk '{print $2}'; }
pictures() { awk '{printf "%s%s", (NR>1?" ":""), $3}' "$work/$1.runs"; }

ssim() {  # NAME [REFERENCE [SIZE]]: against the source (the VOB) scaled to this output's own size,
          # or both to SIZE (w:h, for outputs of different storage sizes)
  local size reference=${2:-$vob} fit=""
  size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "$work/$1.out")
  size=${size/x/:}
  if [ -n "${3:-}" ]; then size=$3; fit="scale=$size:flags=lanczos+accurate_rnd,"; fi
  ffmpeg -nostdin -hide_banner -i "$work/$1.out" -i "$reference" -filter_complex \
    "[0:v]settb=AVTB,setpts=PTS-STARTPTS,${fit}setsar=1,format=yuv420p[a];[1:v]settb=AVTB,setpts=PTS-STARTPTS,scale=$size:flags=lanczos+accurate_rnd,setsar=1,format=yuv420p[b];[a][b]ssim=shortest=1" \
    -t 60 -an -f null - 2>&1 | sed -n 's/.*All:\([0-9.]*\).*/\1/p' | tail -1
}

line() {  # label name seconds [reference]
  local t m
  t=$(median "$2" 1); m=$(peak "$2")
  awk -v n="$1" -v t="$t" -v m="$m" -v s="$3" -v q="$(ssim "$2" "${4:-}")" \
    -v d="$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "$work/$2.out")" \
    'BEGIN{printf "  %-14s %7.2fs (%5.1fx real time)  peak %4.0f MB  %s SSIM %s\n", n, t, s/t, m/1024, d, q}'
}

failed=0
goal() {  # label ours other limit
  local r
  r=$(awk -v a="$(median "$2" 1)" -v b="$(median "$3" 1)" 'BEGIN{printf "%.3f", a/b}')
  local verdict="met"
  awk -v r="$r" -v g="$4" 'BEGIN{exit !(r<=g)}' || { verdict="NOT MET"; failed=1; }
  printf "  %-30s %s   (goal: at most %s) %s\n" "$1" "$r" "$4" "$verdict"
}
quality() {  # ours other
  local a b verdict="met"
  a=$(ssim "$1"); b=$(ssim "$2")
  awk -v a="$a" -v b="$b" 'BEGIN{exit !(a>=b-0.005)}' || { verdict="NOT MET"; failed=1; }
  printf "  %-30s %+.4f   (goal: at least -0.005) %s\n" "SSIM ours - ${2%[0-9]}" "$(awk -v a="$a" -v b="$b" 'BEGIN{print a-b}')" "$verdict"
}
same_pictures() {
  local verdict="met"
  [ "$(awk '{print $3}' "$work/$1.runs" | sort -u | wc -l)" -eq 1 ] || { verdict="NOT MET"; failed=1; }
  printf "  %-30s %s   (goal: all equal) %s\n" "pictures in each run of ours" "$(pictures "$1")" "$verdict"
}
memory() {
  local verdict="met"
  [ "$(peak "$1")" -lt $((300 * 1024)) ] || { verdict="NOT MET"; failed=1; }
  printf "  %-30s %d MB   (goal: under 300 MB) %s\n" "peak memory of ours" $(($(peak "$1") / 1024)) "$verdict"
}

echo "Converting a 120 s NTSC title with motion and grain, $(nproc) cores, medians of $rounds alternating runs:"
echo "Pocket PC defaults (xvid 320x240 512 kbit/s, MP3 128 kbit/s, AVI):"
for _ in $(seq "$rounds"); do
  timed ours7 "$convert" --quiet --edition 7 --title 1 --output "$work/out" "$disc"
  timed ffmpeg7 ffmpeg -nostdin -loglevel error -y -i "$vob" -map 0:v -map 0:a:0 \
    -c:v libxvid -s 320x240 -b:v 512k -g 150 -c:a libmp3lame -ac 2 -b:a 128k -f avi "$work/out/ffmpeg.avi"
done
line ours ours7 120; line ffmpeg ffmpeg7 120
goal "ours / ffmpeg" ours7 ffmpeg7 0.55
quality ours7 ffmpeg7
same_pictures ours7
memory ours7

echo "PSP defaults (x264 veryfast/main 480x272 768 kbit/s, AAC 128 kbit/s, MP4):"
for _ in $(seq "$rounds"); do
  timed ours3 "$convert" --quiet --edition 3 --title 1 --output "$work/out" "$disc"
  timed ffmpeg3 ffmpeg -nostdin -loglevel error -y -i "$vob" -map 0:v -map 0:a:0 \
    -c:v libx264 -preset veryfast -profile:v main -s 480x272 -b:v 768k -g 150 -c:a aac -ac 2 -b:a 128k \
    -f mp4 "$work/out/ffmpeg.mp4"
  # HandBrake's non-anamorphic mode keeps the display aspect (570x272); square pixels at the
  # asked size take custom anamorphic.
  timed handbrake3 HandBrakeCLI -i "$disc" -t 1 -o "$work/out/handbrake.mp4" -f av_mp4 \
    -e x264 --encoder-preset veryfast --encoder-profile main -b 768 -w 480 -l 272 --crop 0:0:0:0 \
    --custom-anamorphic --pixel-aspect 1:1 --no-keep-display-aspect --no-deinterlace --no-comb-detect -E av_aac -B 128 -6 stereo
done
line ours ours3 120; line ffmpeg ffmpeg3 120; line HandBrakeCLI handbrake3 120
goal "ours / ffmpeg" ours3 ffmpeg3 0.70
goal "ours / HandBrakeCLI" ours3 handbrake3 0.80
quality ours3 ffmpeg3
same_pictures ours3
memory ours3

echo "MP4 for today's players (ours: the mp4_h264 profile, CRF 20 capped, x264 faster, 640x480 square pixels;"
echo "HandBrakeCLI: its Fast 480p30 preset), SSIM of both at the display size 640x480:"
for _ in $(seq "$rounds"); do
  timed oursMp4 "$convert" --quiet --edition 7 --profile mp4_h264 --title 1 --output "$work/out" "$disc"
  timed handbrakeMp4 HandBrakeCLI -i "$disc" -t 1 --preset "Fast 480p30" -o "$work/out/handbrake.mp4"
done
for name in oursMp4 handbrakeMp4; do
  label=ours; [ "$name" = handbrakeMp4 ] && label=HandBrakeCLI
  awk -v n="$label" -v t="$(median "$name" 1)" -v b="$(stat -c %s "$work/$name.out")" -v q="$(ssim "$name" "$vob" 640:480)" \
    -v d="$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "$work/$name.out")" \
    'BEGIN{printf "  %-14s %7.2fs (%5.1fx real time)  %6.1f MB  %s  SSIM %s\n", n, t, 120/t, b/1e6, d, q}'
done
goal "time ours / HandBrakeCLI" oursMp4 handbrakeMp4 1.00
r=$(awk -v a="$(stat -c %s "$work/oursMp4.out")" -v b="$(stat -c %s "$work/handbrakeMp4.out")" 'BEGIN{printf "%.3f", a/b}')
verdict="met"; awk -v r="$r" 'BEGIN{exit !(r<=1)}' || { verdict="NOT MET"; failed=1; }
printf "  %-30s %s   (goal: at most 1.00) %s\n" "size ours / HandBrakeCLI" "$r" "$verdict"
a=$(ssim oursMp4 "$vob" 640:480); b=$(ssim handbrakeMp4 "$vob" 640:480); verdict="met"
awk -v a="$a" -v b="$b" 'BEGIN{exit !(a>=b-0.005)}' || { verdict="NOT MET"; failed=1; }
printf "  %-30s %+.4f   (goal: at least -0.005) %s\n" "SSIM ours - HandBrakeCLI" "$(awk -v a="$a" -v b="$b" 'BEGIN{print a-b}')" "$verdict"
same_pictures oursMp4

echo "What the picture filter costs (Pocket PC, ours with --deinterlace auto, the default, and off):"
for _ in $(seq "$rounds"); do
  timed progAuto "$convert" --quiet --edition 7 --title 1 --output "$work/out" "$disc"
  timed progOff "$convert" --quiet --edition 7 --deinterlace off --title 1 --output "$work/out" "$disc"
done
line "progressive" progAuto 120; line "  unfiltered" progOff 120
goal "progressive: auto / off" progAuto progOff 1.03
refI="$discI/ref/title1.mkv"
vobI="$discI/VIDEO_TS/VTS_01_1.VOB"
for _ in $(seq "$rounds"); do
  timed intAuto "$convert" --quiet --edition 7 --title 1 --output "$work/out" "$discI"
  timed intOff "$convert" --quiet --edition 7 --deinterlace off --title 1 --output "$work/out" "$discI"
  timed intFfmpeg ffmpeg -nostdin -loglevel error -y -i "$vobI" -map 0:v -map 0:a:0 \
    -vf bwdif=mode=send_frame:deint=interlaced -c:v libxvid -s 320x240 -b:v 512k -g 150 \
    -c:a libmp3lame -ac 2 -b:a 128k -f avi "$work/out/ffmpeg.avi"
done
line "interlaced" intAuto 120 "$refI"; line "  unfiltered" intOff 120 "$refI"; line "  ffmpeg bwdif" intFfmpeg 120 "$refI"
goal "interlaced: auto / off" intAuto intOff 1.20
a=$(ssim intAuto "$refI"); b=$(ssim intFfmpeg "$refI"); verdict="met"
awk -v a="$a" -v b="$b" 'BEGIN{exit !(a>=b-0.003)}' || { verdict="NOT MET"; failed=1; }
printf "  %-30s %+.4f   (goal: at least -0.003) %s\n" "SSIM ours - ffmpeg bwdif" "$(awk -v a="$a" -v b="$b" 'BEGIN{print a-b}')" "$verdict"

echo "Cost per minute of title (Pocket PC, ours, medians of $rounds):"
for _ in $(seq "$rounds"); do
  timed two "$convert" --quiet --edition 7 --title 1 --output "$work/out" "$disc"
  timed four "$convert" --quiet --edition 7 --title 1 --output "$work/out" "$disc4"
done
two=$(median two 1); four=$(median four 1)
awk -v a="$two" -v b="$four" 'BEGIN{printf "  2-minute title %6.2fs = %.2fs per minute\n  4-minute title %6.2fs = %.2fs per minute\n", a, a/2, b, b/4}'
memory four

# The disc as it is: our copy (--copy), ffmpeg's stream copy of the title set's VOBs, and cat of
# them to /dev/null, the reading floor. Each run reads from a cold cache where the machine lets
# us drop it (as root), else from the page cache (said below).
cold="caches dropped before each run"
drop() { sync; { echo 3 >/proc/sys/vm/drop_caches; } 2>/dev/null || cold="from the page cache"; }
floor() {  # NAME VOB...: times cat of the VOBs into NAME.runs
  local name=$1; shift
  drop
  local start end
  start=$(date +%s.%N)
  cat "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN{printf "%.3f 0 0\n", b-a}' >>"$work/$name.runs"
}
for length in 120 1800; do
  source=$disc; [ "$length" -eq 1800 ] && source=$disc30
  vobs=("$source"/VIDEO_TS/VTS_01_[1-9].VOB)
  concat="concat:$(IFS='|'; echo "${vobs[*]}")"
  bytes=$(cat "${vobs[@]}" | wc -c)
  for _ in $(seq "$rounds"); do
    drop; timed copy$length "$convert" --quiet --copy --title 1 --output "$work/out" "$source"
    drop; timed ffcopy$length ffmpeg -nostdin -loglevel error -y -i "$concat" -map 0:v -map 0:a -c copy "$work/out/ffmpeg.mkv"
    floor cat$length "${vobs[@]}"
  done
  echo "The disc as it is: a $((length / 60))-minute title ($((bytes / 1000000)) MB of VOBs), medians of $rounds, $cold:"
  awk -v t="$(median cat$length 1)" -v b="$bytes" 'BEGIN{if (b / 1e6 / t > 1000) print "  (cat reads over 1 GB/s: the VOBs come from memory here, so the floor is memory speed, not a drive'"'"'s)"}' 
  for name in copy$length ffcopy$length cat$length; do
    label=ours; [ "$name" = ffcopy$length ] && label="ffmpeg -c copy"; [ "$name" = cat$length ] && label="cat (floor)"
    awk -v n="$label" -v t="$(median "$name" 1)" -v l="$length" -v b="$bytes" -v m="$(peak "$name")" \
      'BEGIN{printf "  %-14s %7.2fs (%6.1fx real time, %6.1f MB/s)  peak %4.0f MB\n", n, t, l/t, b/1e6/t, m/1024}'
  done
  goal "ours / cat" copy$length cat$length 1.30
  r=$(awk -v t="$(median copy$length 1)" -v l="$length" 'BEGIN{printf "%.0f", l/t}'); verdict="met"
  [ "$r" -ge 100 ] || { verdict="NOT MET"; failed=1; }
  printf "  %-30s %sx   (goal: at least 100x) %s\n" "real time" "$r" "$verdict"
  verdict="met"; [ "$(peak copy$length)" -lt $((150 * 1024)) ] || { verdict="NOT MET"; failed=1; }
  printf "  %-30s %d MB   (goal: under 150 MB) %s\n" "peak memory of ours" $(($(peak copy$length) / 1024)) "$verdict"
  same_pictures copy$length
done
awk -v a="$(peak copy120)" -v b="$(peak copy1800)" 'BEGIN{r=b/a; printf "  %-30s %.2f   (goal: at most 1.10, flat with length) %s\n", "peak memory 30 min / 2 min", r, (r<=1.10?"met":"NOT MET"); exit !(r<=1.10)}' || failed=1

[ "$failed" -eq 0 ] && echo "All goals met." || echo "Some goals are not met."
