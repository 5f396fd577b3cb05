#!/usr/bin/env bash
# bench/process/run.sh BINARY: whole-process figures, side by side in one run. The two commands
# of a comparison take turns, A B B A A B B A ..., so that a drift of the machine's speed falls
# on both, and so does whatever the second of two processes started in a row pays over the
# first (on a loaded machine, a third more). Each time is a median; a ratio is the median of
# the ratios of B's time to A's over each A B B A.
#   start-up: one batch pass, RUNS times (500), beside /bin/true with the same redirections;
#   throughput: 100,000 passes in one batch run, ROUNDS times (6), beside cat of the program's
#   own output (from a run before) into the same file: as many bytes written to the same sink.
set -euo pipefail
export LC_ALL=C  # the figures' decimal points, whatever the caller's locale
binary=${1:-build/rootfind}
runs=${RUNS:-500}
rounds=${ROUNDS:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

model=$(sed -n 's/^model name[[:space:]]*:[[:space:]]*//p' /proc/cpuinfo 2>/dev/null | head -n 1)
printf 'Process figures on %s, %s CPUs\n' "${model:-an unknown processor}" "$(nproc)"

printf '1\n-3\n2\nn\n' > "$work/pass"
python3 - "$work/passes" <<'PY'
import sys
open(sys.argv[1], "w").write("1\n-3\n2\ny\n" * 99999 + "1\n-3\n2\nn\n")
PY

# inTurn FILE N A B: runs the commands A and B (functions of this script), A first for an even N
# and B first for an odd one, and appends their times in microseconds, "A B", to FILE; the clock
# is read without starting a process.
inTurn() {
    local first=$3 second=$4 start middle end
    if (($2 % 2)); then first=$4 second=$3; fi
    start=$EPOCHREALTIME
    "$first"
    middle=$EPOCHREALTIME
    "$second"
    end=$EPOCHREALTIME
    start=${start//[!0-9]/} middle=${middle//[!0-9]/} end=${end//[!0-9]/}
    if (($2 % 2)); then
        echo "$((end - middle)) $((middle - start))" >> "$1"
    else
        echo "$((middle - start)) $((end - middle))" >> "$1"
    fi
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# turns FILE: "A-median B-median ratio" of the lines "A B" (microseconds) of FILE, the ratio
# taken over each two lines in a row (one with A first, one with B first).
turns() {
    printf '%s %s %s\n' "$(awk '{ print $1 }' "$1" | median)" "$(awk '{ print $2 }' "$1" | median)" \
        "$(awk 'NR % 2 { a = $1; b = $2; next } { print (b + $2) / (a + $1) }' "$1" | median)"
}

: > "$work/start-up"
trueOnce() { /bin/true < "$work/pass" > /dev/null; }
passOnce() { "$binary" < "$work/pass" > /dev/null; }
for ((i = 0; i < runs; ++i)); do inTurn "$work/start-up" "$i" trueOnce passOnce; done
read -r true_us rootfind_us ratio < <(turns "$work/start-up")
printf 'start-up, median of %d runs each in turn: /bin/true %.2f ms, rootfind %.2f ms, ratio %.2f\n' \
    "$runs" "$(echo "$true_us / 1000" | bc -l)" "$(echo "$rootfind_us / 1000" | bc -l)" "$ratio"

# The program's own output, to be copied: also a warm-up of both.
"$binary" < "$work/passes" > "$work/output"
cat "$work/output" > "$work/out"
bytes=$(wc -c < "$work/output")
: > "$work/passes-times"
copyOnce() { cat "$work/output" > "$work/out"; }
passesOnce() { "$binary" < "$work/passes" > "$work/out"; }
for ((i = 0; i < rounds; ++i)); do inTurn "$work/passes-times" "$i" copyOnce passesOnce; done
# What the program wrote is what the copy wrote, or the two did not do the same work.
passesOnce
cmp -s "$work/output" "$work/out" || { echo "run.sh: the program's output differs from one run to the next" >&2; exit 1; }
read -r cat_us passes_us ratio < <(turns "$work/passes-times")
printf '100,000 passes, median of %d runs each in turn: rootfind %.3f s (%.1f us a pass), cat of its %d bytes of output %.3f s, ratio %.1f\n' \
    "$rounds" "$(echo "$passes_us / 1000000" | bc -l)" "$(echo "$passes_us / 100000" | bc -l)" "$bytes" \
    "$(echo "$cat_us / 1000000" | bc -l)" "$ratio"
