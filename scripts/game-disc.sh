#!/bin/sh
# Writes the synthetic game disc that the whole-game tests play into the folder given, as
# game.bin and game.cue, after setting up and building what it needs as run.sh does. Then:
#   sh run.sh FOLDER/game.cue
set -e
[ $# -eq 1 ] || { echo "usage: sh scripts/game-disc.sh FOLDER" >&2; exit 2; }
case "$1" in
  /*) folder=$1 ;;
  *) folder=$(pwd)/$1 ;;
esac
cd "$(dirname "$0")/.."
. ./scripts/setup.sh
bz_install $BZ_PLAY_PACKAGES
bz_build game-disc
exec ./build/tools/game-disc/game-disc "$folder"
