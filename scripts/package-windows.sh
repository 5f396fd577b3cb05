#!/usr/bin/env bash
# scripts/package-windows.sh BUILD_DIR ZIP: the Windows release of a mingw-w64 build tree:
# rootfind.exe (its debugging sections stripped) with the user's README.txt (made at configure
# from packaging/windows/README.txt, with CR LF line ends and the release's version and date
# from NEWS) and the licence in one zip. A file missing is an error, not a smaller zip.
#
# The zip holds its three files
# in that order, each dated SOURCE_DATE_EPOCH (the release's date unless the environment sets
# another) in UTC, with modes that no umask changes, and no extra fields (zip -X): the same
# sources give the same zip.
set -euo pipefail
build=${1:?usage: package-windows.sh BUILD_DIR ZIP}
zip=${2:?usage: package-windows.sh BUILD_DIR ZIP}
release=$build/package/release
for f in "$build/rootfind.exe" "$build/README.txt" LICENSE "$release"; do
  [ -f "$f" ] || { echo "windows-package: $f is missing" >&2; exit 1; }
done
epoch=$(sed -n 's/^source_date_epoch=//p' "$release")
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$epoch}

stage=$build/zip
rm -rf "$stage" "$zip"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/rootfind.exe" "$build/rootfind.exe"
cp "$build/README.txt" LICENSE "$stage/"
chmod 0755 "$stage/rootfind.exe"
chmod 0644 "$stage/README.txt" "$stage/LICENSE"
touch -d "@$SOURCE_DATE_EPOCH" "$stage/rootfind.exe" "$stage/README.txt" "$stage/LICENSE"
zip=$(realpath -m "$zip")
(cd "$stage" && TZ=UTC zip -q -X "$zip" rootfind.exe README.txt LICENSE)
echo "windows-package: $zip"
