#!/bin/sh
# Sets up what is missing, builds, and runs the HD program on the disc image given.
set -e
cd "$(dirname "$0")"
. ./scripts/setup.sh
bz_install $BZ_PLAY_PACKAGES
bz_build brimblezorbo-hd brimblezorbo
exec ./build/brimblezorbo-hd "$@"
