#!/usr/bin/env bash
# Brings an Enhanced LRC found elsewhere into the demo's track 1 through the
# real window's 歌詞(&L) menu on a virtual X display: the file dialog takes
# its path, the question before the recorded times are replaced is answered
# yes, the data file then holds the new line, and on play that line shows
# wholly red at once (one word stamp covers it), where the demo's own lines
# always turn red character by character.
# Usage: lyrics_import_plays.sh BIN_DIR SOURCE_DIR
set -uo pipefail
bin_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/demo.sh"

require_tools xvfb-run xdotool import convert
require_demo_build
make_demo_work

printf '[00:01.00]<00:01.00>ひとことの歌<00:30.00>\n' >"$work/found.lrc"
write_play_button "$work/play_button"
echo "$disc_key" >"$work/disc_key"
cp "$bin_dir/qorv-profile" "$work/"

cat >"$work/probe.sh" <<'PROBE'
set -u
work=$1
source "$2/probe.sh"
disc_key=$(cat "$work/disc_key")

cd "$work"
start_program 'Support System|^0$'
sleep 0.5
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
import_lyrics_file 'トラック 1 に読み込む歌詞ファイル' "$work/found.lrc"
wait_for_stored "$disc_key-1" W0 "ひとことの歌"
echo "W0 after the import: $value"
[ "$value" = "ひとことの歌" ] || fail "the import did not reach the data file"

read -r x y <"$work/play_button"
xdotool mousemove --window "$wid" "$x" "$y" click 1
red_mask() { convert "$1" -fx 'r>0.6 && g<0.35 && b<0.35' "$2"; }
for _ in $(seq 60); do
    import -window "$wid" "$work/full.png" 2>/dev/null
    # Without the notice bar at the lower edge, whose text is dark red too.
    convert "$work/full.png" -gravity South -chop 0x48 +repage "$work/shot.png"
    red_mask "$work/shot.png" "$work/mask.png"
    red=$(convert "$work/mask.png" -format '%[fx:round(mean*w*h)]' info:)
    [ "$red" -gt 0 ] && break
    sleep 0.2
done
[ "$red" -gt 0 ] || fail "no red lyric line after play"
# The red part's box, and the dark pixels right of it in its rows: none, the
# whole line is red.
read -r bw bh bx by <<<"$(convert "$work/mask.png" -trim -format '%w %h %X %Y' info:)"
dark=$(convert "$work/shot.png" -crop "1000x${bh}+$((${bx#+} + bw + 1))+${by#+}" +repage \
    -fx 'max(r,max(g,b))<0.35' -format '%[fx:round(mean*w*h)]' info:)
echo "first red shot: $red red pixels, $bw px wide, $dark dark pixels after them"
[ "$dark" -eq 0 ] || fail "the line is not wholly red: it is not the imported one"
[ "$bw" -gt 50 ] || fail "the red part is too narrow for six characters"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo PASS
PROBE

run_probe 90
