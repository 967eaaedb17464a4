#!/bin/sh
# Sets up what is missing, builds, and runs the HD program on the disc image given.
set -e
cd "$(dirname "$0")"
. ./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build -j"$(nproc)" brimblezorbo-hd brimblezorbo
exec ./build/brimblezorbo-hd "$@"
