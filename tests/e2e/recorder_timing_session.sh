#!/usr/bin/env bash
# A whole timing session in the real program on a virtual X display, driven
# by the keys alone: the demo's first track with its lyric lines imported and
# no times, timed in one pass (Enter at each line's start, Space at each
# character, at the times the demo's own data gives), with a wrong tap taken
# back with Backspace, line 2's characters first tapped badly and then timed
# again after R (the line from a second before its start), and one nudge
# (Alt+→). The data
# file must end with a clean timing: every line and character once, each
# near the time it was pressed at (the demo's time, but for how late a press
# comes on a loaded machine), in order, nothing else.
# Usage: recorder_timing_session.sh BIN_DIR SOURCE_DIR
set -uo pipefail
bin_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/demo.sh"

require_tools xvfb-run xdotool
require_demo_build
make_demo_work
section="$disc_key-1"
profile="$bin_dir/qorv-profile"
reference="$work/demo/qorv-demo.qlt"

# The lines of track 1 as a user brings them: text only, imported into a data
# file that has no times for them.
lines=0
: >"$work/lyrics.txt"
while text=$("$profile" get "$reference" "$section" "W$lines" '<none>') && [ "$text" != '<none>' ]; do
    echo "$text" >>"$work/lyrics.txt"
    lines=$((lines + 1))
done
[ "$lines" -ge 6 ] || { echo "FAIL: the demo's track 1 has $lines lines"; exit 1; }
rm "$work/qorv.qlt"
"$profile" set "$work/qorv.qlt" "$disc_key" Title "qorv demo" || exit 1
"$profile" import-lines "$work/qorv.qlt" "$section" "$work/lyrics.txt" || exit 1

