#!/usr/bin/env bash
# scripts/cross.sh ARCH: the whole suite built for another CPU, in build-ARCH, and run there.
#   arm64  64-bit ARM, software arithmetic only, under qemu's user mode
#   s390x  IBM Z, big-endian, software arithmetic only, under qemu's user mode
#   i686   32-bit x86, both arithmetic backends, on this x86-64 host itself
# The committed transcript of batch runs (tests/e2e/transcripts) is one of the tests: it must
# come out byte for byte on every one of them. scripts/deps.sh ARCH installs what the build needs.
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:?usage: cross.sh arm64|s390x|i686}
[ "$arch" = arm ] && arch=arm64
[ "$arch" = i386 ] && arch=i686
jobs=${JOBS:-$(nproc)}
gen=()
command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)

build=build-$arch
args=(-DCMAKE_BUILD_TYPE=Release -DROOTFIND_WERROR=ON)
case "$arch" in
  arm64) toolchain=aarch64; timeout=600 ;;
  s390x)
    toolchain=s390x
    timeout=600
    scripts/sysroot.sh s390x "$build/target-libs"
    args+=("-DROOTFIND_TARGET_ROOT=$PWD/$build/target-libs")
    ;;
  i686) toolchain=i686; timeout=300 ;;
  *) echo "cross: unknown architecture '$arch' (arm64, s390x or i686)" >&2; exit 2 ;;
esac

cmake -S . -B "$build" "${gen[@]}" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-$toolchain.cmake" "${args[@]}" ${CMAKE_ARGS:-}
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure --timeout "$timeout" -j "$jobs"
