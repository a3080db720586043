#!/usr/bin/env bash
# One smoke run of a benchmark binary (see bench/Smoke.h): every case once
# and briefly. Fails when the binary fails or a case reports an error;
# skips (77) when every error is for want of something outside the program
# ("unavailable here: ..."). Usage: bench/smoke.sh [WRAPPER...] BENCHMARK
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
json=$work/result.json
export QORV_BENCH_SMOKE=1 QORV_BENCH_DIR=$work
"$@" --benchmark_min_time=0.001 --benchmark_out="$json" --benchmark_out_format=json
status=$?
if [ "$status" -ne 0 ]; then
    echo "smoke: the benchmark ended with status $status" >&2
    exit 1
fi
cases=$(grep -c '"run_name"' "$json" || true)
errors=$(grep -c '"error_occurred": true' "$json" || true)
unavailable=$(grep -c '"error_message": "unavailable here: ' "$json" || true)
if [ "$cases" -eq 0 ]; then
    echo "smoke: no case ran" >&2
    exit 1
fi
if [ "$errors" -gt 0 ] && [ "$errors" -eq "$unavailable" ]; then
    echo "smoke: skipped, $errors of $cases cases cannot run here" >&2
    exit 77
fi
if [ "$errors" -gt 0 ]; then
    echo "smoke: $errors of $cases cases failed:" >&2
    grep '"error_message"' "$json" >&2
    exit 1
fi
echo "smoke: $cases cases ran"
