#!/bin/sh
# The SDL2 backend for real: the fallback without OpenGL on SDL's dummy video driver,
# then the window tests under Xvfb (Mesa's software OpenGL), for each built tree.
# The X part is skipped, saying why, when no X server can be started.
cd "$(dirname "$0")/../.." || exit 1
status=0
progs=""
for tree in build build-asan; do
  [ -x "$tree/tests/host/test_host_window" ] && progs="$progs $tree/tests/host/test_host_window"
done
[ -n "$progs" ] || { echo "host-window: skipped: no window test program was built"; exit 0; }
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0

for prog in $progs; do
  echo "host-window: $prog with SDL's dummy video driver"
  SDL_VIDEODRIVER=dummy "$prog" --gtest_filter='no_gl_window.*' || status=1
done

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "host-window: the X window tests are skipped: Xvfb is not installed"
  exit $status
fi
for prog in $progs; do
  display=""
  xvfb_pid=""
  for n in 91 92 93 94 95 96 97 98 99; do
    if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then continue; fi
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
    echo "host-window: the X window tests are skipped: no X server could be started"
    exit $status
  fi
  echo "host-window: $prog on $display"
  DISPLAY="$display" "$prog" || status=1
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
done
exit $status
