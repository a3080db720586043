#!/usr/bin/env bash
# Named pipes as both data files: the program must not wait on them, but
# come up with its window (and a notice saying so), as with no disc. Leaves a screenshot in SHOT when given.
# Usage: named_pipe_data_files.sh BIN_DIR SOURCE_DIR [SHOT.png]
set -uo pipefail
bin_dir=$1
shot=${3:-}
source "$(dirname "${BASH_SOURCE[0]}")/lib/demo.sh"
require_tools xvfb-run xwininfo xdotool
[ -n "$shot" ] && shot=$(realpath -m "$shot")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$bin_dir/qorv" "$work/"
mkfifo "$work/qorv.qlt" "$work/qorv.ini"

cat >"$work/probe.sh" <<'PROBE'
set -u
source "$2/probe.sh"
cd "$1"
start_program '^( Support System|0)$'
# The first tick of the lyrics clock retitles the window "0": its thread
# runs, not stuck on a pipe.
wait_for_caption 0 100 || fail "the window was not retitled by its clock (caption '$caption')"
kill -0 "$pid" 2>/dev/null || fail "the program ended"
[ -n "$3" ] && import -window "$wid" "$3"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "window came up"
PROBE

out=$(timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/probe.sh" "$work" "$(dirname "$0")/lib" "$shot" 2>&1)
echo "$out"
echo "$out" | grep -q "window came up" || exit 1
