#!/usr/bin/env bash
# Sets up, builds and runs every test; then the same tests under the
# sanitizers, and the fuzzers (scripts/sanitize.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
bash scripts/sanitize.sh
