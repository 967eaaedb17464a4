#!/bin/sh
# Cross-builds the Windows programs (a failed build fails the test); compiles the HLSL
# shader where glslangValidator exists; under Wine runs the backend's checks (with a
# window on Xvfb when there is one) and the programs next to the native build: the exit
# status and the output must match. What cannot run here is skipped, and says so.
set -e
cd "$(dirname "$0")/../.."
root=$(pwd)
log=$(mktemp)
if ! sh scripts/build-windows.sh >"$log" 2>&1; then
  cat "$log"
  rm -f "$log"
  echo "windows: the cross-build FAILED"
  exit 1
fi

# The shader source through an HLSL front end (Wine's own compiler takes only a little HLSL).
if command -v glslangValidator >/dev/null 2>&1; then
  for stage in "vert vsmain" "frag psmain"; do
    set -- $stage
    if ! glslangValidator -D -S "$1" -e "$2" --target-env vulkan1.0 -o /dev/null host/shaders/present.hlsl >"$log" 2>&1; then
      cat "$log"
      rm -f "$log"
      echo "windows: host/shaders/present.hlsl FAILED to compile ($2)"
      exit 1
    fi
  done
else
  echo "windows: SKIPPED the HLSL compile: no glslangValidator (glslang-tools)"
fi
rm -f "$log"

wine=""
for w in wine64 /usr/lib/wine/wine64 wine; do
  if command -v "$w" >/dev/null 2>&1; then wine=$(command -v "$w"); break; fi
done
if [ -z "$wine" ]; then
  echo "windows: SKIPPED the Wine runs: no wine64 found (the cross-build passed)"
  exit 0
fi

work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
server=$(command -v wineserver || echo /usr/lib/wine/wineserver)
xvfb_pid=""
# This prefix's server (and the X server, if one was started) end with the test, before
# the folder goes.
finish() {
  "$server" -k >/dev/null 2>&1 || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$BZ_KEEP_WINE_RUNS" ] || rm -rf "$work"
}
trap finish EXIT
# A virtual X display for every Wine process of this prefix: its desktop is set up by
# the first one.
display=""
if command -v Xvfb >/dev/null 2>&1; then
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] && display=":$(cat "$work/display")"
fi
[ -z "$display" ] || export DISPLAY="$display"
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
  timeout 120 "$wine" build-win/bz-win32-check.exe --window >"$work/check.out" 2>&1 </dev/null || check_rc=$?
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

# Runs one program with arguments in its own folder; output (CR removed, the program
# folder written as <dir>) into $work/<name>.out, status into $work/<name>.rc.
run_native() {
  name=$1; prog=$2; shift 2
  mkdir -p "$work/$name"
  cp "$root/build/$prog" "$work/$name/"
  rc=0
  (cd "$work/$name" && timeout 60 "./$prog" "$@") >"$work/$name.raw" 2>&1 </dev/null || rc=$?
  echo "$rc" >"$work/$name.rc"
  sed -e 's/\r$//' -e "s#$work/$name#<dir>#g" "$work/$name.raw" >"$work/$name.out"
}
run_wine() {
  name=$1; prog=$2; shift 2
  mkdir -p "$work/$name"
  cp "$root/build-win/$prog.exe" "$work/$name/"
  rc=0
  (cd "$work/$name" && timeout 120 "$wine" "./$prog.exe" "$@") >"$work/$name.raw" 2>&1 </dev/null || rc=$?
  echo "$rc" >"$work/$name.rc"
  windir="Z:$(echo "$work/$name" | tr / '\\\\')"
  sed -e 's/\r$//' -e "s#$(echo "$windir" | sed 's/\\/\\\\/g')#<dir>#g" "$work/$name.raw" >"$work/$name.out"
}
compare() {
  a=$1; b=$2
  if [ "$(cat "$work/$a.rc")" != "$(cat "$work/$b.rc")" ] || ! cmp -s "$work/$a.out" "$work/$b.out"; then
    echo "windows: $b differs from $a: status $(cat "$work/$b.rc"), native $(cat "$work/$a.rc")"
    diff "$work/$a.out" "$work/$b.out" || true
    exit 1
  fi
}

for prog in brimblezorbo-hd brimblezorbo; do
  # A disc image that does not exist: the fatal report, status 1, no message box.
  run_native "n-$prog" "$prog" --headless --no-update-check missing.cue
  run_wine "w-$prog" "$prog" --headless --no-update-check missing.cue
  compare "n-$prog" "w-$prog"
done
echo "windows: cross-build and Wine runs passed"
