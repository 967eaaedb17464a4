#!/bin/sh
# Sets up what is missing, builds the release and the sanitizer trees, runs every test.
set -e
cd "$(dirname "$0")"
. ./scripts/setup.sh
bz_install $BZ_PLAY_PACKAGES $BZ_TEST_PACKAGES
sh scripts/check-layers.sh
jobs=$(nproc)
bz_build
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBZ_SANITIZE=ON >/dev/null
ninja -C build-asan -j"$jobs"
(cd build && ctest -j"$jobs" --output-on-failure --no-tests=error)
(cd build-asan && BZ_SANITIZED=1 ctest -j"$jobs" --output-on-failure --no-tests=error)
for extra in scripts/extra-tests/*.sh; do
  [ -e "$extra" ] && sh "$extra"
done
echo "all tests passed"
