#!/usr/bin/env bash
# scripts/release-check.sh [BUILD_DIR]: what a distribution checks before it takes a release,
# on a configured and built tree (default build/): clang-tidy over src, the manual page under
# mandoc -Tlint, `make install` leaving a stripped binary, the Debian packages under lintian
# with no error and no warning, the RPM under rpmlint with no error and with the .deb's files,
# and hardening-check on the installed binary. Every check runs;
# any failure fails the whole.
set -uo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/deps.sh check || exit 1
failed=()
check() {
  local name=$1
  shift
  printf -- '-- %s\n' "$name"
  "$@" || failed+=("$name")
}

check "clang-tidy" env JOBS="${JOBS:-$(nproc)}" scripts/tidy.sh "$build"
check "mandoc -Tlint" mandoc -Tlint docs/rootfind.1

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
stripped() {
  make --no-print-directory install BUILD="$build" PREFIX="$prefix" >/dev/null || return 1
  if readelf -S "$prefix/bin/rootfind" | grep -Eq '\.(debug_[a-z]+|symtab)\b'; then
    echo "installed binary is not stripped"
    return 1
  fi
  echo "installed binary stripped: $(stat -c %s "$prefix/bin/rootfind") bytes"
}
check "make install strips" stripped

packages() {
  scripts/package.sh "$build" >/dev/null || return 1
  local built=("$build"/rootfind_*.deb "$build"/rootfind-dbgsym_*.ddeb)
  lintian --fail-on error,warning "${built[@]}" || return 1
  echo "lintian: ${built[*]##*/} clean"
}
check "lintian" packages

# rpmlint with the project's settings (packaging/rpmlint.toml); its warnings are shown, an error
# fails. The RPM installs the files of the .deb, at the same paths.
rpm_package() {
  local rpms=("$build"/rootfind-*.rpm) debs=("$build"/rootfind_*.deb)
  [ ${#rpms[@]} -eq 1 ] && [ ${#debs[@]} -eq 1 ] || { echo "no one RPM and one .deb in $build"; return 1; }
  rpmlint -c packaging/rpmlint.toml "${rpms[0]}" || return 1
  local from_rpm from_deb
  from_rpm=$(rpm -qp --qf '[%{FILEMODES:perms} %{FILENAMES}\n]' "${rpms[0]}" | grep -v '^d' | cut -d' ' -f2 | LC_ALL=C sort)
  from_deb=$(dpkg-deb --fsys-tarfile "${debs[0]}" | tar -t | grep -v '/$' | sed 's|^\./|/|' | LC_ALL=C sort)
  if [ "$from_rpm" != "$from_deb" ]; then
    echo "the RPM's files are not the .deb's:"
    diff <(echo "$from_deb") <(echo "$from_rpm")
    return 1
  fi
  echo "rpmlint: ${rpms[0]##*/} without error; its files those of ${debs[0]##*/}: $(echo "$from_rpm" | tr '\n' ' ')"
}
check "rpmlint" rpm_package

# Fortify has nothing to protect (every fortifiable call has a size known only at run time),
# and the distribution's own start files carry no control-flow protection marks, so the linked
# binary has none although every object of ours does: both are reported, not failed.
hardening() {
  hardening-check "$prefix/bin/rootfind" || true
  hardening-check --quiet --nofortify --nocfprotection "$prefix/bin/rootfind"
}
check "hardening-check" hardening

if [ ${#failed[@]} -gt 0 ]; then
  printf 'release-check: failed: %s\n' "${failed[*]}" >&2
  exit 1
fi
echo "release-check: all clean"
