# Installs the Debian packages the build and the tests need, when any is missing.
BZ_PACKAGES="cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev binutils-m68k-linux-gnu libsdl2-dev xvfb xauth \
libgl1-mesa-dri libcurl4-openssl-dev g++-mingw-w64-x86-64 wine64 glslang-tools spirv-cross"
bz_missing=""
for p in $BZ_PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || bz_missing="$bz_missing $p"
done
if [ -n "$bz_missing" ]; then
  echo "installing:$bz_missing"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $bz_missing >/dev/null
fi
