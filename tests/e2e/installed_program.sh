#!/usr/bin/env bash
# Installs the build into a staging folder, makes the installed program folder read-only and runs
# the installed program under an X server with a fresh home: it must make its sample table in the
# user's data folder, answer a search, keep its histories and placement there, and end with
# status 0 after Close and YES.
# Usage: installed_program.sh <build folder> <grab_dark executable>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
grab=$2

work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "e2e: $*" >&2
  [ -f "$work/out.log" ] && cat "$work/out.log" >&2
  exit 1
}

stage="$work/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$work/install.log" || {
  cat "$work/install.log" >&2
  fail "the install failed"
}
for f in usr/bin/kwirdel usr/bin/kwirdel-import usr/share/kwirdel/help.htm usr/share/kwirdel/words.txt \
  usr/share/applications/org.kwirdel.Kwirdel.desktop usr/share/metainfo/org.kwirdel.Kwirdel.metainfo.xml \
  usr/share/icons/hicolor/48x48/apps/kwirdel.png usr/share/icons/hicolor/256x256/apps/kwirdel.png \
  usr/share/man/man1/kwirdel.1.gz usr/share/man/man1/kwirdel-import.1.gz; do
  [ -f "$stage/$f" ] || fail "not installed: /$f"
done
# Read-only for everyone, the superuser included: the program goes by the permission bits.
chmod -R a-w "$stage"
listing_before=$(cd "$stage" && find . -printf '%p %s %T@\n' | sort)

home="$work/home"
mkdir -p "$home"
data="$home/.local/share/kwirdel"
cd "$work" # neither the program's folder nor the home
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME="$home" QT_QPA_PLATFORM=xcb \
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" "$stage/usr/bin/kwirdel" >"$work/out.log" 2>&1 &
pid=$!

. "$here/x11_session.sh"

# The main window comes once the sample table is made.
found=$(find_window 802x545 240) || exit 1
read -r main _ _ <<<"$found"
[ -f "$data/kwirdel.db" ] || fail "no sample table in $data"
[ -f "$data/kwirdel.xg0" ] || fail "the sample table has no index files in $data"
sleep 0.5

# Text in the grid's rows below the title row, read through the X server whatever platform the run
# was given: no other platform can read its windows.
grid_text() { QT_QPA_PLATFORM=xcb "$grab" "$main" 60 240 680 160; }

search() { # pattern
  click_at "$main" 190 136 # word input
  xdotool key --window "$main" ctrl+a BackSpace
  xdotool type --window "$main" --delay 50 "$1"
  xdotool key --window "$main" Return
  sleep 1.5
}

search '*****'
found_text=$(grid_text) || fail "cannot read the grid"
[ "$found_text" -gt 200 ] || fail "five-letter words: the grid shows no records ($found_text dark pixels)"
search 'QXZQXZQXZ'
none_text=$(grid_text) || fail "cannot read the grid"
[ "$none_text" -lt 20 ] || fail "a pattern no word fits: the grid is not empty ($none_text dark pixels)"
search '*****'
again_text=$(grid_text) || fail "cannot read the grid"
[ "$again_text" -gt 200 ] || fail "five-letter words again: the grid shows no records ($again_text dark pixels)"

click_at "$main" $((620 + 69)) $((424 + 29)) # Close
found=$(find_window 293x114 30) || exit 1
read -r question _ _ <<<"$found"
sleep 0.3
click_at "$question" $((24 + 58)) $((60 + 21)) # YES

expect_exit_zero

grep -q 'QXZQXZQXZ' "$data/history1" || fail "the word history is not in $data"
[ -f "$data/kwirdel.ini" ] || fail "the placement file is not in $data"
listing_after=$(cd "$stage" && find . -printf '%p %s %T@\n' | sort)
[ "$listing_before" = "$listing_after" ] || fail "the installed program folder changed"
echo "e2e: installed program ran from its user's data folder and closed with status 0"
