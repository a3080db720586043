#!/usr/bin/env bash
# The demo disc ripped as EAC rips a CD (one FLAC file per track, made by the
# flac encoder, each track's 2 s INDEX 00 pregap at the start of its file)
# plays in the real program with the lyrics typed in for the disc: the rip
# has the disc's key, so clicking 再生 captions the window with the first
# track's and the disc's titles from the lyrics data file.
# Usage: rip_plays_lyrics.sh BIN_DIR SOURCE_DIR
set -uo pipefail
bin_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/demo.sh"

require_tools xvfb-run xdotool flac
require_demo_build
make_demo_work

# Track starts (INDEX 01) in sectors, and the disc's end, from the demo's sheet.
mapfile -t starts < <(grep -o 'INDEX 01 [0-9:]*' "$work/demo/qorv-demo.cue" |
    awk '{ split($3, t, ":"); print (t[1] * 60 + t[2]) * 75 + t[3] }')
end=$(( $(stat -c %s "$work/demo/qorv-demo.bin") / 2352 ))
mkdir "$work/rip"
cue="$work/rip/夜明け rip.cue"
: >"$cue"
for i in "${!starts[@]}"; do
    n=$((i + 1))
    from=${starts[$i]}
    [ "$i" -gt 0 ] && from=$((from - 150)) # the pregap opens the track's file
    next=${starts[$((i + 1))]:-$((end + 150))}
    to=$((next - 150))
    [ "$i" -eq $((${#starts[@]} - 1)) ] && to=$end
    file=$(printf '%02d トラック.flac' "$n")
    flac --silent --force --force-raw-format --endian=little --sign=signed --channels=2 --bps=16 \
        --sample-rate=44100 --skip=$((from * 588)) --until=$((to * 588)) \
        -o "$work/rip/$file" "$work/demo/qorv-demo.bin" || { echo "flac failed"; exit 1; }
    printf 'FILE "%s" WAVE\r\n  TRACK %02d AUDIO\r\n' "$file" "$n" >>"$cue"
    if [ "$i" -gt 0 ]; then
        printf '    INDEX 00 00:00:00\r\n    INDEX 01 00:02:00\r\n' >>"$cue"
    else
        printf '    INDEX 01 00:00:00\r\n' >>"$cue"
    fi
done
"$bin_dir/qorv-profile" set "$work/qorv.ini" cdaudio Image "rip/夜明け rip.cue" || exit 1

info=$("$bin_dir/qorv-mci" --info --image "$cue") || { echo "the rip does not open"; exit 1; }
echo "$info"
echo "$info" | grep -qx "disc key $disc_key" || { echo "the rip's disc key is not the demo's $disc_key"; exit 1; }

disc_title=$("$bin_dir/qorv-profile" get "$work/qorv.qlt" "$disc_key" Title)
track_title=$("$bin_dir/qorv-profile" get "$work/qorv.qlt" "$disc_key-1" Title)
printf '%s - %s Support System' "$track_title" "$disc_title" >"$work/expected"
# 再生, placed as in demo_plays_lyrics.sh.
awk -v n="$demo_tracks" 'BEGIN { printf "%d %d\n", (2160 + 1095 / 2) / 15, (375 * (n - 1) + 120 + 562.5 + 375 / 2) / 15 + 24 }' \
    >"$work/play_button"

cat >"$work/probe.sh" <<'PROBE'
set -u
work=$1
source "$2/probe.sh"
cd "$work"
start_program 'Support System|^0$'
sleep 0.5
read -r x y <"$work/play_button"
xdotool mousemove --window "$wid" "$x" "$y" click 1
wait_for_caption "$(cat "$work/expected")" 100
echo "caption: $caption"
[ "$caption" = "$(cat "$work/expected")" ] || fail "caption is not the demo's titles"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo PASS
PROBE

run_probe 60
