#!/bin/sh
# Sets up what is missing, builds the release and the sanitizer trees, runs every test.
set -e
cd "$(dirname "$0")"
. ./scripts/setup.sh
sh scripts/check-layers.sh
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build -j"$jobs"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBZ_SANITIZE=ON >/dev/null
ninja -C build-asan -j"$jobs"
(cd build && ctest -j"$jobs" --output-on-failure)
(cd build-asan && BZ_SANITIZED=1 ctest -j"$jobs" --output-on-failure)
for extra in scripts/extra-tests/*.sh; do
  [ -e "$extra" ] && sh "$extra"
done
echo "all tests passed"
