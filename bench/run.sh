#!/usr/bin/env bash
# Runs every benchmark script with the project's runner and prints each one's wall time.
#   bash bench/run.sh [BUILD_DIR]      (default: build)
# Side by side with other interpreters: python3 ../shared/bench/compare.py build/bin/qvrun
set -uo pipefail
cd "$(dirname "$0")/.."
qvrun="${1:-build}/bin/qvrun"
[ -x "$qvrun" ] || { echo "no $qvrun: build the project first (bash tools/test.sh)" >&2; exit 2; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
printf '%-12s %10s  %s\n' benchmark seconds output
for f in bench/scripts/*.qv; do
  start=$(date +%s%N)
  if "$qvrun" "$f" >"$out" 2>&1; then result=$(tail -n 1 "$out"); else result="FAILED: $(tail -n 1 "$out")"; fi
  end=$(date +%s%N)
  printf '%-12s %10s  %s\n' "$(basename "$f" .qv)" "$(awk -v n=$((end - start)) 'BEGIN { printf "%.3f", n / 1e9 }')" "$result"
done
