#!/usr/bin/env bash
# The sanitizer pass and the fuzzers: sets up (setup.sh --sanitize), then
# builds everything with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, with the libFuzzer targets, in ./build-asan;
# runs the test suite there but the end-to-end scripts (the seed corpora's
# replays among it), then fuzzes each target for QORV_FUZZ_SECONDS (60) s,
# all at once. A crash, a leak or a broken invariant fails it; what the
# fuzzer found is kept in build-asan/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${QORV_FUZZ_SECONDS:-60}

bash scripts/setup.sh --sanitize
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORV_SANITIZE=ON -DQORV_FUZZ=ON \
    ${launcher[@]+"${launcher[@]}"}
cmake --build build-asan --parallel "$(nproc)"

# The reports name functions and lines through clang's own llvm-symbolizer
# (llvm-14, from setup.sh), found here rather than on PATH, where only the
# unversioned name is looked for. The suppressions match without it too.
symbolizer=/usr/lib/llvm-14/bin/llvm-symbolizer
# fast_unwind_on_malloc=0: whole allocation stacks, which the suppressions
# of third-party leaks need (see lsan-suppressions.txt).
export ASAN_OPTIONS=fast_unwind_on_malloc=0:detect_stack_use_after_return=0
if [ -x "$symbolizer" ]; then
    export ASAN_SYMBOLIZER_PATH=$symbolizer
fi
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The end-to-end scripts drive the real program on a virtual display at the
# pace of a user; a sanitizer build is several times slower, so they run in
# the plain build only (scripts/test.sh) and every other test runs here.
ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" --exclude-regex '^e2e_'


findings=$PWD/build-asan/fuzz/findings
rm -rf "$findings"
pids=()
names=()
for target in build-asan/fuzz/*_fuzz; do
    name=$(basename "$target" _fuzz)
    mkdir -p "$findings/$name/corpus"
    # New inputs go to the scratch corpus; the seeds in fuzz/corpus stay as they are.
    "$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$findings/$name/" "$findings/$name/corpus" "fuzz/corpus/$name" \
        >"$findings/$name/log.txt" 2>&1 &
    pids+=($!)
    names+=("$name")
done
failed=0
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        echo "fuzz ${names[$i]}: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$findings/${names[$i]}/log.txt" | cut -d' ' -f2) inputs in ${seconds} s, nothing found"
    else
        failed=1
        echo "fuzz ${names[$i]}: FAILED; the input is in $findings/${names[$i]}/"
        grep -E 'invariant broken|ERROR|SUMMARY' "$findings/${names[$i]}/log.txt" | head -n 5
    fi
done
exit "$failed"
