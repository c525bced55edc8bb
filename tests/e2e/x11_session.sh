# Shared by the end-to-end scripts: finding the program's windows, clicking them, and waiting for
# the program to end. Expects $pid (the program) and a fail function from the sourcing script.

# The visible window of the program with the given size, as "id x y"; waits up to $2 seconds
# (30 by default).
find_window() {
  local want=$1 tries=$((${2:-30} * 10)) id geo
  for _ in $(seq 1 "$tries"); do
    kill -0 "$pid" 2>/dev/null || fail "the program ended early"
    for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      geo=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
      local WIDTH="" HEIGHT="" X="" Y=""
      eval "$(echo "$geo" | grep -E '^(WIDTH|HEIGHT|X|Y)=')"
      if [ "${WIDTH}x${HEIGHT}" = "$want" ]; then
        echo "$id $X $Y"
        return 0
      fi
    done
    sleep 0.1
  done
  fail "no window of size $want appeared"
}

click_at() { # window-relative x y of the given window
  xdotool mousemove --window "$1" "$2" "$3" sleep 0.2 click 1
}

# Waits up to ten seconds for the program to end and fails unless its status is 0.
expect_exit_zero() {
  local status=""
  for _ in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" && status=0 || status=$?
      break
    fi
    sleep 0.1
  done
  [ -n "$status" ] || fail "the program is still running after YES"
  pid=""
  [ "$status" -eq 0 ] || fail "exit status $status"
}
