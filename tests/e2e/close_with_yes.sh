#!/usr/bin/env bash
# Starts the real program in a temporary program directory under an X server, clicks Close on
# the main window and YES on the question, and expects the program to end with status 0.
# Usage: close_with_yes.sh <kwirdel executable> <help.htm> <kwirdel-import executable>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1
help=$2
import=$3

work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/app" "$work/config"
cp "$program" "$work/app/kwirdel"
cp "$help" "$work/app/help.htm"
printf 'CAT\tA small domestic animal\nCROSSWORD\tA puzzle of words in a grid\n' >"$work/words.txt"
ASAN_OPTIONS=detect_leaks=0 "$import" -q "$work/app/kwirdel.db" "$work/words.txt" || {
  echo "e2e: could not make the word table" >&2
  exit 1
}

export XDG_CONFIG_HOME="$work/config"
export QT_QPA_PLATFORM=xcb
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
cd "$work" # not the program directory: the program must not depend on it
"$work/app/kwirdel" >"$work/out.log" 2>&1 &
pid=$!

fail() {
  echo "e2e: $*" >&2
  cat "$work/out.log" >&2 || true
  exit 1
}

. "$here/x11_session.sh"

found=$(find_window 802x545) || exit 1
read -r main mx my <<<"$found"
sleep 0.5
click_at "$main" $((620 + 69)) $((424 + 29)) # Close

found=$(find_window 293x114) || exit 1
read -r question qx qy <<<"$found"
# The question is centred over the main window.
[ "$qx" -eq $((mx + (802 - 293) / 2)) ] || fail "question at x=$qx, main at x=$mx"
[ "$qy" -eq $((my + (545 - 114) / 2)) ] || fail "question at y=$qy, main at y=$my"
sleep 0.3
click_at "$question" $((24 + 58)) $((60 + 21)) # YES

expect_exit_zero
echo "e2e: closed with status 0"
