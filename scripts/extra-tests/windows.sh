#!/bin/sh
# Cross-builds the Windows programs (a failed build fails the test); checks the HLSL
# shader (it compiles, and it draws what the GLSL one draws); under Wine runs the
# backend's checks (with a window on Xvfb when there is one) and the programs next to the
# native build: the exit status, the output and the saved files must match. What cannot
# run here is skipped, and says so.
set -e
cd "$(dirname "$0")/../.."
root=$(pwd)
work=$(mktemp -d)
xvfb_pid=""
server=""
# This prefix's Wine server and the X server end with the test, before the folder goes.
finish() {
  [ -z "$server" ] || "$server" -k >/dev/null 2>&1 || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$BZ_KEEP_WINE_RUNS" ] || rm -rf "$work"
}
trap finish EXIT

if ! sh scripts/build-windows.sh >"$work/build.log" 2>&1; then
  cat "$work/build.log"
  echo "windows: the cross-build FAILED"
  exit 1
fi
# Only what was rebuilt shows here; every warning is one to mend.
if grep -q "warning:" "$work/build.log"; then
  grep -B2 -A6 "warning:" "$work/build.log" | head -60
  echo "windows: note: the cross-build has warnings (above)"
fi

# A virtual X display for the shader comparison and every Wine process (a Wine prefix
# sets up its desktop with the first one).
display=""
if command -v Xvfb >/dev/null 2>&1; then
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] && display=":$(cat "$work/display")"
fi
[ -z "$display" ] || export DISPLAY="$display"

# The shader source through an HLSL front end (Wine's own compiler takes only a little
# HLSL), then, translated to GLSL, drawn beside present.glsl.
hlsl=host/shaders/present.hlsl
if command -v glslangValidator >/dev/null 2>&1; then
  for stage in "vert vsmain" "frag psmain"; do
    set -- $stage
    if ! glslangValidator -D -V -S "$1" -e "$2" --target-env vulkan1.0 -o "$work/$1.spv" "$hlsl" >"$work/hlsl.log" 2>&1; then
      cat "$work/hlsl.log"
      echo "windows: $hlsl FAILED to compile ($2)"
      exit 1
    fi
  done
  if ! command -v spirv-cross >/dev/null 2>&1; then
    echo "windows: SKIPPED the HLSL-GLSL comparison: no spirv-cross"
  elif [ -z "$display" ] || ! [ -f build/build.ninja ] || ! ninja -C build bz-hlsl-match >"$work/hlsl.log" 2>&1; then
    echo "windows: SKIPPED the HLSL-GLSL comparison: no X display or no native SDL2 build"
  else
    spirv-cross --version 330 --no-es --no-420pack-extension --rename-interface-variable out 0 v_uv \
      "$work/vert.spv" --output "$work/vert.glsl"
    spirv-cross --version 330 --no-es --no-420pack-extension --rename-interface-variable in 0 v_uv \
      "$work/frag.spv" --output "$work/frag.glsl"
    if ! build/bz-hlsl-match host/shaders/present.glsl "$work/vert.glsl" "$work/frag.glsl" >"$work/hlsl.log" 2>&1; then
      cat "$work/hlsl.log"
      echo "windows: present.hlsl and present.glsl FAILED to draw alike"
      exit 1
    fi
    echo "windows: $(tail -n 1 "$work/hlsl.log")"
  fi
else
  echo "windows: SKIPPED the HLSL compile: no glslangValidator (glslang-tools)"
fi

wine=""
for w in wine64 /usr/lib/wine/wine64 wine; do
  if command -v "$w" >/dev/null 2>&1; then wine=$(command -v "$w"); break; fi
done
if [ -z "$wine" ]; then
  echo "windows: SKIPPED the Wine runs: no wine64 found (the cross-build passed)"
  exit 0
fi
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
server=$(command -v wineserver || echo /usr/lib/wine/wineserver)
# Wine must start and hand an exit status back before its runs mean anything.
probe=0
timeout 120 "$wine" cmd.exe /c exit 3 >/dev/null 2>&1 </dev/null || probe=$?
if [ "$probe" -ne 3 ]; then
  echo "windows: SKIPPED the Wine runs: wine cannot start here (status $probe; the cross-build passed)"
  exit 0
fi

