#!/usr/bin/env bash
# Starts the program on a virtual X display and checks that its window comes
# up with the caption and size of the arrangement for a drive with no disc.
# Usage: window_starts.sh BIN_DIR SOURCE_DIR
set -uo pipefail
bin_dir=$1
command -v xvfb-run >/dev/null && command -v xwininfo >/dev/null || exit 77

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$bin_dir/qorv" "$work/" # its own program directory: no data files

cat >"$work/probe.sh" <<'PROBE'
set -u
"$1/qorv" &
pid=$!
for _ in $(seq 50); do
    # Caption " Support System" at start-up; "0" (track 0, no title) from the
    # first tick on, as the lyrics clock retitles a window with no disc.
    line=$(xwininfo -root -tree | grep -E '"( Support System|0)"')
    [ -n "$line" ] && break
    sleep 0.2
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "$line"
PROBE

line=$(xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/probe.sh" "$work" 2>/dev/null)
echo "window: $line"
# 6480 twips wide at 96 dpi; no window manager, so no frame around it.
echo "$line" | grep -q ' 432x[0-9]*+' || { echo "no window of the expected width"; exit 1; }
