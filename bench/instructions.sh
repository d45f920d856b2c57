#!/usr/bin/env bash
# Prints the instructions each benchmark program executes (callgrind's count, which stays the same on a
# loaded machine where wall time does not) in the project's runner and in Lua 5.4, side by side, with
# their ratio and the geometric mean of the ratios. Each .qv program has its Lua twin (.lua) beside it.
#   bash bench/instructions.sh [BUILD_DIR] [FOLDER...]
# Default folder: bench/shapes. The fifteen small programs: bash bench/instructions.sh build ../shared/bench
# Needs valgrind and lua5.4 (apt-get install valgrind lua5.4). Runs the programs in parallel (JOBS, default 4).
source "$(dirname "$0")/callgrind_setup.sh"

# count OUT CMD...: runs CMD under callgrind, writes its instruction count (or "fails") to OUT
count() {
  local out=$1; shift
  if valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" >"$out.stdout" 2>"$out.log"; then
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$out.log" >"$out"
  else
    echo fails >"$out"
  fi
}

names=()
for dir in "$@"; do
  for f in "$dir"/*.qv; do
    [ -f "${f%.qv}.lua" ] || continue
    n=$(basename "$f" .qv); names+=("$n")
    while [ "$(jobs -rp | wc -l)" -ge "${JOBS:-4}" ]; do wait -n; done
    count "$work/$n.qv" "$qvrun" "$f" &
    while [ "$(jobs -rp | wc -l)" -ge "${JOBS:-4}" ]; do wait -n; done
    count "$work/$n.lua" lua5.4 "${f%.qv}.lua" &
  done
done
wait
printf '%-12s %16s %16s %7s\n' program qvrun lua5.4 ratio
for n in "${names[@]}"; do
  q=$(cat "$work/$n.qv"); l=$(cat "$work/$n.lua")
  same=""; cmp -s "$work/$n.qv.stdout" "$work/$n.lua.stdout" || same=" (outputs differ)"
  if [[ $q =~ ^[0-9]+$ && $l =~ ^[0-9]+$ ]]; then
    printf '%-12s %16s %16s %7.2f%s\n' "$n" "$q" "$l" "$(awk -v a="$q" -v b="$l" 'BEGIN { print a / b }')" "$same"
    echo "$q $l" >>"$work/ratios"
  else
    printf '%-12s %16s %16s %7s\n' "$n" "$q" "$l" -
  fi
done
[ -f "$work/ratios" ] && awk '{ s += log($1 / $2); n++ } END { printf "geometric mean of %d ratios: %.2f\n", n, exp(s / n) }' "$work/ratios"
