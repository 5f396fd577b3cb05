#!/usr/bin/env bash
# scripts/package.sh BUILD_DIR: the Debian packages of a built tree, rootfind_*.deb and (for a
# build type with debug information) rootfind-dbgsym_*.ddeb with the debug symbols.
#
# CPack writes the debug package's md5sums with the absolute paths of its staging folder, and
# gives it no documentation folder. Both are mended here as Debian's own debug packages have
# them: md5sums of the package's paths, usr/share/doc/rootfind-dbgsym a link to the documentation
# of the package it depends on, and the debug files not executable.
set -euo pipefail
build=${1:?usage: package.sh BUILD_DIR}
rm -f "$build"/*.deb "$build"/*.ddeb
(cd "$build" && cpack -G DEB)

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
