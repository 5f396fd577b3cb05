#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need and this machine lacks.
# Says what it installs; does nothing when everything is there.
#
#   deps.sh                       the native build and the whole suite
#   deps.sh arm64|s390x|i686      that, plus a cross build for the architecture (also arm, i386)
#   deps.sh windows               that, plus the Windows cross build and Wine
#   deps.sh package               that, plus rpm for the RPM beside the Debian packages
#   deps.sh check                 that, plus the release checks: clang-tidy, lintian, rpmlint,
#                                 mandoc and hardening-check
#   deps.sh reproducible          the packages, plus reprotest and what its variations need,
#                                 and diffoscope
#   deps.sh web                   that, plus the browser build and headless Chromium
#   deps.sh web-test              that, plus the npm packages of the page's tests
#                                 (tests/web/package-lock.json) in tests/web/node_modules; a build
#                                 alone (make web, the reproducible builds) needs none of them
#   deps.sh portable              that, plus what the portable binary's test reads it with
#
# A cross build needs the target's builds of the libraries the tests link. They come through
# Debian's multiarch: the architecture is added to dpkg, and apt then keeps the host's and the
# target's copies of a library at one version, so installing them may upgrade host packages
# (libc6, libstdc++6, libssl3 and others) to the archive's current versions.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev   # unit tests and benchmarks
  libgmp-dev libmpfr-dev                       # exact references in the arithmetic tests
  libncurses-dev                               # terminfo look-ups (libtinfo); ncurses as a measured peer
  ncurses-base                                 # the terminfo entries the tests run under (dumb, vt52, xterm)
  libvterm-dev tmux                            # the terminal tests: an emulator library and a real terminal
  clang libclang-rt-14-dev                     # libFuzzer and the sanitizer runtimes
  ncurses-term                                 # every terminal's entry, to check the built-in descriptions by
)

# The libraries the tests link, in the target's build for a cross build.
target_libraries=(libgtest-dev libgmock-dev libgmp-dev libmpfr-dev libncurses-dev libvterm-dev)
foreign=""
unpacked=0
case "${1:-}" in
  "") ;;
  arm | arm64) foreign=arm64; packages+=(g++-aarch64-linux-gnu qemu-user) ;;
  # The s390x libraries come unpacked by scripts/sysroot.sh: the archive's security updates
  # have no s390x builds, so their host builds cannot sit beside the target's.
  s390x) foreign=s390x; unpacked=1; packages+=(g++-s390x-linux-gnu qemu-user) ;;
  # 32-bit x86 runs on the 64-bit host itself: no emulator.
  i386 | i686) foreign=i386; packages+=(g++-i686-linux-gnu) ;;
  package) packages+=(rpm) ;;
  check) packages+=(rpm clang-tidy lintian rpmlint mandoc devscripts) ;;
  # reprotest's variations: faketime (time), disorderfs (file order), every locale, sudo (user
  # and host name).
  reproducible) packages+=(rpm reprotest faketime disorderfs locales-all sudo diffoscope-minimal) ;;
  # The portable binary's test: file, and hardening-check from devscripts.
  portable) packages+=(file devscripts) ;;
  # The 64-bit Windows build and its test run: mingw-w64 with POSIX threads, the GoogleTest
  # sources to build with it, Wine (the 64-bit loader and the `wine` command), zip for the release;
  # Python, which draws the icon from the PC font of console-setup-linux, checks the program's
  # resources and writes and checks the release's manifests (YAML read by python3-yaml).
  windows) packages+=(g++-mingw-w64-x86-64-posix googletest wine wine64 zip python3 python3-yaml console-setup-linux) ;;
  # The browser build and its tests: emscripten (GoogleTest from the googletest sources), the
  # PC font from console-setup-linux, Chromium driven by Selenium, Node and npm where none is;
  # for the tests, then their npm packages (axe-core), at the versions of their lock file.
  web | web-test)
    packages+=(emscripten googletest console-setup-linux chromium chromium-driver python3-selenium)
    command -v node >/dev/null 2>&1 || packages+=(nodejs)
    command -v npm >/dev/null 2>&1 || packages+=(npm)
    if [ "$1" = web-test ]; then npm_folder=tests/web; fi ;;
  *) echo "deps: unknown target '$1' (arm64, s390x, i686, windows, web, web-test, package, check, reproducible or portable)" >&2; exit 2 ;;
esac
if [ -n "$foreign" ] && [ "$unpacked" = 0 ]; then
  for p in "${target_libraries[@]}"; do packages+=("$p:$foreign"); done
fi
# apt lists the packages of an architecture only once dpkg knows it.
needs_architecture=0
if [ -n "$foreign" ] && ! dpkg --print-foreign-architectures | grep -qx "$foreign"; then needs_architecture=1; fi

# The npm packages of a lock file, installed beside it once (node_modules, which git ignores);
# nothing is fetched at test time.
npm_folder="${npm_folder:-}"
npm_packages() {
  [ -n "$npm_folder" ] || return 0
  local folder
  folder="$(dirname "$0")/../$npm_folder"
  # npm ls fails while what is installed differs from what package.json asks.
  if ! (cd "$folder" && npm ls --all >/dev/null 2>&1); then
    echo "deps: installing the npm packages of $npm_folder"
    (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ] && [ "$needs_architecture" = 0 ]; then npm_packages; exit 0; fi

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if [ "$needs_architecture" = 1 ]; then
  echo "deps: adding the $foreign architecture; host packages may be upgraded to match"
  $sudo dpkg --add-architecture "$foreign"
fi
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi
npm_packages
