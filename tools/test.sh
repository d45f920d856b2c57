#!/usr/bin/env bash
# Installs the packages, configures, builds and runs every test.
#   bash tools/test.sh                 optimised build in build/
#   bash tools/test.sh --sanitize      AddressSanitizer + UBSan build in build-asan/
#   bash tools/test.sh --gc-stress     collector stress build in build-stress/
# Labels after the option build and run only those tests: a test folder's
# name (core, engine, compiler, host_base, ...), "script" for the scripts or
# "script_compiled" for the scripts run again from their compiled files.
#   bash tools/test.sh --gc-stress engine compiler script
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
dir=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
mode=${1:-}
shift || true
case "$mode" in
  --sanitize)  dir=build-asan;   flags=(-DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DCMAKE_CXX_FLAGS=-O1) ;;
  --gc-stress) dir=build-stress; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_GC_STRESS=ON) ;;
  "") ;;
  *) echo "unknown option: $mode" >&2; exit 2 ;;
esac
jobs=$(nproc)
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
targets=()
for label in "$@"; do
  if [[ $label == script || $label == script_compiled ]]; then targets+=(qvrun); else targets+=("${label}_tests"); fi
done
cmake --build "$dir" -j "$jobs" ${targets[@]+--target "${targets[@]}"}
export TZ=UTC LC_ALL=C
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
filter=()
if (($#)); then
  labels=$(IFS='|'; echo "$*")
  filter=(-L "^($labels)\$")
fi
ctest --test-dir "$dir" --output-on-failure -j "$jobs" ${filter[@]+"${filter[@]}"}
