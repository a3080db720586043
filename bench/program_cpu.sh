#!/usr/bin/env bash
# CPU of the whole program while the demo disc plays silently ([cdaudio]
# Output=none) on a virtual X display: utime + stime of the process over a
# span of playing, as a share of one core. Optionally saves a screenshot of
# the window taken when the first lyric line is about half red.
# Usage: bench/program_cpu.sh BIN_DIR [SECONDS] [SCREENSHOT.png]
set -euo pipefail
bin_dir=$(cd "$1" && pwd)
seconds=${2:-20}
screenshot=${3:-}
[ -n "$screenshot" ] && screenshot=$(realpath -m "$screenshot")

e2e_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib" && pwd)
source "$e2e_lib/demo.sh"
make_demo_work

cat >"$work/run.sh" <<'RUN'
set -eu
work=$1 seconds=$2 screenshot=$3
source "$4/probe.sh"
cd "$work"
start_program 'Support System'
sleep 0.5
# 再生 of the demo's 3-track window at 96 dpi, below a menu bar of about 24 px.
xdotool mousemove --window "$wid" 180 132 click 1
sleep 1
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
start_ticks=$(ticks)
start_ns=$(date +%s%N)
if [ -n "$screenshot" ]; then
    # Track 1's first line: its third of six characters turns red 3.1 s in.
    sleep 2.3
    import -window "$wid" "$screenshot"
fi
sleep "$seconds"
end_ticks=$(ticks)
end_ns=$(date +%s%N)
kill "$pid"
hz=$(getconf CLK_TCK)
awk -v t=$((end_ticks - start_ticks)) -v hz="$hz" -v ns=$((end_ns - start_ns)) \
    'BEGIN { s = ns / 1e9; printf "cpu: %.2f s over %.1f s of playing = %.2f %% of one core\n", t / hz, s, 100 * t / hz / s }'
RUN

xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/run.sh" "$work" "$seconds" "$screenshot" "$e2e_lib"
