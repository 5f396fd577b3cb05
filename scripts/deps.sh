#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need and this machine lacks.
# Says what it installs; does nothing when everything is there.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev   # unit tests and benchmarks
  libgmp-dev libmpfr-dev                       # exact references in the arithmetic tests
  libncurses-dev                               # terminfo look-ups (libtinfo); ncurses as a measured peer
  libvterm-dev tmux                            # the terminal tests: an emulator library and a real terminal
  clang libclang-rt-14-dev                     # libFuzzer and the sanitizer runtimes
)

# `deps.sh arm` adds what the 64-bit ARM cross build and its emulated test run need: the cross
# compiler, qemu's user mode, and the arm64 builds of the libraries the tests link.
arm_libraries=(libgtest-dev libgmock-dev libgmp-dev libmpfr-dev libncurses-dev libvterm-dev)
if [ "${1:-}" = arm ]; then
  packages+=(g++-aarch64-linux-gnu qemu-user)
  for p in "${arm_libraries[@]}"; do packages+=("$p:arm64"); done
fi

# `deps.sh windows` adds the 64-bit Windows cross build and its test run: mingw-w64 with POSIX
# threads, the GoogleTest sources to build with it, Wine (the 64-bit loader and the `wine`
# command) and zip for the release.
if [ "${1:-}" = windows ]; then
  packages+=(g++-mingw-w64-x86-64-posix googletest wine wine64 zip)
fi

# `deps.sh web` adds the browser build and its tests: emscripten (its sources of GoogleTest come
# from googletest), the PC font from console-setup-linux, and Chromium driven by Selenium.
if [ "${1:-}" = web ]; then
  packages+=(emscripten googletest console-setup-linux chromium chromium-driver python3-selenium)
  command -v node >/dev/null 2>&1 || packages+=(nodejs)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "deps: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if [[ " ${missing[*]}" == *":arm64"* ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $sudo dpkg --add-architecture arm64
fi
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
