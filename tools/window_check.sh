#!/usr/bin/env bash
# Runs examples in a real X server (Xvfb), driving each with xdotool, and
# compares the screenshot F12 saves with the example's golden picture:
# the views example turned with F11, the text editing example after typing,
# and the scroll list after a slow drag and a tap; and it times a fast drag
# of 200 pointer moves on the views example, which must end within two
# passes of its release. Needs a built build/bin/quorvin.
#   bash tools/window_check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

# check_example NAME FRAMES GOLDEN FUZZ STEPS AFTER MESSAGE [OPTION...]
# Starts quorvin on a copy of examples/NAME for at most FRAMES passes, with
# the OPTIONs after the usual ones, waits for its window, runs STEPS (shell
# lines that may use $wid and run.log), presses F12, stops the program,
# runs AFTER (checks of run.log) and compares the screenshot with GOLDEN
# (none when empty), allowing FUZZ per channel.
check_example() {
  local name=$1 frames=$2 golden=${3:+$root/tests/views/data/$3} fuzz=$4 steps=$5 after=$6 message=$7
  shift 7
  local dir differing
  dir=$(mktemp -d)
  cp -r "examples/$name/." "$dir/"
  {
    cat <<'HEAD'
#!/usr/bin/env bash
set -u
cd "$1"
dir=$1 program=$2 frames=$3
shift 3
QUORVIN_MAX_FRAMES=$frames "$program" /d "$dir" /o console "$@" > run.log 2>&1 &
pid=$!
wid=$(timeout 30 xdotool search --sync --name '^Quorvin$' | head -1)
[ -n "$wid" ] || { echo "no window appeared"; kill $pid; exit 1; }
xdotool windowfocus --sync "$wid" 2>/dev/null || true
HEAD
    echo "$steps"
    cat <<'TAIL'
xdotool key --window "$wid" F12
for _ in $(seq 50); do [ -s screenshot.png ] && break; sleep 0.2; done
sleep 0.5
kill $pid 2>/dev/null
wait $pid 2>/dev/null
[ -s screenshot.png ] || { echo "F12 saved no screenshot"; cat run.log; exit 1; }
TAIL
    echo "$after"
  } > "$dir/drive.sh"
  chmod +x "$dir/drive.sh"
  if ! xvfb-run -a -s "-screen 0 800x900x24" "$dir/drive.sh" "$dir" "$root/build/bin/quorvin" "$frames" "$@"; then
    rm -rf "$dir"
    return 1
  fi
  if [ -z "$golden" ]; then
    rm -rf "$dir"
    echo "window check: $message"
    return 0
  fi
  differing=$(compare -metric AE -fuzz "$fuzz" "$dir/screenshot.png" "$golden" null: 2>&1 || true)
  if [ "$differing" != "0" ]; then
    echo "window check: the $name screenshot differs from $golden in $differing pixels" >&2
    cp "$dir/screenshot.png" "$root/build/window_check_$name.png"
    rm -rf "$dir"
    return 1
  fi
  rm -rf "$dir"
  echo "window check: $message"
}

# The window shows its picture without any 3D library (OpenGL, Mesa, LLVM).
check_example views 1500 views_rotated_screenshot.png 0 '
xdotool key --window "$wid" F11
for _ in $(seq 100); do grep -q "orientation landscape-left" run.log && break; sleep 0.2; done
sleep 0.5
if grep -qiE "libGL|libEGL|libLLVM|_dri\.so|libgallium" /proc/$pid/maps; then
  echo "the window loaded a 3D library:"; grep -iE "libGL|libEGL|libLLVM|_dri\.so|libgallium" /proc/$pid/maps
  kill $pid; exit 1
fi' '
grep -q "orientation landscape-left" run.log || { echo "F11 did not turn the screen"; cat run.log; exit 1; }' \
  "the window opened without a 3D library, turned with F11 and F12 saved the expected picture"

# A click gives the text view the focus, xdotool types, deletes and moves the
# caret, then a click on the title takes the focus away, which hides the
# blinking caret, so the screenshot is the same every run; the status line
# still shows where the caret was.
check_example text_edit 1500 text_edit_screenshot.png 1 '
for _ in $(seq 50); do grep -q "started" run.log && break; sleep 0.1; done
xdotool mousemove --window "$wid" 100 100 click 1
sleep 0.3
xdotool key --window "$wid" End
xdotool type --window "$wid" --delay 40 "Hello wrld!!"
xdotool key --window "$wid" --delay 40 BackSpace Left Left Left Left
xdotool type --window "$wid" --delay 40 "o"
xdotool key --window "$wid" End
sleep 0.3
xdotool mousemove --window "$wid" 120 18 click 1
sleep 0.5' '' \
  "typed text, backspace and caret keys edited the text view as expected"

# A slow drag that ends without a fling (its last move is one pixel, a second
# after the one before), then a tap on a row of the settled list.
check_example scroll_list 3000 scroll_list_dragged.png 0 '
for _ in $(seq 50); do grep -q "started" run.log && break; sleep 0.1; done
xdotool mousemove --window "$wid" 100 260 mousedown 1
for y in $(seq 250 -10 100); do xdotool mousemove --window "$wid" 100 "$y"; sleep 0.03; done
sleep 1
xdotool mousemove --window "$wid" 100 99 mouseup 1
sleep 0.5
xdotool mousemove --window "$wid" 50 70 click 1
sleep 0.5' '
grep -q "row 5 marked" run.log || { echo "the tap did not mark row 5"; cat run.log; exit 1; }' \
  "the scroll list dragged without a fling and F12 saved the expected picture"

# A fast drag: 200 pointer moves sent at once by one xdotool command, then
# the release. The moves waiting at a pass reach the app as one drag, so
# the release is handled within two passes (80 ms) of being sent. With
# "/t debug" every drag the board handles logs an "invalidate.board" line;
# the release's delay is timed from the moment xdotool sent it, with room
# for the machine's load.
check_example views 1500 '' 0 '
for _ in $(seq 50); do grep -q "started" run.log && break; sleep 0.1; done
xdotool mousemove --window "$wid" 40 90 mousedown 1
for _ in $(seq 50); do grep -q "board pressed" run.log && break; sleep 0.02; done
moves=$(for i in $(seq 200); do echo "mousemove --window $wid $((40 + i % 150)) $((90 + i % 200))"; done)
xdotool $moves mouseup 1
sent=$(date +%s%N)
for _ in $(seq 1000); do grep -q "board released" run.log && break; sleep 0.005; done
handled=$(date +%s%N)
echo "release_ms=$(( (handled - sent) / 1000000 ))" > drag.txt' '
grep -q "board released at 82,36" run.log || { echo "the drag did not end at its last place"; cat run.log; exit 1; }
. ./drag.txt
drags=$(sed -n "/board pressed/,/board released/p" run.log | grep -c "invalidate.board")
drags=$((drags - 1))
echo "window check: 200 moves reached the board as $drags drags; the release was handled $release_ms ms after it was sent"
[ "$drags" -lt 20 ] || { echo "the moves were not merged"; exit 1; }
[ "$release_ms" -lt 400 ] || { echo "the release waited $release_ms ms"; exit 1; }' \
  "a drag of 200 moves ended within a few passes of its release" /t debug
check_example star_catcher 1500 ../../program/golden/star_catcher_title.png 0 'for _ in $(seq 50); do grep -q "started" run.log && break; sleep 0.1; done; sleep 0.5' '' "the star catcher showed its title over the tiled map and F12 saved the expected picture"
