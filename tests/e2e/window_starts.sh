#!/usr/bin/env bash
# Starts the program on a virtual X display and checks that its window comes
# up with the caption and size of the arrangement for a drive with no disc.
# Usage: window_starts.sh BIN_DIR SOURCE_DIR
set -uo pipefail
bin_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/demo.sh"
require_tools xvfb-run xwininfo xdotool

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$bin_dir/qorv" "$work/" # its own program directory: no data files

cat >"$work/probe.sh" <<'PROBE'
set -u
source "$2/probe.sh"
cd "$1"
# Caption " Support System" at start-up; "0" (track 0, no title) from the
# first tick on, as the lyrics clock retitles a window with no disc.
start_program '^( Support System|0)$'
xwininfo -id "$wid" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { printf " %dx%d+\n", w, h }'
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
PROBE

line=$(xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/probe.sh" "$work" "$(dirname "$0")/lib" 2>/dev/null)
echo "window: $line"
# 6480 twips wide at 96 dpi; no window manager, so no frame around it.
echo "$line" | grep -q ' 432x[0-9]*+' || { echo "no window of the expected width"; exit 1; }
