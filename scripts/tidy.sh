#!/usr/bin/env bash
# clang-tidy with the repository's .clang-tidy over every source file under src/, from the
# compile commands of a configured build tree (default build/). Fails on any finding: the tree
# is kept clean of the checks that .clang-tidy enables.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
[ -f "$build/compile_commands.json" ] || { echo "tidy: no $build/compile_commands.json (configure first)" >&2; exit 2; }

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
run-clang-tidy -p "$build" -quiet -j "${JOBS:-$(nproc)}" "^$PWD/src/" >"$log" 2>&1 || { cat "$log"; exit 1; }
if grep -Eq '(warning|error): ' "$log"; then
  grep -E -A3 '(warning|error): ' "$log"
  echo; echo "tidy: $(grep -Ec '(warning|error): ' "$log") finding(s)" >&2
  exit 1
fi
echo "tidy: src clean ($(grep -c '^clang-tidy' "$log") files)"
