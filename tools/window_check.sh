#!/usr/bin/env bash
# Runs the views example in a real X server (Xvfb): the window must open and
# draw, F11 must turn it and F12 must save a screenshot equal to the golden
# picture of the turned screen. Needs a built build/bin/quorvin.
#   bash tools/window_check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r examples/views/. "$work/"
golden="$root/tests/views/data/views_rotated_screenshot.png"

cat > "$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -u
cd "$1"
QUORVIN_MAX_FRAMES=1500 "$2" /d "$1" /o console > run.log 2>&1 &
pid=$!
wid=$(timeout 30 xdotool search --sync --name '^Quorvin$' | head -1)
[ -n "$wid" ] || { echo "no window appeared"; kill $pid; exit 1; }
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key --window "$wid" F11
for _ in $(seq 100); do grep -q "orientation landscape-left" run.log && break; sleep 0.2; done
sleep 0.5
xdotool key --window "$wid" F12
for _ in $(seq 50); do [ -s screenshot.png ] && break; sleep 0.2; done
sleep 0.5
kill $pid 2>/dev/null
wait $pid 2>/dev/null
[ -s screenshot.png ] || { echo "F12 saved no screenshot"; cat run.log; exit 1; }
grep -q "orientation landscape-left" run.log || { echo "F11 did not turn the screen"; cat run.log; exit 1; }
DRIVE
chmod +x "$work/drive.sh"
xvfb-run -a -s "-screen 0 800x900x24" "$work/drive.sh" "$work" "$root/build/bin/quorvin"
differing=$(compare -metric AE "$work/screenshot.png" "$golden" null: 2>&1 || true)
if [ "$differing" != "0" ]; then
  echo "window check: the F12 screenshot differs from $golden in $differing pixels" >&2
  cp "$work/screenshot.png" "$root/build/window_check_screenshot.png"
  exit 1
fi
echo "window check: the window opened, turned with F11 and F12 saved the expected picture"

# The text editing example: a click gives the text view the focus, xdotool
# types, deletes and moves the caret, then a click on the title takes the
# focus away, which hides the blinking caret, so the F12 screenshot is the
# same every run; the status line still shows where the caret was.
check_text_edit() {
  local edit_work
  edit_work=$(mktemp -d)
  cp -r examples/text_edit/. "$edit_work/"
  local edit_golden="$root/tests/views/data/text_edit_screenshot.png"
  cat > "$edit_work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -u
cd "$1"
QUORVIN_MAX_FRAMES=1500 "$2" /d "$1" /o console > run.log 2>&1 &
pid=$!
wid=$(timeout 30 xdotool search --sync --name '^Quorvin$' | head -1)
[ -n "$wid" ] || { echo "no window appeared"; kill $pid; exit 1; }
xdotool windowfocus --sync "$wid" 2>/dev/null || true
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
sleep 0.5
xdotool key --window "$wid" F12
for _ in $(seq 50); do [ -s screenshot.png ] && break; sleep 0.2; done
sleep 0.3
kill $pid 2>/dev/null
wait $pid 2>/dev/null
[ -s screenshot.png ] || { echo "F12 saved no screenshot"; cat run.log; exit 1; }
DRIVE
  chmod +x "$edit_work/drive.sh"
  xvfb-run -a -s "-screen 0 800x900x24" "$edit_work/drive.sh" "$edit_work" "$root/build/bin/quorvin"
  local differing
  differing=$(compare -metric AE -fuzz 1 "$edit_work/screenshot.png" "$edit_golden" null: 2>&1 || true)
  if [ "$differing" != "0" ]; then
    echo "window check: the text edit screenshot differs from $edit_golden in $differing pixels" >&2
    cp "$edit_work/screenshot.png" "$root/build/window_check_text_edit.png"
    rm -rf "$edit_work"
    exit 1
  fi
  rm -rf "$edit_work"
  echo "window check: typed text, backspace and caret keys edited the text view as expected"
}
check_text_edit
