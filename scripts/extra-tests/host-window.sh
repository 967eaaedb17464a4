#!/bin/sh
# The SDL2 backend in a real window: starts Xvfb (Mesa's software OpenGL) and runs the
# window tests of each built tree there. Skips, saying why, when no X server can be started.
cd "$(dirname "$0")/../.." || exit 1
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "host-window: skipped: Xvfb is not installed"
  exit 0
fi
status=0
for tree in build build-asan; do
  prog="$tree/tests/host/test_host_window"
  [ -x "$prog" ] || continue
  display=""
  xvfb_pid=""
  for n in 91 92 93 94 95 96 97 98 99; do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    i=0
    while [ $i -lt 50 ] && [ ! -e "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; do
      sleep 0.1
      i=$((i + 1))
    done
    if [ -e "/tmp/.X11-unix/X$n" ]; then
      display=":$n"
      break
    fi
    kill "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  done
  if [ -z "$display" ]; then
    echo "host-window: skipped: no X server could be started"
    exit 0
  fi
  echo "host-window: $prog on $display"
  DISPLAY="$display" SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 "$prog" || status=1
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
done
exit $status
