#!/usr/bin/env bash
# scripts/reproducible.sh [WHAT...]: builds each release twice with Debian's reprotest, the
# second build under every variation it can make here, and compares what they give, file by
# file; diffoscope shows every difference. WHAT is any of
#
#   packages   the .deb, the .ddeb and the .rpm of `make package`
#   windows    the Windows zip of `make windows-package`
#   web        the files of the page, build-web/page/ of `make web`, and the page in one file
#   all        the three (the default)
#
# The second build runs at another time (faketime), in another time zone, locale, umask,
# build path, home folder, PATH, environment, number of CPUs, kernel personality and, as
# root, as another user (nobody) under another host and domain name. It also reads its
# folders in another order (disorderfs) where this machine lets a FUSE file system be mounted.
# The sources built are the files of the git index and the untracked files not ignored, copied
# out of the work tree. Each build leaves out the tests (ROOTFIND_TESTS=OFF): they are not in
# any release.
#
# Results in build-reproducible/: WHAT.log, reprotest's log, and in WHAT/ the files of both
# builds (control/, experiment-1/) and, when they differ, diffoscope's report of every
# difference (experiment-1.diffoscope.out). Prints the number of files that differ for each; any
# difference fails.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- all
if [ "$1" = all ]; then set -- packages windows web; fi

out=$PWD/build-reproducible
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sources, as a clean tree of their own: no build folder of this work tree goes along.
mkdir "$work/src"
git ls-files -z --cached --others --exclude-standard |
  (while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done) |
  tar --null -T - -cf - | tar -xf - -C "$work/src"

variations=+all
if [ "$(id -u)" -eq 0 ]; then
  # disorderfs runs as the build's user (nobody), which needs /dev/fuse open to every user, as
  # Debian's own udev rule has it (0666); a container may make it root's alone. It is opened up
  # for the run and put back after.
  if [ -c /dev/fuse ]; then
    fuse_mode=$(stat -c %a /dev/fuse)
    if [ "$fuse_mode" != 666 ]; then
      chmod 0666 /dev/fuse
      trap 'chmod "$fuse_mode" /dev/fuse; rm -rf "$work"' EXIT
    fi
  fi
  # reprotest (0.7.23) calls `sudo -h localhost`, which sudo 1.9 refuses outside -l: the
  # wrapper drops that host, and passes everything else on.
  mkdir "$work/bin"
  cat >"$work/bin/sudo" <<'EOF'
#!/bin/sh
if [ "$1" = -h ] && [ "$2" = localhost ]; then shift 2; fi
exec /usr/bin/sudo "$@"
EOF
  chmod +x "$work/bin/sudo"
  export PATH="$work/bin:$PATH"
  variations+=,user_group.available+=nobody:nogroup,domain_host.use_sudo=1
else
  echo "reproducible: not root, so the same user and host name in both builds"
  variations+=,-user_group,-domain_host
fi
# disorderfs needs FUSE, which a container may not have at all.
if ! (: <>/dev/fuse) 2>/dev/null; then
  echo "reproducible: no FUSE here, so no variation of file order (disorderfs)"
  variations+=,-fileordering
fi
# The first build on half the processors, the second on another number of them.
cpus=$(nproc)

failed=0
for what in "$@"; do
  case $what in
    packages)
      command="make package CMAKE_ARGS=-DROOTFIND_TESTS=OFF"
      artifacts="build/rootfind_*.deb build/rootfind-dbgsym_*.ddeb build/rootfind-*.rpm" ;;
    windows)
      scripts/deps.sh windows
      command="make windows-package CMAKE_ARGS=-DROOTFIND_TESTS=OFF"
      artifacts="build-windows/rootfind-*-windows-x86_64.zip" ;;
    web)
      scripts/deps.sh web
      command="make web CMAKE_ARGS=-DROOTFIND_TESTS=OFF"
      artifacts="build-web/page/* build-web/rootfind.html" ;;
    *) echo "reproducible: unknown '$what' (packages, windows, web or all)" >&2; exit 2 ;;
  esac
  store=$out/$what
  log=$out/$what.log
  rm -rf "$store" "$log"
  printf '\n== reproducible: %s: %s, twice\n' "$what" "$command"
  status=0
  reprotest --verbosity 0 --min-cpus $(((cpus + 1) / 2)) --vary="$variations" --store-dir "$store" \
    -c "$command" "$work/src" "$artifacts" >"$log" 2>&1 || status=$?
  if [ ! -d "$store/control" ] || [ ! -d "$store/experiment-1" ]; then
    grep -v '^    ' "$log" | tail -n 30
    echo "reproducible: $what: a build failed (reprotest status $status; its log: $log)" >&2
    failed=1
    continue
  fi
  # Every file of either build beside its counterpart in the other.
  total=0
  differ=0
  while IFS= read -r -d '' f; do
    total=$((total + 1))
    if ! cmp -s "$store/control/$f" "$store/experiment-1/$f"; then
      differ=$((differ + 1))
      echo "  differs: $f"
    fi
  done < <(cd "$store" && find control experiment-1 -type f -printf '%P\0' | sort -zu)
  echo "reproducible: $what: $differ of $total files differ"
  [ "$total" -gt 0 ] || echo "reproducible: $what: the builds gave none of $artifacts" >&2
  if [ "$differ" -ne 0 ] || [ "$status" -ne 0 ] || [ "$total" -eq 0 ]; then
    [ -s "$store/experiment-1.diffoscope.out" ] &&
      echo "reproducible: $what: diffoscope's report: $store/experiment-1.diffoscope.out"
    failed=1
  fi
done
exit $failed
