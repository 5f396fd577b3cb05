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

"${wine[@]}" "$floor" < /dev/null > /dev/null  # makes the prefix the first time
"${wine[@]}" "$program" < "$work/pass" > /dev/null || true

now() { date +%s%N; }  # nanoseconds
floor_ns=0
program_ns=0
for ((i = 0; i < runs; ++i)); do
    start=$(now)
    "${wine[@]}" "$floor" < "$work/pass" > /dev/null
    middle=$(now)
    "${wine[@]}" "$program" < "$work/pass" > /dev/null || true
    end=$(now)
    floor_ns=$((floor_ns + middle - start))
    program_ns=$((program_ns + end - middle))
done
awk -v runs="$runs" -v floor="$floor_ns" -v program="$program_ns" -v name="$(basename "$program")" 'BEGIN {
    printf "start-up under Wine: %d runs each, trivial console program %.3f s, %s %.3f s, ratio %.2f\n",
           runs, floor / 1e9, name, program / 1e9, program / floor
}'
