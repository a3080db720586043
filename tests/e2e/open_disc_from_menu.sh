#!/usr/bin/env bash
# Opens the demo disc from the window in the real program on a virtual X
# display: started with no disc, ディスク → ディスクイメージを開く… (Ctrl+O),
# the sheet's path typed into the file dialog. The window arranges itself
# for the disc's tracks, 再生 plays it (the caption names its first track),
# and qorv.ini keeps it as [cdaudio] Image= for the next start.
# Usage: open_disc_from_menu.sh BIN_DIR SOURCE_DIR
set -uo pipefail
bin_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/demo.sh"

require_tools xvfb-run xdotool
require_demo_build
make_demo_work
# No disc at start: a drive that is not there.
"$bin_dir/qorv-profile" set "$work/qorv.ini" cdaudio Image "" || exit 1
"$bin_dir/qorv-profile" set "$work/qorv.ini" cdaudio Drive /dev/qorv-no-such-drive || exit 1
cp "$bin_dir/qorv-profile" "$work/"

write_first_track_caption "$work/expected"
write_play_button "$work/play_button"

cat >"$work/probe.sh" <<'PROBE'
set -u
work=$1
source "$2/probe.sh"
expected=$(cat "$work/expected")
sheet="$work/demo/qorv-demo.cue"

cd "$work"
start_program 'Support System|^0$'
sleep 0.5 # mapped and painted
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
xdotool key --window "$wid" ctrl+o
dialog=
for _ in $(seq 50); do
    dialog=$(xdotool search --pid "$pid" --name 'ディスクイメージを開く' 2>/dev/null | head -n 1)
    [ -n "$dialog" ] && break
    sleep 0.1
done
[ -n "$dialog" ] || fail "Ctrl+O opened no file dialog"
sleep 0.5
xdotool type --window "$dialog" --delay 5 "$sheet"
xdotool key --window "$dialog" Return

stored=
for _ in $(seq 50); do
    stored=$(./qorv-profile get qorv.ini cdaudio Image 2>/dev/null)
    [ "$stored" = "$sheet" ] && break
    sleep 0.1
done
echo "Image=$stored"
[ "$stored" = "$sheet" ] || fail "qorv.ini does not keep the disc opened"

sleep 0.3
read -r x y <"$work/play_button"
xdotool mousemove --window "$wid" "$x" "$y" click 1
wait_for_caption "$expected" 100
echo "caption: $caption"
[ "$caption" = "$expected" ] || fail "caption is not '$expected'"

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo PASS
PROBE

run_probe 60
