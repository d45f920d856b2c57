# Start shared by the benchmark scripts that count instructions with callgrind. Sourced (without
# arguments) from such a script in bench/ with its own arguments [BUILD_DIR] [FOLDER...]: goes to the
# project folder, sets qvrun (the runner of BUILD_DIR, default build), leaves the folders as the
# arguments (default bench/shapes), checks valgrind and lua5.4, and sets work, a scratch folder
# removed on exit.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${1:-build}"; shift || true
qvrun="$(realpath "$build/bin/qvrun" 2>/dev/null)"
[ -x "$qvrun" ] || { echo "no $build/bin/qvrun: build it first (ninja -C $build qvrun)" >&2; exit 2; }
command -v valgrind >/dev/null && command -v lua5.4 >/dev/null || { echo "needs valgrind and lua5.4" >&2; exit 2; }
[ $# -gt 0 ] || set -- bench/shapes
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