# The schedule: milliseconds into the track, then the keys, from the demo's times.
ms() { local t=$1; echo $(( (10#${t:0:2} * 60 + 10#${t:3:2}) * 1000 + 10#${t:6:2} * 1000 / 75 )); }
: >"$work/schedule"
for ((n = 0; n < lines; n++)); do
    echo "$(ms "$("$profile" get "$reference" "$section" "T$n")") Return $n" >>"$work/schedule"
    for ((k = 0; ; k++)); do
        t=$("$profile" get "$reference" "$section" "S$n-$k" '') || break
        [ -n "$t" ] || break
        echo "$(ms "$t") space $n $k" >>"$work/schedule"
    done
done
echo "$profile" >"$work/profile-path"

awk -v n="$demo_tracks" 'BEGIN {
    base = 375 * (n - 1) + 120
    printf "play %d %d\n", (2160 + 1095 / 2) / 15, (base + 562.5 + 375 / 2) / 15 + 24
}' >"$work/places"

cat >"$work/probe.sh" <<'PROBE'
set -u
work=$1
source "$2/probe.sh"
cd "$work"
profile=$(cat profile-path)
section=$(awk '/^\[.*-1\]/ { gsub(/[\[\]\r]/, ""); print; exit }' qorv.qlt)
read -r x y <<<"$(awk '$1 == "play" { print $2, $3 }' places)"
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# Waits until the track has played `ms` milliseconds (wall = start + ms + shift).
until_track() {
    local wait=$(( start + $1 + shift - $(now_ms) ))
    [ "$wait" -gt 0 ] && sleep "$(printf '%d.%03d' $((wait / 1000)) $((wait % 1000)))"
    return 0
}
key() { xdotool key --clearmodifiers "$@"; }
ms_of() { echo $(( (10#${1:0:2} * 60 + 10#${1:3:2}) * 1000 + 10#${1:6:2} * 1000 / 75 )); }
# The value of KEY once it is no longer OLD (the program has saved the
# press), waiting up to 1 s; empty if it never changes.
written() {
    local value
    for _ in $(seq 20); do
        value=$("$profile" get ./qorv.qlt "$section" "$1" '<missing>')
        [ "$value" != "$2" ] && { echo "$value"; return 0; }
        sleep 0.05
    done
}
# Presses KEYNAME at track time AT for the data key KEY, then follows the
# program's own clock: the time recorded is the track time at the press (on a
# loaded machine the sound can start late or stall, and the keys must follow
# what is heard, as a user's do). Notes in `presses` the track time of the
# press as the program's clock was last seen: a press that comes late on a
# loaded machine is judged by when it came, not by when it was meant to.
press() {
    until_track "$1"
    local old pressed recorded
    old=$("$profile" get ./qorv.qlt "$section" "$3" '<missing>')
    key "$2"
    pressed=$(now_ms) # xdotool has handed the key to the X server
    echo "$3 $(( pressed - start - shift ))" >>presses
    recorded=$(written "$3" "$old")
    [[ "$recorded" =~ ^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$ ]] || return 0
    shift=$(( pressed - start - $(ms_of "$recorded") ))
}

start_program 'Support System'
xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 0.3
xdotool mousemove --window "$wid" "$x" "$y" click 1
start=$(now_ms)
shift=0
replayed=0
while read -r at what line char; do
    case "$what" in
    Return)
        press "$at" Return "T$line"
        ;;
    space)
        # Line 2, first time: all its characters tapped at once, badly; then
        # R while it is on screen, and the line timed again from its start.
        if [ "$line" = 2 ] && [ "$replayed" = 0 ]; then
            if [ "$char" = 0 ]; then
                until_track $((at + 300))
                for _ in 1 2 3 4 5 6; do key space; sleep 0.05; done
                sleep 0.3
                key r
                # R plays from a second before line 2's start: 1 s after the
                # press the track is at that start again.
                replay_at=$(now_ms)
                t2_recorded=$(ms_of "$("$profile" get ./qorv.qlt "$section" T2)")
                shift=$(( replay_at - start - (t2_recorded - 1000) ))
                replayed=1
                # Line 2 shows again at its start, and its characters are
                # timed anew from there (Space only: an Enter after the
                # line's start would start line 3). Its first character
                # waits until the line is on screen.
                [ "$at" -lt $((t2_recorded + 100)) ] && at=$((t2_recorded + 100))
            fi
        fi
        press "$at" space "S$line-$char"
        if [ "$line" = 1 ] && [ "$char" = 2 ]; then
            sleep 0.08; key space      # a wrong tap, a moment too soon
            sleep 0.1; key BackSpace   # taken back
        fi
        if [ "$line" = 4 ] && [ "$char" = 5 ]; then
            sleep 0.3
            "$profile" get ./qorv.qlt "$section" S4-5 >nudge-before
            key alt+Right
            # Saved off the window's thread: wait for the change (10 s at most).
            for _ in $(seq 100); do
                "$profile" get ./qorv.qlt "$section" S4-5 >nudge-after
                cmp -s nudge-before nudge-after || break
                sleep 0.1
            done
        fi
        ;;
    esac
done <schedule
sleep 0.5
kill "$pid"; wait "$pid" 2>/dev/null
echo PASS
PROBE

run_probe 120

# The data file against the demo's own timing.
status=0
frames() { local t=$1; echo $(( (10#${t:0:2} * 60 + 10#${t:3:2}) * 75 + 10#${t:6:2} )); }
# KEY: within 0.35 s (26 frames) of the track time at which it was pressed
# (the last press noted for it), which is the demo's time but for how late the
# press came; and not before the key timed before it.
previous_frames=0
near() {
    local got want pressed_ms
    got=$("$profile" get "$work/qorv.qlt" "$section" "$1" '<missing>')
    want=$("$profile" get "$reference" "$section" "$1")
    if [[ ! "$got" =~ ^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]$ ]]; then echo "FAIL: $1 is '$got'"; status=1; return; fi
    pressed_ms=$(awk -v k="$1" '$1 == k { t = $2 } END { print t }' "$work/presses")
    [ -n "$pressed_ms" ] || { echo "FAIL: $1 was never pressed"; status=1; return; }
    local d=$(( $(frames "$got") - pressed_ms * 75 / 1000 ))
    [ "${d#-}" -le 26 ] || { echo "FAIL: $1 is $got, pressed at ${pressed_ms} ms (the demo has $want)"; status=1; }
    [ "$(frames "$got")" -ge "$previous_frames" ] || { echo "FAIL: $1 is $got, before the key timed before it"; status=1; }
    previous_frames=$(frames "$got")
}
for ((n = 0; n < lines; n++)); do
    near "T$n"
    for ((k = 0; ; k++)); do
        t=$("$profile" get "$reference" "$section" "S$n-$k" '') || break
        [ -n "$t" ] || break
        near "S$n-$k"
    done
    # Not one character key more than the line has.
    extra=$("$profile" get "$work/qorv.qlt" "$section" "S$n-$k" '<missing>')
    [ "$extra" = '<missing>' ] || { echo "FAIL: S$n-$k is '$extra'"; status=1; }
done
for key in "T$lines" S-1-0 S-1-1; do
    [ "$("$profile" get "$work/qorv.qlt" "$section" "$key" '<missing>')" = '<missing>' ] || { echo "FAIL: $key was written"; status=1; }
done
before=$(cat "$work/nudge-before" 2>/dev/null) after=$(cat "$work/nudge-after" 2>/dev/null)
echo "nudge: S4-5 $before -> $after"
if [ -z "$before" ] || [ "$(frames "$after")" != "$(( $(frames "$before") + 1 ))" ]; then
    echo "FAIL: Alt+Right did not move S4-5 one frame later"; status=1
fi
[ "$status" = 0 ] && echo "the session ended with a clean timing of $lines lines"
exit $status
