#!/usr/bin/env bash
# tools/run.sh over a small stand-in checkout (an install script that counts
# its runs, a project whose configure steps are counted and whose quorvin
# prints its arguments): the packages are checked once per change of their
# list, an unchanged checkout is not configured again, and a copy of the
# checkout in another folder runs with its cache made again for itself.
#   bash tests/tools/run_script_test.sh tools/run.sh
set -euo pipefail
run_sh="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "run.sh check: $*" >&2; exit 1; }
lines() { [ -f "$1" ] && wc -l < "$1" || echo 0; }

a="$work/a"
mkdir -p "$a/tools" "$a/app"
cp "$run_sh" "$a/tools/run.sh"
cat > "$a/tools/install-deps.sh" <<'DEPS'
pkgs=(one two)
echo checked >> "$(dirname "$0")/../deps.log"
DEPS
cat > "$a/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.16)
project(stand_in CXX)
file(APPEND ${CMAKE_SOURCE_DIR}/configured.log "${CMAKE_SOURCE_DIR}\n")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_executable(quorvin quorvin.cpp)
PROJECT
cat > "$a/quorvin.cpp" <<'PROGRAM'
#include <cstdio>
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::printf("%s%s", i > 1 ? " " : "", argv[i]);
  std::printf("\n");
}
PROGRAM

out=$(bash "$a/tools/run.sh" "$a/app" /w nowindow)
[ "$out" = "/d $a/app /o console /w nowindow" ] || fail "first run printed '$out'"
[ "$(lines "$a/deps.log")" = 1 ] || fail "the first run did not check the packages"
[ "$(lines "$a/configured.log")" = 1 ] || fail "the first run did not configure"

bash "$a/tools/run.sh" "$a/app" > /dev/null
[ "$(lines "$a/deps.log")" = 1 ] || fail "an unchanged package list was checked again"
[ "$(lines "$a/configured.log")" = 1 ] || fail "an unchanged checkout was configured again"

echo "pkgs+=(three)" >> "$a/tools/install-deps.sh"
bash "$a/tools/run.sh" "$a/app" > /dev/null
[ "$(lines "$a/deps.log")" = 2 ] || fail "a changed package list was not checked"

b="$work/b"
cp -a "$a" "$b"
out=$(bash "$b/tools/run.sh" "$b/app" 2>&1) || fail "the copied checkout failed: $out"
[ "$out" = "/d $b/app /o console" ] || fail "the copied checkout printed '$out'"
[ "$(tail -1 "$b/configured.log")" = "$b" ] || fail "the copied checkout was not configured for its own folder"
[ "$(lines "$a/configured.log")" = 1 ] || fail "running the copy configured the original"
echo "run.sh check: passed"
