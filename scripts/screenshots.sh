#!/usr/bin/env bash
# Starts the program under a virtual X server on a scratch copy of the built
# program folder, logs in with the empty password and saves screenshots of
# the password window, the main window, the clock window and the calendar
# window.
#
# Usage: scripts/screenshots.sh [build folder] [output folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-screenshots}

needed=(xvfb xauth xdotool imagemagick fonts-wqy-microhei)
scripts/need_packages.sh "${needed[@]}"

[ -x "$build/program/quillmere" ] || { echo "no program in $build/program: build first" >&2; exit 1; }
scratch=$(mktemp -d)
cp -r "$build/program/." "$scratch/"
mkdir -p "$out"

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp &
xvfb_pid=$!
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
export DISPLAY=$display
unset QT_QPA_PLATFORM
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

"$scratch/quillmere" &
program_pid=$!

# Waits for a window whose title matches, prints its id.
wait_window() {
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
  echo "window '$1' did not appear" >&2
  return 1
}

# Saves the screen area of a window (its shape included) with a small margin.
shoot() {
  local id=$1 file=$2
  eval "$(xdotool getwindowgeometry --shell "$id")"
  import -window root -crop "$((WIDTH + 16))x$((HEIGHT + 16))+$((X - 8))+$((Y - 8))" +repage "$file"
  echo "saved $file"
}

password=$(wait_window '^密码输入$')
sleep 0.5
shoot "$password" "$out/password_window.png"
xdotool windowfocus --sync "$password" 2>/dev/null || true
xdotool key --window "$password" Return

main=$(wait_window '^Quillmere$')
sleep 2.5
shoot "$main" "$out/main_window.png"

# Side menu: the start group is open; its third item opens the clock window.
# Its offset in the main window was measured on the screenshot.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove "$((X + 44))" "$((Y + 290))" click 1
clock=$(wait_window '^时钟$')
sleep 2.5
shoot "$clock" "$out/clock_window.png"

# The item above it opens the calendar window.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove "$((X + 44))" "$((Y + 263))" click 1
calendar=$(wait_window '^日历$')
sleep 1
shoot "$calendar" "$out/calendar_window.png"
import -window root "$out/desktop.png"
echo "saved $out/desktop.png"
