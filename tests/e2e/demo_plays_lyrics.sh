#!/usr/bin/env bash
# Plays the demo disc in the real program on a virtual X display, silently
# ([cdaudio] Output=none): clicks 再生 and checks that the window caption becomes the first track's title, " - ", the
# disc title and " Support System"; that a lyric line appears, part red and
# part black; and that its red part grows from one screenshot to the next.
# Usage: demo_plays_lyrics.sh BIN_DIR SOURCE_DIR
set -uo pipefail
bin_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/demo.sh"

require_tools xvfb-run xdotool import convert
require_demo_build
make_demo_work

write_first_track_caption "$work/expected"

write_play_button "$work/play_button"

cat >"$work/probe.sh" <<'PROBE'
set -u
work=$1
source "$2/probe.sh"
expected=$(cat "$work/expected")

# Red pixels of a screenshot, and the dark pixels right of the red part in
# the rows that hold it (the black rest of the lyric line).
red_mask() { convert "$1" -fx 'r>0.6 && g<0.35 && b<0.35' "$2"; }
count_white() { convert "$1" -format '%[fx:round(mean*w*h)]' info:; }
measure() { # shot -> "red dark_right"
    red_mask "$1" "$work/mask.png"
    local red box
    red=$(count_white "$work/mask.png")
    if [ "$red" -eq 0 ]; then echo "0 0"; return; fi
    box=$(convert "$work/mask.png" -trim -format '%w %h %X %Y' info:)
    read -r bw bh bx by <<<"$box"
    local right=$((${bx#+} + bw + 1))
    local dark
    dark=$(convert "$1" -crop "1000x${bh}+${right}+${by#+}" +repage -fx 'max(r,max(g,b))<0.35' \
        -format '%[fx:round(mean*w*h)]' info:)
    echo "$red $dark"
}

cd "$work"
start_program 'Support System|^0$'
sleep 0.5 # mapped and painted
read -r x y <"$work/play_button"
xdotool mousemove --window "$wid" "$x" "$y" click 1

wait_for_caption "$expected" 100
echo "caption: $caption"
[ "$caption" = "$expected" ] || fail "caption is not '$expected'"

# A line with some red and a black rest; then, later, more red.
first_red=0
for _ in $(seq 60); do
    import -window "$wid" "$work/shot.png" 2>/dev/null
    read -r red dark <<<"$(measure "$work/shot.png")"
    if [ "$red" -gt 0 ] && [ "$dark" -gt 0 ]; then first_red=$red; break; fi
    sleep 0.2
done
echo "first shot: $first_red red pixels, $dark dark pixels after them"
[ "$first_red" -gt 0 ] || fail "no lyric line with a red part and a black rest"
# Each shot against the one before it: on a loaded machine the first shot
# may come at a line's last characters, and the next line starts with less
# red; its own red then grows from shot to shot.
later_red=0
previous_red=$first_red
for _ in $(seq 40); do
    sleep 0.25
    import -window "$wid" "$work/shot.png" 2>/dev/null
    read -r later_red _ <<<"$(measure "$work/shot.png")"
    [ "$later_red" -gt "$previous_red" ] && break
    previous_red=$later_red
done
echo "later shot: $later_red red pixels (the shot before it: $previous_red)"
[ "$later_red" -gt "$previous_red" ] || fail "the red part did not grow"

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo PASS
PROBE

run_probe 120
