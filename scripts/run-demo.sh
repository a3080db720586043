#!/usr/bin/env bash
# Sets up and builds qorv and its demo disc, points the built program at the
# demo (unless qorv.ini there already names an image or a drive), adds the
# demo's lyrics to its qorv.qlt (keeping every key already there), and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
build/bin/qorv-demo-install build/bin build/bin/demo
exec build/bin/qorv "$@"
