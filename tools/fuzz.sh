#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz with clang in build-fuzz/ and
# runs them.
#   bash tools/fuzz.sh [--time S] [--runs R] [--jobs N] [name...]
#       fuzzes each harness (default all; "xml_scanner" or "xml_scanner_fuzz") for S seconds (default 1800) or R
#       inputs, whichever ends first, N at a time (default 3); new inputs go to build-fuzz/corpus/<name>, logs to
#       build-fuzz/logs/<name>.log, faults to build-fuzz/artifacts/.
#   bash tools/fuzz.sh --ci
#       runs every harness over its corpus in tests/fuzz/corpus/<name>, then
#       fuzzes each for 10 seconds, one per core; fails on any fault.
# A harness is tests/fuzz/<name>_fuzz.cpp with its seeds in
# tests/fuzz/corpus/<name>_fuzz/ and an optional dictionary
# tests/fuzz/<name>_fuzz.dict.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=1800
runs=-1
jobs=3
ci=0
names=()
while [ $# -gt 0 ]; do
  case "$1" in
    --ci) ci=1; seconds=10; jobs=$(nproc) ;;
    --time) seconds="$2"; shift ;;
    --runs) runs="$2"; shift ;;
    --jobs) jobs="$2"; shift ;;
    -*) echo "unknown option: $1" >&2; exit 2 ;;
    *) names+=("${1%_fuzz}_fuzz") ;;
  esac
  shift
done

bash tools/install-deps.sh
dir=build-fuzz
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cores=$(nproc)
cmake --build "$dir" --target fuzzers -j "$(( cores < 4 ? cores : 4 ))"

if [ ${#names[@]} -eq 0 ]; then
  for src in tests/fuzz/*_fuzz.cpp; do names+=("$(basename "$src" .cpp)"); done
fi
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$dir/logs" "$dir/artifacts"

# The options every run shares: bounded time and memory per input. The time
# allows for a busy machine: some valid inputs (large progressive JPEGs) take
# seconds under the sanitizers.
options() {
  local name=$1
  local o=(-timeout=30 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1
           "-artifact_prefix=$dir/artifacts/$name-")
  [ -f "tests/fuzz/$name.dict" ] && o+=("-dict=tests/fuzz/$name.dict")
  echo "${o[@]}"
}

# The count of inputs a finished run reports.
executed() { grep -o 'stat::number_of_executed_units: [0-9]*' "$1" | tail -1 | awk '{print $2}'; }

fuzz_one() {
  local name=$1 log="$dir/logs/$1.log" work="$dir/corpus/$1"
  mkdir -p "$work"
  # shellcheck disable=SC2046
  if "$dir/bin/$name" $(options "$name") -max_total_time="$seconds" -runs="$runs" "$work" "tests/fuzz/corpus/$name" \
       >"$log" 2>&1; then
    echo "$name: $(executed "$log") inputs in $(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | awk '{print $5}') s, no fault"
  else
    echo "$name: FAULT after $(executed "$log") inputs; see $log and $dir/artifacts/" >&2
    return 1
  fi
}

status=0
if [ $ci -eq 1 ]; then
  for name in "${names[@]}"; do
    # shellcheck disable=SC2046
    if ! "$dir/bin/$name" $(options "$name") -runs=0 "tests/fuzz/corpus/$name" >"$dir/logs/$name.corpus.log" 2>&1; then
      echo "$name: a corpus input fails; see $dir/logs/$name.corpus.log" >&2
      status=1
    fi
  done
  [ $status -eq 0 ] || exit $status
  for name in "${names[@]}"; do rm -rf "$dir/corpus/$name"; done
fi

running=0
for name in "${names[@]}"; do
  fuzz_one "$name" &
  running=$((running + 1))
  if [ $running -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ $running -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
