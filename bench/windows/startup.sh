#!/usr/bin/env bash
# bench/windows/startup.sh BUILD [PROGRAM]: start-up of a one-pass batch run under Wine, side by
# side with a trivial console program under Wine with the same redirections, in one run. The
# two take turns, run after run, so that a drift of the machine's speed falls on both. Wine's
# server is started by a warm-up run of each and stays up between runs (it lingers a few
# seconds after its last program), as it does on a desktop.
#   BUILD: the Windows build tree (build-windows); PROGRAM: the program to time, by default
#   BUILD/rootfind.exe.
set -euo pipefail
build=$(cd "${1:-build-windows}" && pwd)
program=${2:-$build/rootfind.exe}
floor=$build/tests/windows/trivial_console.exe
runs=${RUNS:-40}
here=$(cd "$(dirname "$0")" && pwd)
wine=("$here/../../tests/windows/wine.sh" "$build/wine")
for f in "$program" "$floor"; do
    [ -f "$f" ] || { echo "startup: $f is not built" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '1\n-3\n2\nn\n' > "$work/pass"
model=$(sed -n 's/^model name[[:space:]]*:[[:space:]]*//p' /proc/cpuinfo 2>/dev/null | head -n 1)
printf 'Windows figures on %s, %s CPUs\n' "${model:-an unknown processor}" "$(nproc)"

# Makes the prefix the first time. A Wine server still ending after an earlier run can drop the
# first client that reaches it: that run is made again.
"${wine[@]}" "$floor" < /dev/null > /dev/null 2>&1 || { sleep 1; "${wine[@]}" "$floor" < /dev/null > /dev/null; }
"${wine[@]}" "$program" < "$work/pass" > /dev/null || true

now() { date +%s%N; }  # nanoseconds
: > "$work/times"
for ((i = 0; i < runs; ++i)); do
    start=$(now)
    "${wine[@]}" "$floor" < "$work/pass" > /dev/null
    middle=$(now)
    "${wine[@]}" "$program" < "$work/pass" > /dev/null || true
    end=$(now)
    echo "$((middle - start)) $((end - middle))" >> "$work/times"
done
# Medians, so that a run slowed by another process on the machine does not move the figure;
# the ratio is the median of the pairs' ratios.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
floor_ms=$(awk '{ print $1 / 1e6 }' "$work/times" | median)
program_ms=$(awk '{ print $2 / 1e6 }' "$work/times" | median)
ratio=$(awk '{ print $2 / $1 }' "$work/times" | median)
printf 'start-up under Wine, median of %d runs each: trivial console program %.1f ms, %s %.1f ms, ratio %.2f\n' \
    "$runs" "$floor_ms" "$(basename "$program")" "$program_ms" "$ratio"
