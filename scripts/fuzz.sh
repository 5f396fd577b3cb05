#!/usr/bin/env bash
# scripts/fuzz.sh BUILD_DIR [RUNS]: runs every fuzzer of the build for RUNS executions
# (default 100000) from its committed corpus under fuzz/corpus/NAME. New inputs go to a
# scratch folder; with FUZZ_GROW=1 they are added to the committed corpus instead.
set -euo pipefail
build=$1
runs=${2:-100000}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
shopt -s nullglob
for f in "$build"/fuzz/*/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus=fuzz/corpus/${name#fuzz_}
  mkdir -p "$corpus" "$scratch/$name"
  echo "fuzz: $name, $runs runs from $corpus"
  if [ "${FUZZ_GROW:-0}" = 1 ]; then
    "$f" -runs="$runs" -print_final_stats=1 "$corpus"
  else
    "$f" -runs="$runs" -print_final_stats=1 "$scratch/$name" "$corpus"
  fi
done
