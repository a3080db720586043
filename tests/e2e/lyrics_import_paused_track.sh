#!/usr/bin/env bash
# An import while the disc is paused on another track than the first, in the
# real window on a virtual X display: track button 2, then 一時停止, then
# 歌詞 → 歌詞ファイルを読み込む. The file dialog names track 2, the question
# before its recorded times are replaced is answered yes, and afterwards
# track 2 holds the imported line while track 1's section keeps every byte.
# Usage: lyrics_import_paused_track.sh BIN_DIR SOURCE_DIR
set -uo pipefail
bin_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/demo.sh"

require_tools xvfb-run xdotool
require_demo_build
make_demo_work
[ "$demo_tracks" -ge 2 ] || { echo "FAIL: the demo has $demo_tracks tracks"; exit 1; }

printf '[00:01.00]二曲目の新しい行\n' >"$work/found.lrc"
write_play_button "$work/play_button"
echo "$disc_key" >"$work/disc_key"
cp "$bin_dir/qorv-profile" "$work/"
# Track 1's section as the data file holds it before: header to the next header.
section_bytes() { LC_ALL=C awk -v h="[$disc_key-$2]" '{ l = $0; sub(/\r$/, "", l) } l ~ /^\[/ { on = (l == h) } on' "$1"; }
section_bytes "$work/qorv.qlt" 1 >"$work/track1.before"
[ -s "$work/track1.before" ] || { echo "FAIL: the demo's data file has no track 1"; exit 1; }

cat >"$work/probe.sh" <<'PROBE'
set -u
work=$1
source "$2/probe.sh"
disc_key=$(cat "$work/disc_key")

cd "$work"
start_program 'Support System|^[0-9]+$'
sleep 0.5
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
# Track button 2 (left 240, top 480, 6000 x 375 twips), then 一時停止, right
# of 再生 (left 3360, 1095 wide) on the same row.
xdotool mousemove --window "$wid" $(( (240 + 3000) / 15 )) $(( (480 + 187) / 15 + 24 )) click 1
sleep 1.5
read -r _ y <"$work/play_button"
xdotool mousemove --window "$wid" $(( (3360 + 547) / 15 )) "$y" click 1
sleep 0.5
import_lyrics_file 'トラック 2 に読み込む歌詞ファイル' "$work/found.lrc"
wait_for_stored "$disc_key-2" W0 "二曲目の新しい行"
echo "track 2's W0 after the import: $value"
[ "$value" = "二曲目の新しい行" ] || fail "the import did not reach track 2"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo PASS
PROBE

run_probe 90
section_bytes "$work/qorv.qlt" 1 >"$work/track1.after"
if ! cmp -s "$work/track1.before" "$work/track1.after"; then
    echo "FAIL: track 1's section changed:"
    diff "$work/track1.before" "$work/track1.after" | head -20
    exit 1
fi
echo "track 1's section kept its $(wc -c <"$work/track1.before") bytes"
