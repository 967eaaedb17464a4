#!/bin/sh
# Cross-builds both Windows programs with mingw-w64 into build-win/ (warnings on, as natively),
# and the backend's check program bz-win32-check.exe that the smoke test runs under Wine.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-win -G Ninja --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-toolchain.cmake \
  -DCMAKE_BUILD_TYPE=Release -DBZ_TESTS=OFF >/dev/null
ninja -C build-win -j"$(nproc)" brimblezorbo-hd brimblezorbo bz-win32-check
