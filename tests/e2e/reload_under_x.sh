#!/usr/bin/env bash
# The desktop program on a real X server (Xvfb): started with Maud's dialogue
# on its command line, the test begun with F5 and one option chosen with the
# key 1, then the NPC line on screen is changed in the file the way editors
# save (a temporary file renamed over it). The program must load the file
# again by itself and walk back to the same point, so the transcript ends
# with the new text.
#
#   reload_under_x.sh QUORRIN DEMO_DIR WORK_DIR
set -euo pipefail
source "$(dirname "$0")/x_server.sh"
quorrin="$1"
demo="$2"
work="$3"
rm -rf "$work"
mkdir -p "$work"
cp -r "$demo/game" "$demo/program" "$work/"
program="$work/program"
dialogue="$work/game/dlg/01207Maud_the_Lockkeeper.dlg"
transcript="$program/dialog_transcript.txt"
printf '[Software\\Halvek\\Morvane]\r\ninstalled_to=%s/\r\n' "$work/game" >"$program/registry.ini"
export QUORRIN_REGISTRY="$program/registry.ini"
export SDL_AUDIODRIVER=dummy
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

start_x_server "1024x768" "$work/xvfb.log"

# Started outside its program folder, which it is told: the transcript
# checked below must land there all the same.
(cd "$work" && exec "$quorrin" --program-folder "$program" "$dialogue") >"$work/quorrin.log" 2>&1 &
pids+=($!)

wait_for() {  # wait_for SECONDS DESCRIPTION COMMAND...
  local seconds="$1" what="$2"
  shift 2
  for _ in $(seq $((seconds * 10))); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "FAIL: $what" >&2
  echo "--- program output" >&2
  cat "$work/quorrin.log" >&2 || true
  echo "--- transcript" >&2
  cat "$transcript" >&2 2>/dev/null || true
  exit 1
}

window=""
find_window() { window="$(xdotool search --name 'Quorrin - \[01207Maud_the_Lockkeeper.dlg\]' | head -1)"; [ -n "$window" ]; }
wait_for 30 "the window with Maud's dialogue loaded from the command line" find_window
xdotool windowfocus --sync "$window"

xdotool key F5
wait_for 10 "the test to begin on F5" test -s "$transcript"
# The choice is done when Maud's answer is written, not only the player's line.
npc_lines() { grep -ac '^Maud the Lockkeeper: ' "$transcript" || true; }
npc_before="$(npc_lines)"
xdotool key 1
more_lines() { [ "$(npc_lines)" -gt "$npc_before" ]; }
wait_for 10 "the key 1 to choose the first option" more_lines
sleep 0.5  # the rest of a long line

# The NPC line now on screen: the transcript's last line of Maud's (long
# lines go on over several transcript lines; the first part is enough).
shown="$(grep -a '^Maud the Lockkeeper: ' "$transcript" | tail -1 | sed 's/^Maud the Lockkeeper: //; s/\r$//')"
[ -n "$shown" ] || { echo "FAIL: no NPC line in the transcript" >&2; exit 1; }
edited="Edited while the test ran."
python3 - "$dialogue" "$shown" "$edited" <<'PY'
import os, re, sys
path, shown, new = sys.argv[1], sys.argv[2].encode("cp1252"), sys.argv[3].encode("cp1252")
lines = open(path, "rb").read().split(b"\n")
for k, line in enumerate(lines):
    fields = re.match(rb"^\{(\d+)\}\{([^}]*)\}\{([^}]*)\}(.*)$", line)
    if fields and (fields.group(2).startswith(shown) or fields.group(3).startswith(shown)):
        lines[k] = b"{" + fields.group(1) + b"}{" + new + b"}{" + new + b"}" + fields.group(4)
        break
else:
    sys.exit("FAIL: the line on screen is not in the dialogue: %r" % shown)
temporary = os.path.join(os.path.dirname(path), ".edit.tmp")
open(temporary, "wb").write(b"\n".join(lines))
os.replace(temporary, path)
PY

ends_with_edit() { tail -1 "$transcript" | grep -qF "Maud the Lockkeeper: $edited"; }
wait_for 10 "the saved text in the window after the reload" ends_with_edit
echo "ok: the program loaded the saved dialogue again and shows: $edited"
