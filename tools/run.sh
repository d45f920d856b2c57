#!/usr/bin/env bash
# Sets up a fresh machine if needed, builds quorvin and runs an application
# in its window, its log on the console:
#   bash tools/run.sh examples/views                 runs examples/views/*.app
#   bash tools/run.sh examples/hello /w nowindow     extra options go to quorvin
# Once set up it starts at once: the packages are checked again only when
# the list in tools/install-deps.sh changed (build/install-deps.stamp holds
# the hash of the list last checked), CMake configures only a build folder
# without a cache, and the build step is ninja's, which does nothing when
# nothing changed. A build folder whose cache was made for another source
# folder (a checkout copied or moved) is configured again in place.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
app="${1:?usage: bash tools/run.sh APP_FOLDER [quorvin options]}"
shift
app="$(cd "$app" && pwd)"
build="$root/build"
mkdir -p "$build"

stamp="$build/install-deps.stamp"
list_hash=$(sha256sum < "$root/tools/install-deps.sh" | cut -d' ' -f1)
if [ "$(cat "$stamp" 2>/dev/null)" != "$list_hash" ]; then
  bash "$root/tools/install-deps.sh"
  echo "$list_hash" > "$stamp"
fi

cache="$build/CMakeCache.txt"
if [ -f "$cache" ]; then
  made_for=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
  if [ -z "$made_for" ] || ! [ "$made_for" -ef "$root" ]; then
    rm -rf "$cache" "$build/CMakeFiles" "$build/build.ninja"
  fi
fi
# Quiet unless it fails.
quietly() {
  local out
  if ! out=$("$@" 2>&1); then
    echo "$out" >&2
    exit 1
  fi
}
if [ ! -f "$cache" ] || [ ! -f "$build/build.ninja" ]; then
  quietly cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
quietly ninja -C "$build" -j "$jobs" quorvin
exec "$build/bin/quorvin" /d "$app" /o console "$@"
