#!/usr/bin/env bash
# bench/portable/run.sh PACKAGED_BINARY PORTABLE_TARBALL: the portable static binary beside the
# packaged one (the dynamic build, stripped as the Debian package strips it), in one run:
#   size: the two files' bytes;
#   start-up: one batch pass, RUNS times over, the two loops taking turns ROUNDS times, each
#   round's ratio and their median (a drifting machine moves both loops of a round alike).
set -euo pipefail
packaged=${1:-build/rootfind}
tarball=${2:?usage: run.sh PACKAGED_BINARY PORTABLE_TARBALL}
runs=${RUNS:-200}
rounds=${ROUNDS:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

strip -o "$work/packaged" "$packaged"
tar -C "$work" -xzf "$tarball"
portable=$(echo "$work"/rootfind-*/rootfind)
printf '1\n-3\n2\nn\n' >"$work/pass"

packaged_size=$(stat -c %s "$work/packaged")
portable_size=$(stat -c %s "$portable")
printf 'size: packaged %d bytes, portable %d bytes, ratio %.2f\n' "$packaged_size" "$portable_size" \
  "$(echo "$portable_size / $packaged_size" | bc -l)"

seconds() {  # seconds PROGRAM: wall time of RUNS runs of the program on one pass
  local start end i
  start=$(date +%s.%N)
  for ((i = 0; i < runs; ++i)); do "$1" <"$work/pass" >/dev/null; done
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
ratios=()
for ((r = 0; r < rounds; ++r)); do
  a=$(seconds "$work/packaged")
  b=$(seconds "$portable")
  ratios+=("$(echo "$b / $a" | bc -l)")
  printf 'start-up round %d: %d runs, packaged %.3f s, portable %.3f s, ratio %.3f\n' $((r + 1)) "$runs" "$a" "$b" "${ratios[-1]}"
done
printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END {
  printf "start-up ratio portable/packaged: median %.3f (min %.3f, max %.3f) over %d rounds\n", v[int((NR + 1) / 2)], v[1], v[NR], NR }'
