#!/usr/bin/env bash
# scripts/portable.sh ARCH: the program as one static binary for any Linux distribution, in
# build-portable-ARCH, and its tarball rootfind-VERSION-linux-ARCH.tar.gz there: the stripped
# binary (the C and C++ run times and libtinfo linked in), the manual page, the user README
# and the licence, in a folder of that name.
#   x86_64  built on this host, both arithmetic backends
#   arm64   Debian's cross compiler and its arm64 libraries (scripts/deps.sh arm64)
# The build type is the Debian package's, its binary stripped as there.
# The tarball's files carry the date of the latest changelog entry (or SOURCE_DATE_EPOCH), no
# owner and a fixed order, so that the same sources give the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:?usage: portable.sh x86_64|arm64}
[ "$arch" = aarch64 ] && arch=arm64
[ "$arch" = amd64 ] && arch=x86_64
jobs=${JOBS:-$(nproc)}
gen=()
command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)

args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DROOTFIND_STATIC=ON -DROOTFIND_TESTS=OFF -DROOTFIND_WERROR=ON)
case "$arch" in
  x86_64) strip=strip ;;
  arm64) strip=aarch64-linux-gnu-strip; args+=(-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64.cmake) ;;
  *) echo "portable: unknown architecture '$arch' (x86_64 or arm64)" >&2; exit 2 ;;
esac
build=build-portable-$arch
cmake -S . -B "$build" "${gen[@]}" "${args[@]}" ${CMAKE_ARGS:-}
cmake --build "$build" -j "$jobs" --target rootfind

version=$(grep -m1 -oE 'rootfind VERSION [0-9.]+' CMakeLists.txt | cut -d' ' -f3)
name=rootfind-$version-linux-$arch
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(date -d "$(sed -n 's/^ -- .*>  //p' packaging/changelog | head -n 1)" +%s)
fi

stage=$build/stage
rm -rf "$stage" "$build/$name.tar.gz"
mkdir -p "$stage/$name"
$strip -o "$stage/$name/rootfind" "$build/rootfind"
cp docs/rootfind.1 LICENSE "$stage/$name/"
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" packaging/portable/README >"$stage/$name/README"
chmod 0755 "$stage/$name" "$stage/$name/rootfind"
chmod 0644 "$stage/$name/rootfind.1" "$stage/$name/LICENSE" "$stage/$name/README"
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
  --format=gnu -cf - "$name" | gzip -9n >"$build/$name.tar.gz"
rm -rf "$stage"
echo "portable: $build/$name.tar.gz ($(stat -c %s "$build/$name.tar.gz") bytes)"
