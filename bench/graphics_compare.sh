#!/usr/bin/env bash
# Decode and encode of the 1024x1024 benchmark image by ImageMagick, to set
# beside BM_Decode1024 and BM_Encode1024 of build/bin/qv_bench.
#   bash bench/graphics_compare.sh [BUILD_DIR]      (default: build)
# Each figure is the median of 9 runs minus the same command on a 1x1 image,
# so process start-up is not counted.
set -euo pipefail
cd "$(dirname "$0")/.."
bench="${1:-build}/bin/qv_bench"
im=/usr/bin/convert-im6.q16
[ -x "$bench" ] || { echo "no $bench: build the project first" >&2; exit 2; }
[ -x "$im" ] || { echo "no ImageMagick ($im): apt-get install imagemagick" >&2; exit 2; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
QV_BENCH_IMAGE_DIR="$dir" "$bench" --benchmark_filter='BM_(De|En)code1024'
"$im" "$dir/bench_1024.png" "rgba:$dir/raw.rgba"
"$im" -size 1x1 xc:gray "$dir/tiny.png"
"$im" -size 1x1 xc:gray -quality 80 "$dir/tiny.jpg"
"$im" -size 1x1 xc:gray "rgba:$dir/tiny.rgba"

median_ms() {  # command...
  for _ in 1 2 3 4 5 6 7 8 9; do
    s=$(date +%s%N); "$@" >/dev/null 2>&1; e=$(date +%s%N)
    echo $(( (e - s) / 1000 ))
  done | sort -n | sed -n 5p
}
net() {  # label, command on the big image, the same on the tiny one
  local label=$1; shift
  local big=() tiny=()
  while [ "$1" != "--" ]; do big+=("$1"); shift; done; shift
  tiny=("$@")
  local b t
  b=$(median_ms "${big[@]}"); t=$(median_ms "${tiny[@]}")
  awk -v l="$label" -v b="$b" -v t="$t" 'BEGIN { printf "ImageMagick %-18s %8.2f ms\n", l, (b - t) / 1000 }'
}
net "png decode" "$im" "$dir/bench_1024.png" "rgba:/dev/null" -- "$im" "$dir/tiny.png" "rgba:/dev/null"
net "jpeg decode" "$im" "$dir/bench_1024.jpg" "rgba:/dev/null" -- "$im" "$dir/tiny.jpg" "rgba:/dev/null"
net "png encode" "$im" -size 1024x1024 -depth 8 "rgba:$dir/raw.rgba" "$dir/o.png" -- \
  "$im" -size 1x1 -depth 8 "rgba:$dir/tiny.rgba" "$dir/o1.png"
net "jpeg encode q80" "$im" -size 1024x1024 -depth 8 "rgba:$dir/raw.rgba" -quality 80 "$dir/o.jpg" -- \
  "$im" -size 1x1 -depth 8 "rgba:$dir/tiny.rgba" -quality 80 "$dir/o1.jpg"