# The backend's own checks; the window ones with a display.
if [ -n "$display" ]; then
  check_rc=0
  # ALSA's null device gives Wine a waveOut device to play into.
  printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$work/asound.conf"
  ALSA_CONFIG_PATH="$work/asound.conf" timeout 120 "$wine" build-win/bz-win32-check.exe --window \
    >"$work/check.out" 2>&1 </dev/null || check_rc=$?
else
  echo "windows: SKIPPED the window checks: no Xvfb"
  check_rc=0
  timeout 120 "$wine" build-win/bz-win32-check.exe >"$work/check.out" 2>&1 </dev/null || check_rc=$?
fi
if [ "$check_rc" -ne 0 ]; then
  cat "$work/check.out"
  echo "windows: the backend checks FAILED under Wine (status $check_rc)"
  exit 1
fi
grep -a "^note" "$work/check.out" | sed 's/^/windows: /' | sort -u || true
echo "windows: backend checks $(tail -n 1 "$work/check.out")"

# The synthetic disc of the whole-run test (built by the native test run), and that test's
# options: its guest program checks the kernel and the devices and exits with 100.
disc="$root/build/tests/e2e/run_hd/disc"
disc_args="--interp --no-update-check --frames 200 --dump 8 --wav sound.wav --script 0:R:100000,0:1:100000 disc/game.cue"

# Runs one program (native or wine) with arguments in a folder of its own, with the
# synthetic disc beside it when there is one. Its output and recomp.log are kept with CR
# removed and the program folder written as <dir>; the status in $work/<name>.rc.
run() {
  kind=$1; name=$2; prog=$3; shift 3
  dir="$work/$name"
  mkdir -p "$dir"
  [ ! -d "$disc" ] || cp -r "$disc" "$dir/disc"
  rc=0
  if [ "$kind" = native ]; then
    cp "$root/build/$prog" "$dir/"
    (cd "$dir" && timeout 60 "./$prog" "$@") >"$work/$name.raw" 2>&1 </dev/null || rc=$?
    pattern=$dir
  else
    cp "$root/build-win/$prog.exe" "$dir/"
    (cd "$dir" && timeout 120 "$wine" "./$prog.exe" "$@") >"$work/$name.raw" 2>&1 </dev/null || rc=$?
    pattern=$(echo "Z:$dir" | tr / '\\' | sed 's/\\/\\\\/g')
  fi
  echo "$rc" >"$work/$name.rc"
  for f in "$work/$name.raw" "$dir/saves/recomp.log"; do
    [ -f "$f" ] && sed -i -e 's/\r$//' -e "s#$pattern#<dir>#g" "$f"
  done
  mv "$work/$name.raw" "$work/$name.out"
}
# The Windows run must end like the native one: status, output, every file in the saves
# folder (frame dumps, NVRAM files, the log) and the sound capture.
compare() {
  a=$1; b=$2
  if [ "$(cat "$work/$a.rc")" != "$(cat "$work/$b.rc")" ] || ! cmp -s "$work/$a.out" "$work/$b.out" ||
     ! diff -r "$work/$a/saves" "$work/$b/saves" >"$work/saves.diff" 2>&1 ||
     { [ -f "$work/$a/sound.wav" ] && ! cmp -s "$work/$a/sound.wav" "$work/$b/sound.wav"; }; then
    echo "windows: $b differs from $a: status $(cat "$work/$b.rc"), native $(cat "$work/$a.rc")"
    diff "$work/$a.out" "$work/$b.out" || true
    head -50 "$work/saves.diff"
    exit 1
  fi
}

