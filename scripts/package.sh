#!/usr/bin/env bash
# scripts/package.sh BUILD_DIR: the packages of a built tree: the Debian package rootfind_*.deb,
# for a build type with debug information rootfind-dbgsym_*.ddeb with the debug symbols, and
# the RPM rootfind-*.rpm with the same files as the .deb.
#
# Every file in them is dated SOURCE_DATE_EPOCH, the date of the latest release in NEWS unless
# the environment sets another, and made under umask 022, so that the same sources give the
# same packages (scripts/reproducible.sh checks it).
#
# CPack writes the debug package's md5sums with the absolute paths of its staging folder, and
# gives it no documentation folder. Both are mended here as Debian's own debug packages have
# them: md5sums of the package's paths, usr/share/doc/rootfind-dbgsym a link to the documentation
# of the package it depends on, and the debug files not executable.
set -euo pipefail
build=${1:?usage: package.sh BUILD_DIR}
umask 022
release=$build/package/release
epoch=$(sed -n 's/^source_date_epoch=//p' "$release")
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$epoch}
rm -f "$build"/*.deb "$build"/*.ddeb "$build"/*.rpm
(cd "$build" && cpack -G "DEB;RPM")

shopt -s nullglob
for ddeb in "$build"/*-dbgsym_*.ddeb; do
  work=$(mktemp -d)
  dpkg-deb -R "$ddeb" "$work/root"
  name=$(dpkg-deb -f "$ddeb" Package)
  mkdir -p "$work/root/usr/share/doc"
  ln -s "${name%-dbgsym}" "$work/root/usr/share/doc/$name"
  find "$work/root/usr/lib/debug" -type f -exec chmod 0644 {} +
  (cd "$work/root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$work/root/DEBIAN/md5sums"
  dpkg-deb --root-owner-group -Zxz --build "$work/root" "$ddeb" >/dev/null
  rm -rf "$work"
  echo "package: $ddeb mended"
done
