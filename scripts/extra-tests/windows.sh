#!/bin/sh
# Cross-builds the Windows programs (a failed build fails the test) and runs them under
# Wine next to the native build: the exit status and the output must match. Without a
# working Wine the run is skipped, and says so.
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
# This prefix's server ends with the test, before its folder goes.
finish() {
  "$server" -k >/dev/null 2>&1 || true
  [ -n "$BZ_KEEP_WINE_RUNS" ] || rm -rf "$work"
}
trap finish EXIT
# Wine must start and hand an exit status back before its runs mean anything.
probe=0
timeout 120 "$wine" cmd.exe /c exit 3 >/dev/null 2>&1 </dev/null || probe=$?
if [ "$probe" -ne 3 ]; then
  echo "windows: SKIPPED the Wine runs: wine cannot start here (status $probe; the cross-build passed)"
  exit 0
fi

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
