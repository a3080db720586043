#!/usr/bin/env bash
# Two writers on one data file: two `qorv-profile set` loops, each writing
# keys of its own section, for SECONDS, on the demo's data file and on a
# 5 MB file; then one loop alone on the same file. Prints the writes made,
# the writes lost (keys not in the file at the end) and the wall time of one
# write in each loop (a whole qorv-profile run: start, read, save, exit).
# With several BIN_DIRs (builds to compare) the runs alternate between them,
# so that each pair is measured side by side under the same machine load.
# Usage: bench/profile_writers.sh SECONDS BIN_DIR [BIN_DIR...]
set -euo pipefail
seconds=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_big() {
    python3 - "$1" <<'PY'
import sys
with open(sys.argv[1], 'wb') as f:
    i = 0
    while f.tell() < 5 * 1024 * 1024:
        f.write(b'[52:37:45-%d]\r\nTitle=t\r\n' % i)
        for n in range(20):
            f.write(b'W%d=%s\r\nT%d=00:01:00\r\n' % (n, b'x' * 60, n))
        i += 1
PY
}

# Writes keys 0, 1, ... of section $3 with tool $1 into $2 until $4 (epoch
# seconds); prints the count.
writer() {
    local tool=$1 file=$2 section=$3 until=$4 n=0
    while [ "$(date +%s)" -lt "$until" ]; do
        "$tool" set "$file" "$section" "k$n" "$n"
        n=$((n + 1))
    done
    echo "$n"
}

lost_of() {
    local tool=$1 file=$2 section=$3 count=$4 lost=0 n
    for ((n = 0; n < count; n++)); do
        [ "$("$tool" get "$file" "$section" "k$n")" = "$n" ] || lost=$((lost + 1))
    done
    echo "$lost"
}

per_write() { awk -v s="$seconds" -v n="$1" 'BEGIN { printf "%.1f", n ? s * 1000 / n : 0 }'; }

for kind in demo big; do
    for bin in "$@"; do
        tool=$(cd "$bin" && pwd)/qorv-profile
        file=$work/$kind.qlt
        if [ "$kind" = demo ]; then cp "$bin/demo/qorv-demo.qlt" "$file"; else make_big "$file"; fi
        size=$(stat -c %s "$file")
        until=$(( $(date +%s) + seconds ))
        writer "$tool" "$file" a "$until" >"$work/a" &
        writer "$tool" "$file" b "$until" >"$work/b" &
        wait
        a=$(cat "$work/a") b=$(cat "$work/b")
        lost=$(( $(lost_of "$tool" "$file" a "$a") + $(lost_of "$tool" "$file" b "$b") ))
        until=$(( $(date +%s) + seconds ))
        one=$(writer "$tool" "$file" c "$until")
        echo "$bin, $kind file ($size bytes): two writers $((a + b)) writes, $lost lost," \
             "$(per_write $(( (a + b) / 2 ))) ms per write; one writer $one writes, $(per_write "$one") ms per write"
    done
done
