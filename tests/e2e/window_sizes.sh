#!/usr/bin/env bash
# The real program under an X server without a window manager: the print preview must cover the
# screen, and a main window larger than the screen (at a scale factor of 2) must open at its
# top-left corner. Usage: window_sizes.sh <kwirdel executable> <kwirdel-import executable>
# (run it on a 1600 x 1000 screen).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1
import=$2

work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/app" "$work/config"
cp "$program" "$work/app/kwirdel"
printf 'CAT\tA small domestic animal\nCOT\tA small bed\nCROSSWORD\tA puzzle of words in a grid\n' >"$work/words.txt"
ASAN_OPTIONS=detect_leaks=0 "$import" -q "$work/app/kwirdel.db" "$work/words.txt" || {
  echo "e2e: could not make the word table" >&2
  exit 1
}
export XDG_CONFIG_HOME="$work/config"
export QT_QPA_PLATFORM=xcb
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
cd "$work"

fail() {
  echo "e2e: $*" >&2
  cat "$work/out.log" >&2 || true
  exit 1
}
start() {
  "$work/app/kwirdel" >"$work/out.log" 2>&1 &
  pid=$!
}
stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
}

. "$here/x11_session.sh"

# The preview, from the background's popup menu (its last entry), covers the whole screen.
start
found=$(find_window 802x545) || exit 1
read -r main _ _ <<<"$found"
sleep 0.5
click_at "$main" 190 136
xdotool type --window "$main" --delay 50 'C*T'
xdotool key --window "$main" Return
sleep 1
xdotool mousemove --window "$main" 20 300 sleep 0.2 click 3
sleep 0.5
xdotool key Up Return
found=$(find_window 1600x1000) || exit 1
read -r _ px py <<<"$found"
[ "$px" -eq 0 ] && [ "$py" -eq 0 ] || fail "the preview is at $px,$py"
stop

# Twice the size, the main window (1604 x 1090) is larger than the screen: its top-left corner
# is the screen's.
rm -f "$work/app/kwirdel.ini"
QT_SCALE_FACTOR=2 start
found=$(find_window 1604x1090) || exit 1
read -r _ mx my <<<"$found"
[ "$mx" -eq 0 ] && [ "$my" -eq 0 ] || fail "the scaled main window is at $mx,$my"
stop
echo "e2e: the preview covers the screen and the large window opens at the top-left corner"
