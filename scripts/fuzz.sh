#!/usr/bin/env bash
# scripts/fuzz.sh BUILD_DIR [RUNS]: runs every fuzzer of the build for RUNS executions
# (default 100000) from its committed corpus under fuzz/corpus/NAME.
set -euo pipefail
build=$1
runs=${2:-100000}
shopt -s nullglob
for f in "$build"/fuzz/*/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus=fuzz/corpus/${name#fuzz_}
  mkdir -p "$corpus"
  echo "fuzz: $name, $runs runs from $corpus"
  "$f" -runs="$runs" -print_final_stats=1 "$corpus"
done
