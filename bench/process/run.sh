#!/usr/bin/env bash
# bench/process/run.sh BINARY: whole-process figures, side by side in one run.
#   start-up: one batch pass, N times over, beside /bin/true with the same redirections;
#   throughput: 100,000 passes in one batch run beside cat of the same input into the same output.
set -euo pipefail
binary=${1:-build/rootfind}
runs=${RUNS:-500}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '1\n-3\n2\nn\n' > "$work/pass"
python3 - "$work/passes" <<'PY'
import sys
open(sys.argv[1], "w").write("1\n-3\n2\ny\n" * 99999 + "1\n-3\n2\nn\n")
PY

seconds() {  # seconds COMMAND...: wall time of the command, in seconds
    local start end
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}
loop() {  # loop PROGRAM: the program RUNS times over, each with one pass as its input
    for ((i = 0; i < runs; ++i)); do "$1" < "$work/pass" > /dev/null; done
}

true_s=$(seconds loop /bin/true)
rootfind_s=$(seconds loop "$binary")
printf 'start-up: %d runs, /bin/true %.3f s, rootfind %.3f s, ratio %.2f\n' \
    "$runs" "$true_s" "$rootfind_s" "$(echo "$rootfind_s / $true_s" | bc -l)"

cat_s=$(seconds sh -c "cat '$work/passes' > '$work/out'")
passes_s=$(seconds sh -c "'$binary' < '$work/passes' > '$work/out'")
printf '100,000 passes: rootfind %.3f s, cat of the same input %.3f s, ratio %.1f\n' \
    "$passes_s" "$cat_s" "$(echo "$passes_s / $cat_s" | bc -l)"
