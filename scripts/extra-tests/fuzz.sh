#!/bin/sh
# The fuzz targets (fuzz/, built with clang in build-fuzz/) on their seeds for a fixed number
# of inputs each: any crash, hang (an input taking over 10 s), leak or sanitizer report fails.
# Longer runs by hand, for example:
#   build-fuzz/fuzz/fuzz_snapshot -max_total_time=600 -max_len=1400000 CORPUS fuzz/seeds/snapshot
set -e
cd "$(dirname "$0")/../.."
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DBZ_SANITIZE=ON \
  -DBZ_FUZZ=ON -DBZ_TESTS=OFF >/dev/null
ninja -C build-fuzz -j"$(nproc)" fuzz_disc fuzz_cue fuzz_snapshot fuzz_config fuzz_script >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# target, inputs, largest input
for row in "disc 10000 131072" "cue 10000 4096" "config 1000 4096" "script 20000 4096" "snapshot 500 1400000"; do
  set -- $row
  mkdir "$work/$1"
  # Saves of the machine made afresh follow the snapshot format as it is today.
  [ "$1" = snapshot ] && BZ_FUZZ_WRITE_SEED="$work/$1" build-fuzz/fuzz/fuzz_snapshot >/dev/null 2>&1
  if ! build-fuzz/fuzz/fuzz_$1 -seed=1 -runs="$2" -max_len="$3" -timeout=10 -rss_limit_mb=4096 \
      "$work/$1" "fuzz/seeds/$1" >"$work/$1.log" 2>&1; then
    grep -v '^\(disc\|\[console\]\)' "$work/$1.log" | tail -40
    echo "fuzz: fuzz_$1 failed"
    exit 1
  fi
  echo "fuzz: fuzz_$1 ran $2 inputs"
done
echo "fuzz: every target passed"
