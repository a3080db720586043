#!/usr/bin/env bash
# A held key through the X server's own auto-repeat: Space held for 1.5 s
# while line 0 of the demo's first track is on screen, then Enter held for
# 2 s. Each records once: one character time, one line start.
# Usage: recorder_held_key.sh BIN_DIR SOURCE_DIR
set -uo pipefail
bin_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/demo.sh"

require_tools xvfb-run xdotool import convert
require_demo_build
make_demo_work
section="$disc_key-1"
cp "$work/qorv.qlt" "$work/before.qlt"

awk -v n="$demo_tracks" 'BEGIN {
    base = 375 * (n - 1) + 120
    printf "play %d %d\n", (2160 + 1095 / 2) / 15, (base + 562.5 + 375 / 2) / 15 + 24
}' >"$work/places"
write_lyric_line_area "$work/lyric-line"

cat >"$work/probe.sh" <<'PROBE'
set -u
work=$1
source "$2/probe.sh"
cd "$work"
read -r x y <<<"$(awk '$1 == "play" { print $2, $3 }' places)"
# The X server repeats a held key by itself (on by default: after 660 ms,
# 25 times a second), as a user's keyboard does.
start_program 'Support System'
xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 0.3
xdotool mousemove --window "$wid" "$x" "$y" click 1
# Line 0 is shown 2.3 s into the track, its next line 3 s later: the keys
# follow the line's appearance on screen, not the click.
wait_for_lyric_line lyric-line 150 || fail "line 0 never showed"
sleep 0.2
xdotool keydown space; sleep 1.5; xdotool keyup space
sleep 0.3
xdotool keydown Return; sleep 2; xdotool keyup Return
sleep 0.3
kill "$pid"; wait "$pid" 2>/dev/null
echo PASS
PROBE

run_probe 60

get() { "$bin_dir/qorv-profile" get "$work/$1" "$section" "$2" '<missing>'; }
status=0
changed=()
for key in T0 T1 T2 T3 S0-0 S0-1 S0-2 S0-3 S0-4 S0-5 S1-0 S1-1; do
    [ "$(get qorv.qlt "$key")" = "$(get before.qlt "$key")" ] || changed+=("$key")
done
echo "keys changed: ${changed[*]}"
# S0-0 (the one character press) and T1 (the one line start, over the old one);
# Enter ended line 0 after one press, so S0-1 to S0-5 went with it.
expected="S0-0 S0-1 S0-2 S0-3 S0-4 S0-5 T1"
[ "$(printf '%s\n' "${changed[@]}" | sort | tr '\n' ' ')" = "$(printf '%s\n' $expected | sort | tr '\n' ' ')" ] || { echo "FAIL: expected $expected"; status=1; }
for key in S0-1 S0-5; do
    [ "$(get qorv.qlt "$key")" = "<missing>" ] || { echo "FAIL: $key should be gone"; status=1; }
done
[ "$(get qorv.qlt S1-0)" = "$(get before.qlt S1-0)" ] || { echo "FAIL: a repeat of Space timed line 1"; status=1; }
exit $status
