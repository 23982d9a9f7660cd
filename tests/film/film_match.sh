#!/usr/bin/env bash
# film_match.sh <kestrix-arena> <recording> <game folder>: kestrix-arena --film as a person uses it,
# the film looked at with ffprobe and ffmpeg.
#  1. Three seconds from the middle of a recorded match at 320x240: H.264 at 50 pictures a second
#     and AAC stereo at 44.1 kHz, as long as asked, with sound that is not silence and a picture
#     with the sky at the top and the ground at the bottom; one plain line on standard error.
#     Two seconds as an animated WebP clip: the size asked for, 25 pictures a second, looping.
#  2. A recording that is missing or damaged, a film that cannot be written, a bad size or stretch,
#     and a film stopped by Ctrl-C: each one line and a non-zero exit, and no film or part of one.
set -euo pipefail
arena=$1; recording=$2; data=$3
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
probe() { ffprobe -v error -select_streams "$1" -show_entries "$2" -of default=noprint_wrappers=1:nokey=1 "$3"; }

# 1. A film.
film="$work/a film.mp4"
"$arena" --film "$film" --replay "$recording" --from 4.5 --to 7.5 --size 320x240 --data "$data" 2>"$work/err" \
  || fail "the film failed: $(cat "$work/err")"
[ -f "$film" ] || fail "no film"
[ ! -e "$film.part" ] || fail "the part file is left"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "standard error is not one line: $(cat -A "$work/err")"
grep -q $'\r' "$work/err" && fail "a progress bar went to a file: $(cat -A "$work/err")"
grep -q "^$film: 150 pictures" "$work/err" || fail "the last line: $(cat "$work/err")"

[ "$(probe v:0 stream=codec_name "$film")" = h264 ] || fail "video: $(probe v:0 stream=codec_name "$film")"
[ "$(probe v:0 stream=width,height "$film" | paste -sd x)" = 320x240 ] || fail "size: $(probe v:0 stream=width,height "$film")"
[ "$(probe v:0 stream=r_frame_rate "$film")" = 50/1 ] || fail "rate: $(probe v:0 stream=r_frame_rate "$film")"
[ "$(probe v:0 stream=nb_frames "$film")" = 150 ] || fail "pictures: $(probe v:0 stream=nb_frames "$film")"
[ "$(probe a:0 stream=codec_name,sample_rate,channels "$film" | paste -sd ' ')" = "aac 44100 2" ] \
  || fail "sound: $(probe a:0 stream=codec_name,sample_rate,channels "$film")"
for what in format=duration v:0 a:0; do
  if [ "$what" = format=duration ]; then d=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$film")
  else d=$(probe "$what" stream=duration "$film"); fi
  awk -v d="$d" 'BEGIN { exit !(d > 2.97 && d < 3.03) }' || fail "duration of $what: $d, not 3 s"
done
mean=$(ffmpeg -nostats -i "$film" -map 0:a -af volumedetect -f null - 2>&1 | sed -n 's/.*mean_volume: \(-*[0-9.]*\) dB/\1/p')
awk -v m="$mean" 'BEGIN { exit !(m != "" && m > -50) }' || fail "the sound is silent (mean volume $mean dB)"
# The picture a second in, shrunk to one column of eight rows: blue sky above, green ground below.
rows=$(ffmpeg -v error -ss 1 -i "$film" -frames:v 1 -vf scale=1:8 -f rawvideo -pix_fmt rgb24 - | od -An -tu1 -w3 -v)
awk 'NR == 1 && !($3 > $1 + 60 && $3 > $2) { print "top row is not sky: " $0; bad = 1 }
     NR == 8 && !($2 > $3 && $2 > $1) { print "bottom row is not ground: " $0; bad = 1 }
     END { exit bad }' <<<"$rows" || fail "the picture: $rows"
echo "ok: 3 s at 320x240, 50 pictures a second, AAC stereo, sound ${mean} dB, sky above ground"
rm "$film"

clip="$work/clip.webp"
"$arena" --film "$clip" --replay "$recording" --from 4 --to 6 --size 160x120 --data "$data" 2>"$work/err" \
  || fail "the clip failed: $(cat "$work/err")"
grep -q "^$clip: 50 pictures.*without sound" "$work/err" || fail "the clip's line: $(cat "$work/err")"
info=$(webpmux -info "$clip") || fail "webpmux cannot read the clip"
grep -q '^Canvas size: 160 x 120$' <<<"$info" || fail "clip: $info"
grep -q 'Loop Count : 0$' <<<"$info" || fail "the clip does not loop: $info"
total=$(awk '/^ *[0-9]+:/ { ms += $7 } END { print ms }' <<<"$info")
[ "$total" = 2000 ] || fail "the clip lasts $total ms: $info"
echo "ok: a 2 s clip as a looping animated WebP at 160x120"
rm "$clip"

# 2. Films that cannot be made.
head -c 200 "$recording" >"$work/cut.kxr"
cp "$recording" "$work/flipped.kxr"
printf '\x5a' | dd of="$work/flipped.kxr" bs=1 seek=100 conv=notrunc status=none  # in the compressed match
touch "$work/a file"
out="$work/out.mp4"
check_refused() {  # <what the line says> <arguments...>
  local says=$1; shift
  local code=0
  "$arena" "$@" 2>"$work/err" || code=$?
  [ "$code" -ne 0 ] || fail "$* succeeded"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$* said more than one line: $(cat "$work/err")"
  grep -q "^kestrix-arena: .*$says" "$work/err" || fail "$* said: $(cat "$work/err")"
  ! ls "$work"/*.mp4* >/dev/null 2>&1 || fail "$* left $(ls "$work"/*.mp4*)"
  echo "ok: exit code $code: $(cat "$work/err")"
}
check_refused "cannot be read" --film "$out" --replay "$work/missing.kxr" --data "$data"
check_refused "truncated" --film "$out" --replay "$work/cut.kxr" --data "$data"
check_refused "damaged" --film "$out" --replay "$work/flipped.kxr" --data "$data"
check_refused "a file/out.mp4: cannot write" --film "$work/a file/out.mp4" --replay "$recording" --data "$data"
check_refused "no such folder/out.mp4: cannot write" --film "$work/no such folder/out.mp4" --replay "$recording" --data "$data"
for bad in 641x480 640 0x0 8192x480 640x480x2; do
  check_refused "bad --size $bad" --film "$out" --replay "$recording" --data "$data" --size "$bad"
done
check_refused "bad --from -1" --film "$out" --replay "$recording" --data "$data" --from -1
check_refused "nothing to film" --film "$out" --replay "$recording" --data "$data" --from 1000
check_refused "no game data" --film "$out" --replay "$recording" --data "$work"

# Ctrl-C part of the way: the film stops and what it wrote is removed.
"$arena" --film "$out" --replay "$recording" --data "$data" 2>"$work/err" &
pid=$!
for _ in $(seq 100); do [ -e "$out.part" ] && break; sleep 0.1; done
sleep 1
kill -INT $pid
code=0; wait $pid || code=$?
[ "$code" -eq 130 ] || fail "interrupted, the exit code was $code: $(cat "$work/err")"
grep -q "^kestrix-arena: .*interrupted" "$work/err" || fail "interrupted, it said: $(cat "$work/err")"
! ls "$work"/*.mp4* >/dev/null 2>&1 || fail "interrupted, it left $(ls "$work"/*.mp4*)"
echo "ok: Ctrl-C ends it with exit code 130 and removes the part written"
