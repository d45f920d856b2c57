#!/usr/bin/env bash
# Sets up a fresh machine if needed, builds quorvin and runs an application
# in its window, its log on the console:
#   bash tools/run.sh examples/views                 runs examples/views/*.app
#   bash tools/run.sh examples/hello /w nowindow     extra options go to quorvin
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
app="${1:?usage: bash tools/run.sh APP_FOLDER [quorvin options]}"
shift
app="$(cd "$app" && pwd)"
bash "$root/tools/install-deps.sh"
if [ ! -f "$root/build/build.ninja" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4
cmake --build "$root/build" --target quorvin -j "$jobs" >/dev/null
exec "$root/build/bin/quorvin" /d "$app" /o console "$@"
