#!/usr/bin/env bash
# The user's whole timing session in the real program on a virtual X display,
# silently ([cdaudio] Output=none): click 再生, record with the keys while the
# demo's first track plays (Space: character times, Enter: a line start),
# enlarge the window, type a disc and a track title and register them, set the
# tick to 250 ms; then start the program again and check that everything was
# kept: the data file and settings file hold it, and the window is titled with
# the new titles.
# Usage: recorder_keys_kept.sh BIN_DIR SOURCE_DIR
set -uo pipefail
bin_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/demo.sh"

require_tools xvfb-run xdotool import convert
require_demo_build
make_demo_work
# Line 0 of track 1 without character times, as a line waiting to be timed.
section="$disc_key-1"
for k in 0 1 2 3 4 5; do "$bin_dir/qorv-profile" set "$work/qorv.qlt" "$section" "S0-$k" "" || exit 1; done
cp "$work/qorv.qlt" "$work/before.qlt"

# Control centres in the window's pixels at 96 dpi (15 twips a pixel), below a
# menu bar taken as 24 px (every target is at least 25 px high). The rows
# under the track buttons move with the track count: base = 375 (n - 1) + 120.
awk -v n="$demo_tracks" 'BEGIN {
    base = 375 * (n - 1) + 120
    printf "play %d %d\n", (2160 + 1095 / 2) / 15, (base + 562.5 + 375 / 2) / 15 + 24
    printf "text2_0 %d %d\n", (6720 + 2895 / 2) / 15, (120 + 375 / 2) / 15 + 24
    printf "text3 %d %d\n", (6720 + 2895 / 2) / 15, (6960 + 375 / 2) / 15 + 24
    printf "command2 %d %d\n", (7320 + 1815 / 2) / 15, (7560 + 495 / 2) / 15 + 24
    printf "text1 %d %d\n", (240 + 1455 / 2) / 15, (7680 + 375 / 2) / 15 + 24
    printf "command1 %d %d\n", (1800 + 1215 / 2) / 15, (7680 + 495 / 2) / 15 + 24
}' >"$work/places"
write_lyric_line_area "$work/lyric-line"

cat >"$work/probe.sh" <<'PROBE'
set -u
work=$1
source "$2/probe.sh"
cd "$work"
at() { awk -v c="$1" '$1 == c { print $2, $3 }' places; }
click() { read -r x y <<<"$(at "$1")"; xdotool mousemove --window "$wid" "$x" "$y" click 1; sleep 0.2; }
window() { # start the program, wait for its window
    start_program 'Support System'
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
    sleep 0.3
}

window
click play
# The first line is shown 2.3 s into the track, the next 3 s later: once it
# is on screen, tap three of its characters and mark a line start, with the
# focus left on the play/pause pair.
wait_for_lyric_line lyric-line 150 || fail "line 0 never showed"
sleep 0.3
for _ in 1 2 3; do xdotool key --clearmodifiers space; sleep 0.3; done
xdotool key --clearmodifiers Return
sleep 0.3

# The title and interval boxes lie beyond the window's edges until it is enlarged.
xdotool windowsize --sync "$wid" 700 620 2>/dev/null || xdotool windowsize "$wid" 700 620
sleep 0.5
click text3;   xdotool key --clearmodifiers ctrl+a; xdotool type --delay 20 'E2E Disc'
click text2_0; xdotool key --clearmodifiers ctrl+a; xdotool type --delay 20 'First Song'
# Typing a space into a text box must not record.
click command2
click text1;   xdotool key --clearmodifiers ctrl+a; xdotool type --delay 20 '250'
click command1
sleep 0.3
kill "$pid"; wait "$pid" 2>/dev/null

# Started again: the first tick titles the window from the stored titles.
window
wait_for_caption "First Song - E2E Disc Support System" 50
kill "$pid"; wait "$pid" 2>/dev/null
echo "caption after the restart: $caption"
[ "$caption" = "First Song - E2E Disc Support System" ] || fail "the titles were not kept"
echo PASS
PROBE

run_probe 90

# What the session stored, against the data file it started from.
get() { "$bin_dir/qorv-profile" get "$work/$1" "$2" "$3"; }
was() { "$bin_dir/qorv-profile" get "$work/before.qlt" "$1" "$2"; }
status=0
check() { if [ "$2" = "$3" ]; then echo "ok: $1 = '$2'"; else echo "FAIL: $1 is '$2', expected '$3'"; status=1; fi; }
check "disc title" "$(get qorv.qlt "$disc_key" Title)" "E2E Disc"
check "track 1 title" "$(get qorv.qlt "$section" Title)" "First Song"
check "tick interval" "$(get qorv.ini Config TimerInterval)" "250"

# Space wrote the first three character times of line 0 while it was on
# screen (from its old start on), one after another; then Enter started line
# 1 (T1, the time shown) and dropped line 0's old character keys beyond the
# three pressed. The spaces typed into text boxes wrote nothing.
previous=$(was "$section" T0)
for key in S0-0 S0-1 S0-2 T1; do
    value=$(get qorv.qlt "$section" "$key")
    echo "$key: $value"
    if [[ ! "$value" =~ ^00:[0-9][0-9]:[0-9][0-9]$ ]] || [[ "$value" < "$previous" ]]; then
        echo "FAIL: $key is not a time after $previous"
        status=1
    fi
    previous=$value
done
check "T0 (kept)" "$(get qorv.qlt "$section" T0)" "$(was "$section" T0)"
check "S0-3 (dropped)" "$("$bin_dir/qorv-profile" get "$work/qorv.qlt" "$section" S0-3 '<missing>')" "<missing>"
check "T2 (kept)" "$(get qorv.qlt "$section" T2)" "$(was "$section" T2)"
exit $status
