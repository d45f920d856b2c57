#!/usr/bin/env bash
# The allocation-failure sweep: each script runs under qvrun with its N-th
# counted allocation failing (core/alloc_fail.h), for N = 1, 2, 3, ... until
# a run ends without reaching the failure. Every run must end with the
# out-of-memory error ("Insufficient memory", printed or caught by the
# script) or give the script's expected output; a crash, a hang, a
# sanitizer report or any other output is a finding.
#
#   bash tools/alloc_sweep.sh [--ci] [--runner QVRUN] [SCRIPT.qv ...]
#
# Without scripts it sweeps every tests/scripts/*.qv; --ci sweeps the set CI
# runs. The runner defaults to build/bin/qvrun.
set -uo pipefail
cd "$(dirname "$0")/.."
runner=build/bin/qvrun
scripts=()
while (($#)); do
  case "$1" in
    --ci) scripts+=(tests/scripts/{bytes_class,string_escape}.qv); shift ;;
    --runner) runner=$2; shift 2 ;;
    *) scripts+=("$1"); shift ;;
  esac
done
((${#scripts[@]})) || scripts=(tests/scripts/*.qv)
runner=$(realpath "$runner")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings=0
for script in "${scripts[@]}"; do
  [[ -f $script ]] || { echo "alloc_sweep: no $script" >&2; findings=$((findings + 1)); continue; }
  dir=$(dirname "$script")
  name=$(basename "$script" .qv)
  expected="$dir/$name.out"
  zone=UTC
  [[ -f $dir/$name.tz ]] && zone=$(head -n 1 "$dir/$name.tz")
  n=0
  while :; do
    n=$((n + 1))
    rm -f "$work/mark"
    (cd "$dir" && QV_FAIL_ALLOC=$n QV_FAIL_ALLOC_MARK="$work/mark" TZ=$zone LC_ALL=C \
       timeout 60 "$runner" "$name.qv" >"$work/out" 2>"$work/err")
    status=$?
    cat "$work/out" "$work/err" >"$work/all"
    [[ $status -ne 0 ]] && echo "[exit $status]" >>"$work/all"
    problem=""
    if grep -q "Sanitizer\|runtime error:" "$work/err"; then
      problem="sanitizer report"
    elif ((status >= 124)); then
      problem="crash or hang (exit $status)"
    elif [[ ! -e $work/mark ]]; then
      cmp -s "$work/all" "$expected" || problem="output differs with no failure"
    elif ! grep -q "Insufficient memory" "$work/all" && ! cmp -s "$work/all" "$expected"; then
      problem="wrong answer after the failure"
    fi
    if [[ -n $problem ]]; then
      echo "FINDING $script N=$n: $problem"
      head -n 5 "$work/err" | sed 's/^/    /'
      findings=$((findings + 1))
    fi
    [[ -e $work/mark ]] || break
  done
  echo "$script: $((n - 1)) failing allocations swept"
done
echo "alloc_sweep: $findings finding(s)"
((findings == 0))
