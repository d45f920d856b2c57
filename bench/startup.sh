#!/usr/bin/env bash
# Prints what the start of a loose script costs: the instructions executed
# before and through an empty script (callgrind's count, steady on a loaded
# machine where wall time is not), the shared libraries the process loads and
# its peak resident memory, for the project's runner and for Lua 5.4 side by
# side.
#   bash bench/startup.sh [BUILD_DIR]
# Needs valgrind and lua5.4 (apt-get install valgrind lua5.4).
set -uo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
qvrun="$(realpath "$build/bin/qvrun" 2>/dev/null)"
[ -x "$qvrun" ] || { echo "no $build/bin/qvrun: build it first (ninja -C $build qvrun)" >&2; exit 2; }
command -v valgrind >/dev/null && command -v lua5.4 >/dev/null || { echo "needs valgrind and lua5.4" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/empty.qv"
: >"$work/empty.lua"

# instructions CMD...: callgrind's count of the whole run
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}
# libraries CMD...: the shared objects the dynamic loader maps (the vDSO left out)
libraries() {
  LD_TRACE_LOADED_OBJECTS=1 "$@" 2>/dev/null | grep -cv 'linux-vdso'
}
# peak_kb CMD...: the peak resident set in KiB
peak_kb() {
  /usr/bin/env time -f '%M' "$@" 2>&1 >/dev/null | tail -1
}

printf '%-8s %14s %10s %12s\n' runner instructions libraries 'peak RSS KiB'
for runner in qvrun lua5.4; do
  if [ "$runner" = qvrun ]; then cmd=("$qvrun" "$work/empty.qv"); else cmd=(lua5.4 "$work/empty.lua"); fi
  printf '%-8s %14s %10s %12s\n' "$runner" "$(instructions "${cmd[@]}")" "$(libraries "${cmd[@]}")" \
    "$(peak_kb "${cmd[@]}")"
done
