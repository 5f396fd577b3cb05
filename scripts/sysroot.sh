#!/usr/bin/env bash
# scripts/sysroot.sh ARCH DIR: unpacks the target's builds of the libraries that the tests link
# (and the libraries they load) from Debian's packages into DIR, without installing them.
#
# For a target whose libraries cannot be installed beside the host's: Debian installs a
# library of two architectures only at one version, and when the archive holds a newer host
# build (a security update) than target build, apt finds no solution. The packages are only
# downloaded, so their versions need not match the host's. apt needs the architecture in its
# lists (scripts/deps.sh adds it). Does nothing when DIR already holds the same packages.
set -euo pipefail
arch=$1
dir=$2
packages=(libgtest-dev libgmock-dev libgmp-dev libgmp10 libgmpxx4ldbl libmpfr-dev libmpfr6
  libncurses-dev libncurses6 libncursesw6 libtinfo6 libvterm-dev libvterm0)

wanted="$arch ${packages[*]}"
[ -f "$dir/.packages" ] && [ "$(cat "$dir/.packages")" = "$wanted" ] && exit 0

echo "sysroot: unpacking the $arch builds of ${packages[*]} into $dir"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"  # apt downloads as its own user
(cd "$scratch" && apt-get download -qq "${packages[@]/%/:$arch}")
rm -rf "$dir"
mkdir -p "$dir"
for deb in "$scratch"/*.deb; do dpkg-deb -x "$deb" "$dir"; done
echo "$wanted" >"$dir/.packages"
