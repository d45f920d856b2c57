#!/usr/bin/env bash
# Ctrl+C (SIGINT) ends the program in order after a sound has played: a
# console app waiting for its timer, and an app whose Window.run does not
# return by itself, without a window and in one (SDL's dummy video
# driver); with the audio library's dummy driver and with a sound system
# that has no device (then the speaker plays silently after one warning
# line, and the sound system library's own lines stay off the terminal).
#   bash tests/host/stop_signal_check.sh PROGRAM
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A tenth of a second of 16-bit mono silence at 44100 Hz.
write_wav() {
  printf 'RIFF\x98\x22\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x44\xac\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00data\x74\x22\x00\x00' > "$1"
  head -c 8820 /dev/zero >> "$1"
}

# run_case NAME KIND WINDOW_OPTION EXPECTED_OUTPUT [VAR=VALUE...]
# Starts the app (KIND console: it waits for its timer; views: its
# Window.run never returns by itself), waits for "played", sends SIGINT and
# expects the program to end by itself with exit code 0 and exactly the
# expected output.
run_case() {
  local name=$1 kind=$2 window=$3 expected=$4
  shift 4
  local dir="$work/$name"
  mkdir -p "$dir/app"
  printf 'main: main.qv\nuses: ui, media\n' > "$dir/app.app"
  write_wav "$dir/beep.wav"
  cat > "$dir/app/main.qv" <<'EOF'
var p = new AudioPlayer();
p.openFile("beep.wav");
p.play();
= "played\n";
var timer = new Timer(40);
timer.onTick = function(t) { };
timer.start();
EOF
  if [ "$kind" = views ]; then
    cat >> "$dir/app/main.qv" <<'EOF'
var window = new Quorvin.Window("main");
window.onProcess = function(view) { return 1; };
window.init();
window.run();
= "ended\n";
EOF
  fi
  local args=(/d "$dir" /f app.app /o console)
  [ -n "$window" ] && args+=(/w "$window")
  env "$@" SDL_VIDEODRIVER=dummy "$program" "${args[@]}" > "$dir/out.txt" 2>&1 &
  local pid=$!
  for _ in $(seq 100); do grep -q played "$dir/out.txt" && break; sleep 0.1; done
  kill -INT $pid
  local ended=no
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || { ended=yes; break; }; sleep 0.1; done
  if [ $ended = no ]; then
    kill -KILL $pid
    wait $pid 2>/dev/null
    echo "$name: SIGINT did not end the program"
    failures=$((failures + 1))
    return
  fi
  wait $pid
  local status=$?
  if [ $status -ne 0 ] || [ "$(cat "$dir/out.txt")" != "$(printf '%b' "$expected")" ]; then
    echo "$name: exit code $status, output:"
    cat "$dir/out.txt"
    failures=$((failures + 1))
  fi
}

: > "$work/no_devices.conf"
warning='Log-W:\t0\tNo sound device could be opened: sounds play silently\n'
run_case console console nowindow 'played' SDL_AUDIODRIVER=dummy
run_case views_headless views nowindow 'played\nended' SDL_AUDIODRIVER=dummy
run_case views_window views '' 'played\nended' SDL_AUDIODRIVER=dummy
run_case console_without_device console nowindow "${warning}played" SDL_AUDIODRIVER=alsa \
  ALSA_CONFIG_PATH="$work/no_devices.conf"
run_case views_window_without_device views '' "${warning}played\nended" SDL_AUDIODRIVER=alsa \
  ALSA_CONFIG_PATH="$work/no_devices.conf"
exit $((failures > 0))
