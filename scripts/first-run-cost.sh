#!/usr/bin/env bash
# Measures what the README's commands cost on a fresh minimal Debian 12: the
# time of each and what apt downloads for it.
#   bash scripts/first-run-cost.sh REVISION run-demo|test|test+sanitize [CPUS]
# REVISION is a commit of this repository; test+sanitize runs the test
# command and then the sanitizer command in the same root, as CI does, and
# measures each. CPUS (default 0-3) the processors the build may use, as
# taskset names them. Runs as root; makes and removes
# a debootstrap root in a temporary folder (QORV_DEBIAN_BASE: see
# scripts/lib/debian-root.sh). The demo command runs with DISPLAY set to a
# display that is not there, so it builds everything and then stops where
# the window would open.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/debian-root.sh
revision=$1 command=$2 cpus=${3:-0-3}
case $command in
  run-demo | test) commands=("$command") ;;
  test+sanitize) commands=(test sanitize) ;;
  *) echo "usage: first-run-cost.sh REVISION run-demo|test|test+sanitize [CPUS]" >&2; exit 2 ;;
esac

root=$(mktemp -d /var/tmp/qorv-first-run.XXXXXX)
rmdir "$root"
trap 'remove_debian_root "$root"' EXIT
make_debian_root "$root"
mkdir "$root/qorv"
git archive "$revision" | tar -x -C "$root/qorv"

failed=0
for command in "${commands[@]}"; do
    log=$root/qorv-$command.log
    start=$(date +%s.%N)
    set +e
    in_debian_root "$root" DISPLAY=:99 taskset -c "$cpus" bash /qorv/scripts/$command.sh >"$log" 2>&1
    status=$?
    set -e
    end=$(date +%s.%N)
    # apt's own account of each download: "Fetched 1,234 kB in 5s (...)".
    downloaded=$(grep -Eo '^Fetched [0-9,.]+ [kMG]?B' "$log" | awk '
      { n = $2; gsub(",", "", n); u = $3
        if (u == "kB") n *= 1000; else if (u == "MB") n *= 1000000; else if (u == "GB") n *= 1000000000
        total += n }
      END { printf "%.0f", total / 1000000 }')
    seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", b - a }')
    echo "$revision $command: $seconds s, $downloaded MB downloaded, exit code $status"
    tail -n 3 "$log" | sed 's/^/  | /'
    saved=/var/tmp/qorv-first-run-$command-cpus${cpus//,/_}.log
    cp "$log" "$saved"
    echo "  (the whole output: $saved)"
    [ "$status" = 0 ] || { failed=1; break; }
done
exit "$failed"
