#!/usr/bin/env bash
# Installs what is missing, then configures and builds qorv in ./build.
# With --run-only: only what running needs, the program, its tools and the
# demo disc; without: the tests and benchmarks too.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--run-only" ]; then
  bash scripts/setup.sh --run-only
  tests=OFF
else
  bash scripts/setup.sh
  tests=ON
fi
# Built for /usr, where the Debian package installs it (see README, Install).
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DQORV_BUILD_TESTS=$tests
cmake --build build --parallel "$(nproc)"
