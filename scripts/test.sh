#!/usr/bin/env bash
# The everyday test command: sets up, builds in ./build and runs the whole
# suite, the end-to-end scripts included. The sanitizer build and the
# fuzzers are a command of their own: scripts/sanitize.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
