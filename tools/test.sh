#!/usr/bin/env bash
# Installs the packages, configures, builds and runs every test.
#   bash tools/test.sh                 optimised build in build/
#   bash tools/test.sh --sanitize      AddressSanitizer + UBSan build in build-asan/
#   bash tools/test.sh --gc-stress     collector stress build in build-stress/
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
dir=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
case "${1:-}" in
  --sanitize)  dir=build-asan;   flags=(-DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DCMAKE_CXX_FLAGS=-O1) ;;
  --gc-stress) dir=build-stress; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_GC_STRESS=ON) ;;
  "") ;;
  *) echo "unknown option: $1" >&2; exit 2 ;;
esac
jobs=$(nproc)
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
export TZ=UTC LC_ALL=C
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$dir" --output-on-failure -j "$jobs"
