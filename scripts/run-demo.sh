#!/usr/bin/env bash
# Sets up and builds qorv and its demo disc, points the built program at the
# demo (unless qorv.ini there already names an image or a drive), adds the
# demo's lyrics to its qorv.qlt (keeping every key already there), and starts it.
# Without a display it says so at once, before installing or building anything.
set -euo pipefail
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "qorv: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset): start it from a desktop session, or wrap it in xvfb-run to try it headless (xvfb-run -a bash scripts/run-demo.sh)" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
bash scripts/build.sh --run-only
build/bin/qorv-demo-install
exec build/bin/qorv "$@"
