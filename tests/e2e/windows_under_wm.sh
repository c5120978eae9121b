#!/usr/bin/env bash
# The desktop program's windows on a real X server with a real window manager
# (openbox) on a 1280 x 800 screen: started with Maud's dialogue, the test
# begun with F5 and the dialogue graph opened from the Window menu by its
# mnemonics. Every window must then be on the screen and no window's frame
# may cover another's, so a writer never has to move one.
#
# With a scale (1.5, 2) the screen is that much larger in pixels, so the
# windows have the same room as on the plain 1280 x 800 screen.
#
#   windows_under_wm.sh QUORRIN DEMO_DIR WORK_DIR [SCALE [SCREENSHOT.xwd]]
set -euo pipefail
source "$(dirname "$0")/x_server.sh"
quorrin="$1"
demo="$2"
work="$3"
scale="${4:-1}"
screenshot="${5:-}"
width="$(python3 -c "print(int(1280 * $scale))")"
height="$(python3 -c "print(int(800 * $scale))")"
rm -rf "$work"
mkdir -p "$work"
cp -r "$demo/game" "$demo/program" "$work/"
program="$work/program"
dialogue="$work/game/dlg/01207Maud_the_Lockkeeper.dlg"
printf '[Software\\Halvek\\Morvane]\r\ninstalled_to=%s/\r\n' "$work/game" >"$program/registry.ini"
export QUORRIN_REGISTRY="$program/registry.ini"
export SDL_AUDIODRIVER=dummy
unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- program output" >&2
  cat "$work/quorrin.log" >&2 || true
  exit 1
}
wait_for() {  # wait_for SECONDS DESCRIPTION COMMAND...
  local seconds="$1" what="$2"
  shift 2
  for _ in $(seq $((seconds * 10))); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  fail "$what"
}

start_x_server "${width}x${height}" "$work/xvfb.log"

# xprop says "not found" with status 0 until a window manager is there.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"; }
for _ in 1 2 3; do
  openbox --sm-disable >>"$work/openbox.log" 2>&1 &
  wm=$!
  for _ in $(seq 100); do
    wm_ready && break
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.1
  done
  wm_ready && break
  kill "$wm" 2>/dev/null || true
done
pids+=("$wm")
wait_for 5 "openbox to manage the screen" wm_ready

(cd "$program" && QT_SCALE_FACTOR="$scale" exec "$quorrin" "$dialogue") >"$work/quorrin.log" 2>&1 &
pids+=($!)

main=""
find_main() { main="$(xdotool search --onlyvisible --name 'Quorrin - \[01207Maud_the_Lockkeeper.dlg\]' | head -1)"; [ -n "$main" ]; }
wait_for 30 "the main window with Maud's dialogue" find_main
visible() { xdotool search --onlyvisible --name "$1" >/dev/null; }
wait_for 10 "the variables window to open with the dialogue" visible '^Dialog Variables$'
sleep 1  # the windows shown with the main window take their places
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
sleep 0.5
xdotool key F5
wait_for 10 "the command tracer to open on F5" visible '^Dialog command output window$'
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
sleep 0.3
xdotool key alt+w
sleep 0.3
xdotool key g
wait_for 10 "the dialogue graph to open from Window > Dialogue Graph" visible '^Dialogue Graph$'
sleep 1  # let the window manager settle the frames

titles=('Quorrin - \[01207Maud_the_Lockkeeper.dlg\]' '^Dialog Variables$' '^Dialog command output window$'
        '^Script Execution Process Window$' '^Dialogue Graph$')
{
  for title in "${titles[@]}"; do
    id="$(xdotool search --onlyvisible --name "$title" | head -1)"
    [ -n "$id" ] || fail "no visible window titled $title"
    eval "$(xdotool getwindowgeometry --shell "$id")"
    extents="$(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
    [ -n "$extents" ] || extents="0 0 0 0"
    echo "$title|$X $Y $WIDTH $HEIGHT $extents"
  done
} >"$work/windows.txt"
cat "$work/windows.txt"
if [ -n "$screenshot" ]; then xwd -silent -root >"$screenshot"; fi

python3 - "$work/windows.txt" "$width" "$height" <<'PY' || fail "windows overlap or leave the screen"
import sys
frames = []
for line in open(sys.argv[1]):
    title, numbers = line.rstrip("\n").rsplit("|", 1)
    x, y, w, h, left, right, top, bottom = map(int, numbers.split())
    frames.append((title, x - left, y - top, x + w + right, y + h + bottom))
width, height = int(sys.argv[2]), int(sys.argv[3])
bad = False
for title, x0, y0, x1, y1 in frames:
    if x0 < 0 or y0 < 0 or x1 > width or y1 > height:
        print(f"{title} leaves the screen: {x0},{y0} to {x1},{y1}")
        bad = True
for k, a in enumerate(frames):
    for b in frames[:k]:
        if a[1] < b[3] and b[1] < a[3] and a[2] < b[4] and b[2] < a[4]:
            print(f"{a[0]} covers {b[0]}")
            bad = True
sys.exit(1 if bad else 0)
PY
echo "every window on the screen, none covering another"
