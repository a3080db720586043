#!/usr/bin/env bash
# The sing-along view in the real program on the demo disc, on a virtual X
# display, silently ([cdaudio] Output=none): clicks 再生, presses F11 in the
# main window, and checks that the view 歌詞表示 covers the screen; that a
# shot of it shows a line half sung (red on the left, white on the right, in
# the same rows) with the grey next line under it; that the red part grows;
# and that Esc leaves full screen. With SINGALONG_SCREENSHOT=file.png set,
# keeps the half-sung shot there (the README's picture).
# Usage: singalong_view.sh BIN_DIR SOURCE_DIR
set -uo pipefail
bin_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/demo.sh"

require_tools xvfb-run xdotool import convert
require_demo_build
make_demo_work
[ -n "${SINGALONG_SCREENSHOT:-}" ] && realpath -m "$SINGALONG_SCREENSHOT" >"$work/keep"

awk -v n="$demo_tracks" 'BEGIN { printf "%d %d\n", (2160 + 1095 / 2) / 15, (375 * (n - 1) + 120 + 562.5 + 375 / 2) / 15 + 24 }' \
    >"$work/play_button"

cat >"$work/probe.sh" <<'PROBE'
set -u
work=$1
source "$2/probe.sh"

# Pixels of a colour in a shot: red (the sung part), white (the unsung part),
# grey (the next line); and their bounding boxes (w h x y). Shots are judged
# at a quarter of their size, every fourth pixel kept (no blending), which
# -fx reads sixteen times faster.
small() { convert "$1" -sample 25% "$2"; }
count() { convert "$1" -fx "$2" -format '%[fx:round(mean*w*h)]' info:; }
box() { convert "$1" -fx "$2" -trim -format '%w %h %X %Y' info: 2>/dev/null; }
red='r>0.75 && g<0.25 && b<0.25'
white='r>0.9 && g>0.9 && b>0.9'
grey='abs(r-0.5)<0.06 && abs(g-0.5)<0.06 && abs(b-0.5)<0.06'

cd "$work"
start_program 'Support System|^0$'
sleep 0.5
read -r x y <"$work/play_button"
xdotool mousemove --window "$wid" "$x" "$y" click 1
xdotool windowactivate --sync "$wid" 2>/dev/null; xdotool windowfocus --sync "$wid" 2>/dev/null
xdotool key --window "$wid" F11

view=
for _ in $(seq 50); do
    for w in $(xdotool search --pid "$pid" 2>/dev/null); do
        [ "$(xdotool getwindowname "$w")" = 歌詞表示 ] && view=$w
    done
    [ -n "$view" ] && break
    sleep 0.1
done
[ -n "$view" ] || fail "F11 opened no 歌詞表示 window"
# The view's size, "W H"; and a wait of up to 10 s until CONDITION on vw and vh holds.
view_size() { xdotool getwindowgeometry "$view" | awk '/Geometry/ { split($2, s, "x"); print s[1], s[2] }'; }
wait_for_size() {
    for _ in $(seq 100); do
        read -r vw vh < <(view_size)
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
}
wait_for_size '[ "$vw" = 1280 ] && [ "$vh" = 1024 ]'
echo "view: ${vw}x${vh}"
[ "$vw" = 1280 ] && [ "$vh" = 1024 ] || fail "the view does not cover the 1280x1024 screen"

# A line half sung: red left of white in the rows of the big line.
half=0
for _ in $(seq 150); do
    import -window root "$work/shot.png" 2>/dev/null
    small "$work/shot.png" "$work/small.png"
    r=$(count "$work/small.png" "$red")
    w=$(count "$work/small.png" "$white")
    if [ "$r" -gt 30 ] && [ "$w" -gt 30 ]; then
        read -r rw rh rx ry <<<"$(box "$work/small.png" "$red")"
        read -r ww wh wx wy <<<"$(box "$work/small.png" "$white")"
        rx=${rx#+} ry=${ry#+} wx=${wx#+} wy=${wy#+}
        # Same rows, red starting left of the white part; about half: the
        # red part between a third of the white one and three times it.
        # And the next line in grey below it (a slow shot on a loaded
        # machine may catch a line without one, the track's last).
        if [ $((ry < wy + wh && wy < ry + rh)) = 1 ] && [ "$rx" -lt "$wx" ] && [ $((3 * r)) -ge "$w" ] && [ "$r" -le $((3 * w)) ]; then
            half=1
            below=$((ry + rh))
            convert "$work/small.png" -crop "320x$((256 - below))+0+$below" +repage "$work/below.png"
            g=$(count "$work/below.png" "$grey")
            [ "$g" -gt 20 ] && break
        fi
    fi
    sleep 0.1
done
[ "$half" = 1 ] || fail "no shot showed a line half sung"
echo "half sung (a quarter's size): $r red, $w white pixels; red box x $rx..$((rx + rw)), white from x $wx"
echo "next line: $g grey pixels below y $below"
[ "$g" -gt 20 ] || fail "no grey next line under the big line"
[ -f keep ] && cp "$work/shot.png" "$(cat keep)"
first_red=$r

grown=0
for _ in $(seq 30); do
    sleep 0.1
    import -window root "$work/shot2.png" 2>/dev/null
    small "$work/shot2.png" "$work/small2.png"
    r2=$(count "$work/small2.png" "$red")
    [ "$r2" -gt "$first_red" ] && { grown=1; break; }
done
[ "$grown" = 1 ] || fail "the red part did not grow"
echo "later: $r2 red pixels"

xdotool key --window "$view" Escape
wait_for_size '[ "$vw" -lt 1280 ]'
echo "after Esc: ${vw}x${vh}"
[ "$vw" -lt 1280 ] || fail "Esc did not leave full screen"

kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo PASS
PROBE

run_probe 240
