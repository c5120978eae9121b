# Sourced by the tests under X: start_x_server SIZE LOG starts Xvfb on a
# display it picks itself, exports DISPLAY and adds the server to `pids`.
# Xvfb can be handed a display another X server on the machine took at the
# same moment; it then ends at once (while the other one answers on that
# display), and a fresh one is started.
start_x_server() {
  local size="$1" log="$2" attempt number fd pid
  for attempt in 1 2 3 4 5; do
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 "${size}x24" -nolisten tcp >>"$log" 2>&1 &
    pid=$!
    number=""
    read -r -t 20 number <&"$fd" || true
    exec {fd}>&-
    if [ -n "$number" ]; then
      export DISPLAY=":$number"
      # The server answers once it is really there, and a dead one never does.
      # Another test's server on the same display answers too: ours must
      # still be running once the display answers, and a moment later.
      for _ in $(seq 50); do
        if xdpyinfo >/dev/null 2>&1 && kill -0 "$pid" 2>/dev/null; then
          sleep 0.3
          if kill -0 "$pid" 2>/dev/null; then
            pids+=("$pid")
            return 0
          fi
          break
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "X server attempt $attempt failed; trying again" >>"$log"
  done
  echo "FAIL: no X server would start (see $log)" >&2
  exit 1
}