for prog in brimblezorbo-hd brimblezorbo; do
  # A disc image that does not exist: the fatal report, status 1, no message box.
  run native "n-$prog" "$prog" --headless --no-update-check missing.cue
  run wine "w-$prog" "$prog" --headless --no-update-check missing.cue
  compare "n-$prog" "w-$prog"
  if [ -d "$disc" ]; then
    run native "nd-$prog" "$prog" --headless $disc_args
    run wine "wd-$prog" "$prog" --headless $disc_args
    compare "nd-$prog" "wd-$prog"
    if [ -n "$display" ]; then
      # With its window: the same end and the same fields, presented through Direct3D 11
      # or, when Wine cannot compile the shader, GDI (the log naming the adapter found).
      run wine "wv-$prog" "$prog" --turbo $disc_args
      same=1
      for f in "$work/nd-$prog/saves"/frame_*.bmp "$work/nd-$prog/sound.wav"; do
        cmp -s "$f" "$work/wv-$prog/${f#"$work/nd-$prog/"}" || same=0
      done
      if [ "$(cat "$work/wv-$prog.rc")" != "$(cat "$work/nd-$prog.rc")" ] || [ "$same" = 0 ] ||
         ! grep -q -e "^renderer: Direct3D 11" -e "^DXGI adapter: .*; presenting with GDI$" "$work/wv-$prog/saves/recomp.log"; then
        grep -v ALSA "$work/wv-$prog.out" | head -40
        echo "windows: $prog with its window differs from the native run (status $(cat "$work/wv-$prog.rc"))"
        exit 1
      fi
    fi
    [ "$(cat "$work/nd-$prog.rc")" = 100 ] || echo "windows: note: the synthetic disc run ended with $(cat "$work/nd-$prog.rc")"
  fi
done
# A log-off as the system brings it to the window, sent from another process: the run ends
# within the message, as Esc ends it. On the whole-game disc (the native whole-game tests
# make it), on which the game goes on until it is ended.
game_disc="$root/build/whole_game/signal_SIGINT/disc"
if [ -z "$display" ] || ! [ -d "$game_disc" ]; then
  echo "windows: SKIPPED the log-off check: no Xvfb or no $game_disc (the native tests make it)"
else
  for prog in brimblezorbo-hd brimblezorbo; do
    dir="$work/end-$prog"
    mkdir -p "$dir"
    cp -r "$game_disc" "$dir/disc"
    cp "build-win/$prog.exe" build-win/bz-win32-check.exe "$dir/"
    rc=0
    (cd "$dir" && timeout 180 "$wine" ./bz-win32-check.exe --end-session "$prog.exe" --turbo --no-update-check \
      --interpolate 0 --frames 100000000 --wav sound.wav disc/game.cue) >"$work/end-$prog.out" 2>&1 </dev/null || rc=$?
    if [ "$rc" -ne 0 ]; then
      grep -a -e "^FAILED" -e "checks failed" "$work/end-$prog.out"
      echo "windows: $prog FAILED the log-off check under Wine (status $rc)"
      exit 1
    fi
  done
  echo "windows: log-off check $(tail -n 1 "$work/end-brimblezorbo.out")"
fi
# Started without standard handles, as a service may start it: no file of the run gets what
# goes to standard error.
if ! [ -d "$game_disc" ]; then
  echo "windows: SKIPPED the check without standard handles: no $game_disc (the native tests make it)"
else
  dir="$work/no-handles"
  mkdir -p "$dir"
  cp -r "$game_disc" "$dir/disc"
  cp build-win/brimblezorbo-hd.exe build-win/bz-win32-check.exe "$dir/"
  rc=0
  (cd "$dir" && timeout 180 "$wine" ./bz-win32-check.exe --no-standard-handles brimblezorbo-hd.exe --headless \
    --no-update-check --interpolate 0 --frames 120 --wav sound.wav disc/game.cue) >"$work/no-handles.out" 2>&1 </dev/null || rc=$?
  if [ "$rc" -ne 0 ]; then
    grep -a -e "^FAILED" -e "checks failed" "$work/no-handles.out"
    echo "windows: a run without standard handles FAILED under Wine (status $rc)"
    exit 1
  fi
  echo "windows: check without standard handles $(tail -n 1 "$work/no-handles.out")"
fi
# Started from another folder, the program keeps its saves folder beside itself.
mkdir -p "$work/away/prog" "$work/away/here"
cp build-win/brimblezorbo-hd.exe "$work/away/prog/"
(cd "$work/away/here" && timeout 120 "$wine" ../prog/brimblezorbo-hd.exe --headless --no-update-check missing.cue) \
  >/dev/null 2>&1 </dev/null || true
if ! [ -f "$work/away/prog/saves/recomp.log" ] || [ -e "$work/away/here/saves" ]; then
  echo "windows: the saves folder is not beside the program when started from elsewhere"
  exit 1
fi
[ -d "$disc" ] || echo "windows: SKIPPED the synthetic disc runs: no $disc (the native tests make it)"
echo "windows: cross-build and Wine runs passed"
