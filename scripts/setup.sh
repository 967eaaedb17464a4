# The Debian packages that building and playing need and those the tests need besides, with
# bz_install, which installs (through apt-get) those of the packages given that are missing,
# and bz_build, which builds in the release tree.
# Building and playing (run.sh): the compiler, CMake, Ninja, SDL2, libcurl for the update
# check, and Mesa's OpenGL drivers.
BZ_PLAY_PACKAGES="cmake ninja-build g++ libsdl2-dev libcurl4-openssl-dev libgl1-mesa-dri"
# The tests (test.sh): GoogleTest, the 68000 binutils that assemble the tests' guest code,
# OpenSSL for the update check's local HTTPS server, clang and its runtime for the fuzz
# targets, Xvfb for the window tests, mingw-w64 and Wine for the Windows programs, and the
# shader tools that check the HLSL shader.
BZ_TEST_PACKAGES="libgtest-dev binutils-m68k-linux-gnu libssl-dev clang libclang-rt-14-dev xvfb xauth \
g++-mingw-w64-x86-64 wine64 glslang-tools spirv-cross"

bz_install() {
  bz_missing=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || bz_missing="$bz_missing $p"
  done
  if [ -n "$bz_missing" ]; then
    echo "installing:$bz_missing"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $bz_missing >/dev/null
  fi
}

# The release tree (build/), configured, and the targets given built (all without any).
bz_build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  ninja -C build -j"$(nproc)" "$@"
}
