#!/usr/bin/env bash
# Builds the host's and the services' tests with ThreadSanitizer (clang) in
# build-tsan/ and runs the tests that use several threads.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="-O1 -fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
cmake --build build-tsan --target host_tests services_net_tests -j "$jobs"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 TZ=UTC LC_ALL=C \
  build-tsan/bin/host_tests --gtest_filter='PendingCallStress.*:MainLoopTest.*'
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 TZ=UTC LC_ALL=C \
  build-tsan/bin/services_net_tests --gtest_filter='Web*'
