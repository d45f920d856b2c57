#!/usr/bin/env bash
# Prints what compiling each benchmark program costs in instructions (callgrind's count, steady on a
# loaded machine where wall time is not) next to what Lua 5.4 spends loading its twin, with the ratio
# and the geometric mean of the ratios.
#   bash bench/compile_cost.sh [BUILD_DIR] [FOLDER...]
# Default folder: bench/shapes. Each .qv program has its Lua twin (.lua) beside it.
# Columns: the program's source lines; compile, the instructions inside compile_module for the file
# (qvrun --list compiles without running); set-up, the part of them spent in make_compiled_code (the
# load-time passes over each finished function's code, engine work the compiler calls); lua, the
# instructions of lua5.4 -e "loadfile(F)" beyond those of lua5.4 -e "" (compiling the chunk, not
# running it); ratio = compile / lua. Files a program includes are compiled when it runs and are not
# counted: give their folder (bench/shapes/lib) to see theirs.
# Needs valgrind and lua5.4 (apt-get install valgrind lua5.4). Runs JOBS (default 4) at a time.
source "$(dirname "$0")/callgrind_setup.sh"

# total LOG: the instruction count callgrind reported in LOG, or "fails"
total() { sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$1" | grep . || echo fails; }

# compile_cost OUT FILE: the instructions of compile_module and of make_compiled_code under it
compile_cost() {
  local out=$1 file=$2
  if valgrind --tool=callgrind --toggle-collect='nlv::compile_module*' --callgrind-out-file="$out.cg" \
       "$qvrun" --list "$file" >/dev/null 2>"$out.log"; then
    total "$out.log" >"$out"
    callgrind_annotate --inclusive=yes "$out.cg" 2>/dev/null |
      awk '/nlv::make_compiled_code\(/ { gsub(",", "", $1); print $1; exit }' >"$out.setup"
  else
    echo fails >"$out"
  fi
}

# lua_cost OUT FILE: the instructions of lua5.4 loading FILE without running it
lua_cost() {
  local out=$1 file=$2
  if valgrind --tool=callgrind --callgrind-out-file=/dev/null lua5.4 -e "assert(loadfile('$file'))" \
       >/dev/null 2>"$out.log"; then
    total "$out.log" >"$out"
  else
    echo fails >"$out"
  fi
}

valgrind --tool=callgrind --callgrind-out-file=/dev/null lua5.4 -e "" >/dev/null 2>"$work/lua_empty.log"
lua_empty=$(total "$work/lua_empty.log")

names=()
for dir in "$@"; do
  for f in "$dir"/*.qv; do
    [ -f "${f%.qv}.lua" ] || continue
    n=$(basename "$f" .qv); names+=("$n"); echo "$f" >"$work/$n.path"
    while [ "$(jobs -rp | wc -l)" -ge "${JOBS:-4}" ]; do wait -n; done
    compile_cost "$work/$n.qv" "$f" &
    while [ "$(jobs -rp | wc -l)" -ge "${JOBS:-4}" ]; do wait -n; done
    lua_cost "$work/$n.lua" "${f%.qv}.lua" &
  done
done
wait
printf '%-12s %6s %12s %12s %12s %7s\n' program lines compile set-up lua ratio
for n in "${names[@]}"; do
  f=$(cat "$work/$n.path"); lines=$(wc -l <"$f")
  q=$(cat "$work/$n.qv"); s=$(cat "$work/$n.qv.setup" 2>/dev/null); l=$(cat "$work/$n.lua")
  [[ $l =~ ^[0-9]+$ && $lua_empty =~ ^[0-9]+$ ]] && l=$((l - lua_empty))
  if [[ $q =~ ^[0-9]+$ && $l =~ ^[0-9]+$ && $l -gt 0 ]]; then
    printf '%-12s %6s %12s %12s %12s %7.2f\n' "$n" "$lines" "$q" "${s:--}" "$l" \
      "$(awk -v a="$q" -v b="$l" 'BEGIN { print a / b }')"
    echo "$q $l" >>"$work/ratios"
  else
    printf '%-12s %6s %12s %12s %12s %7s\n' "$n" "$lines" "$q" "${s:--}" "$l" -
  fi
done
[ -f "$work/ratios" ] && awk '{ s += log($1 / $2); n++ } END { printf "geometric mean of %d ratios: %.2f\n", n, exp(s / n) }' "$work/ratios"
