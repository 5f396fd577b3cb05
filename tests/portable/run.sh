#!/usr/bin/env bash
# tests/portable/run.sh ARCH PORTABLE_BUILD NATIVE_BUILD: the tests of the portable tarball that
# scripts/portable.sh made in PORTABLE_BUILD (`make portable-test` runs them):
#   - it holds the binary, the manual page, the README and the licence;
#   - the binary is static: no interpreter and no shared library (file, readelf), hardened as
#     the packaged one is (hardening-check), position-independent where the build had static PIE;
#   - in an empty root (a folder holding the binary alone: no library, no terminfo) it gives
#     the committed batch transcript byte for byte, on both arithmetic backends (x86_64);
#   - in tmux from that root, the whole-program terminal suites of NATIVE_BUILD pass, and a
#     pass in each common terminal type (its description built in) writes the same bytes as the
#     native build's program reading the machine's terminfo;
#   - with a database in the root, the entry is read from each of the usual places.
# The arm64 binary runs under qemu's user mode, the terminfo folders covered by empty ones;
# the terminfo places are tested on x86_64 (the same libtinfo build on both).
# The empty root needs root (chroot, mount namespaces): elsewhere those tests are skipped.
set -uo pipefail
usage="usage: run.sh x86_64|arm64 PORTABLE_BUILD NATIVE_BUILD"
arch=${1:?$usage}
portable=$(realpath "${2:?$usage}")
native=$(realpath "${3:?$usage}")
cd "$(dirname "$0")/../.."
version=$(grep -m1 -oE 'rootfind VERSION [0-9.]+' CMakeLists.txt | cut -d' ' -f3)
name=rootfind-$version-linux-$arch
tarball=$portable/$name.tar.gz

work=$(mktemp -d)
servers=()
cleanup() {
  for s in "${servers[@]}"; do tmux -L "$s" kill-server >/dev/null 2>&1; done
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=()
skipped=()
check() {
  local title=$1
  shift
  printf -- '-- %s\n' "$title"
  if "$@"; then passed=$((passed + 1)); else failed+=("$title"); fi
}
fail() { echo "   $*"; return 1; }

# --- The tarball and the binary -------------------------------------------------------------

contents() {
  [ -f "$tarball" ] || fail "no $tarball" || return
  local listed expected
  listed=$(tar -tzf "$tarball" | LC_ALL=C sort | tr '\n' ' ')
  expected="$name/ $name/LICENSE $name/README $name/rootfind $name/rootfind.1 "
  [ "$listed" = "$expected" ] || fail "the tarball holds: $listed" || return
  tar -C "$work" -xzf "$tarball"
  grep -q "rootfind $version for Linux ($arch)" "$work/$name/README" || fail "README without version and architecture"
}
check "the tarball holds the binary, the manual page, the README and the licence" contents
binary=$work/$name/rootfind
[ -x "$binary" ] || { echo "portable-test: no binary to test"; exit 1; }

machine=x86-64
[ "$arch" = arm64 ] && machine=aarch64
static() {
  local description headers dynamic
  description=$(file -b "$binary")
  headers=$(readelf -lW "$binary")
  dynamic=$(readelf -dW "$binary")
  echo "   file: $description"
  [[ $description == *"$machine"* ]] || fail "not a $machine binary" || return
  [[ $description == *"static-pie linked"* || $description == *"statically linked"* ]] || fail "not static" || return
  ! grep -q 'INTERP' <<<"$headers" || fail "it names an interpreter" || return
  ! grep -q '(NEEDED)' <<<"$dynamic" || fail "it needs shared libraries: $(grep '(NEEDED)' <<<"$dynamic")" || return
  # A static PIE keeps a dynamic section for its own relocation at start: no library in it.
  if grep -q '^rootfind_have_static_pie:INTERNAL=1' "$portable/CMakeCache.txt"; then
    readelf -hW "$binary" | grep -q 'Type:.*DYN' || fail "the toolchain has static PIE, the binary is not position-independent"
  fi
}
check "static: no interpreter and no shared library" static

objdump=objdump
if [ "$arch" = arm64 ]; then
  # hardening-check disassembles with the objdump first on PATH.
  objdump=aarch64-linux-gnu-objdump
  mkdir -p "$work/bin"
  ln -s "$(command -v "$objdump")" "$work/bin/objdump"
  export PATH=$work/bin:$PATH
fi
hardening() {
  # As on the packaged binary (scripts/release-check.sh), and more: a static binary imports no
  # function, so hardening-check cannot see the stack protector's calls; they are counted in
  # the unstripped binary's own functions instead.
  hardening-check "$binary" || true
  hardening-check --quiet --nofortify --nocfprotection --nostackprotector "$binary" || return
  local calls
  calls=$("$objdump" -dC --no-show-raw-insn "$portable/rootfind" | awk '
    /^[0-9a-f]+ <.*>:$/ { ours = index($0, "rootfind::") > 0 }
    ours && /<__stack_chk_fail>/ { n++ }
    END { print n + 0 }')
  echo "   stack protector: $calls checks in the program's own functions"
  [ "$calls" -gt 0 ] || fail "no stack protector in the program's own functions"
}
check "hardening-check, and the stack protector in the program's code" hardening

# --- In an empty root -----------------------------------------------------------------------

if [ "$(id -u)" -ne 0 ]; then
  skipped+=("the empty-root tests (chroot and mount namespaces need root)")
else
  root=$work/root
  mkdir -p "$root"
  cp "$binary" "$root/rootfind"
  # The program as started in the empty root, standard handles and environment passed on.
  program=$work/in-empty-root
  if [ "$arch" = x86_64 ]; then
    printf '#!/bin/sh\nexec %s %s /rootfind "$@"\n' "$(command -v chroot)" "$root" >"$program"
  else
    # qemu is a dynamic program of the host: the root cannot hold it. The binary runs from the
    # root's folder in a mount namespace where the terminfo folders are empty.
    cat >"$program" <<EOF
#!/bin/sh
exec $(command -v unshare) --mount sh -c 'for d in /etc/terminfo /lib/terminfo /usr/share/terminfo; do if [ -d \$d ]; then mount -t tmpfs -o ro tmpfs \$d || exit 125; fi; done; exec $(command -v qemu-aarch64) $root/rootfind'
EOF
  fi
  chmod +x "$program"
  "$native/tests/portable/write_transcript_inputs" "$work" || exit 1

  transcript() {
    local backend actual=$work/transcript status=0
    # NO87= is the software arithmetic; without it, the x87 unit where there is one.
    for backend in "NO87=" "without NO87"; do
      : >"$actual"
      for input in "$work"/*.in; do
        if [ "$backend" = NO87= ]; then
          env -i NO87= "$program" <"$input" >>"$actual" 2>>"$work/errors"
        else
          env -i "$program" <"$input" >>"$actual" 2>>"$work/errors"
        fi
        printf '[exit %d]\r\n' $? >>"$actual"
      done
      if [ -s "$work/errors" ]; then
        echo "   $backend: on standard error:" && sed 's/^/   | /' "$work/errors"
        status=1
      elif cmp "$actual" tests/e2e/transcripts/batch-runs.txt; then
        echo "   $backend: the same bytes"
      else
        status=1
      fi
    done
    return $status
  }
  check "the committed batch transcript in the empty root, with NO87 and without" transcript

  # The native build's whole-program suites in tmux (the scenarios too, where it has them), all
  # but the line-mode test, which runs a VT52 by the entry only the machine's database has.
  e2e() {
    local suite status=0
    for suite in terminal_e2e_test terminal_scenario_test; do
      [ -x "$native/tests/terminal/$suite" ] || continue
      ROOTFIND_E2E_PROGRAM=$program "$native/tests/terminal/$suite" --gtest_brief=1 \
        --gtest_filter=-LineModeTerminal.* >"$work/$suite.log" 2>&1
      if [ $? -eq 0 ]; then
        echo "   $suite: $(grep -m1 -o '[0-9]* tests\? from .*ran' "$work/$suite.log"), passed"
      else
        cat "$work/$suite.log"
        status=1
      fi
    done
    return $status
  }
  check "the terminal suites in tmux from the empty root" e2e

  # One pane of 80 x 25 running a command once the pane's output is being recorded
  # ($work/ID.out), its exit status in $work/ID.status.
  start_pane() {
    local id=$1 command=$2 server=rootfind-portable-$$-$1
    servers+=("$server")
    tmux -L "$server" -f /dev/null new-session -d -x 80 -y 25 \
      "while [ ! -e $work/$id.go ]; do sleep 0.02; done; $command; echo \$? > $work/$id.status; exec sleep 600"
    tmux -L "$server" pipe-pane -o -t 0 "cat > $work/$id.out"
    touch "$work/$id.go"
  }
  pane_shows() { tmux -L "rootfind-portable-$$-$1" capture-pane -p -t 0 | grep -qF -- "$2"; }
  wait_for() {
    local i
    for i in $(seq 800); do pane_shows "$1" "$2" && return 0; sleep 0.025; done
    echo "   $1: no \"$2\" on the pane:"
    tmux -L "rootfind-portable-$$-$1" capture-pane -p -t 0 | sed 's/^/   | /'
    return 1
  }
  type_keys() { tmux -L "rootfind-portable-$$-$1" send-keys -t 0 "${@:2}"; }
  # A pass of 1, -3, 2 and the answer n, each line and its Enter once the one before has been shown; then the
  # program's end.
  pass() {
    local id=$1 i
    wait_for "$id" "value for a =" && type_keys "$id" -l 1 && wait_for "$id" "a = 1" &&
      type_keys "$id" Enter && wait_for "$id" "value for b =" && type_keys "$id" -l -- -3 &&
      wait_for "$id" "b = -3" && type_keys "$id" Enter && wait_for "$id" "value for c =" &&
      type_keys "$id" -l 2 && wait_for "$id" "c = 2" && type_keys "$id" Enter &&
      wait_for "$id" "X =  2 or  1" && wait_for "$id" "go again (y/n) ?" && type_keys "$id" -l n &&
      wait_for "$id" "? n" && type_keys "$id" Enter || return
    for i in $(seq 800); do [ -s "$work/$id.status" ] && break; sleep 0.025; done
    [ "$(cat "$work/$id.status" 2>/dev/null)" = 0 ] || fail "$id: the program did not end with 0"
  }

  builtin_terminals() {
    local term status=0
    for term in xterm xterm-color xterm-256color linux screen screen-256color tmux-256color; do
      start_pane "$term-root" "env -i TERM=$term LANG=C.UTF-8 $program"
      start_pane "$term-native" "env -i TERM=$term LANG=C.UTF-8 $native/rootfind"
      pass "$term-root" && pass "$term-native" || { status=1; continue; }
      if cmp -s "$work/$term-root.out" "$work/$term-native.out"; then
        echo "   $term: the same $(stat -c %s "$work/$term-root.out") bytes"
      else
        echo "   $term: not the bytes the native program writes with the machine's terminfo"
        cmp "$work/$term-root.out" "$work/$term-native.out"
        status=1
      fi
    done
    return $status
  }
  check "a pass in each common terminal without terminfo draws as with it" builtin_terminals

  # An entry for xterm-256color without cursor addressing, compiled into each place in turn:
  # read, it gives the dialogue as lines from row 1; the built-in description would draw the
  # page, its greeting on row 5.
  places() {
    printf 'xterm-256color|an entry of the test without cursor addressing,\n\tcols#80, lines#25, kbs=^?,\n' >"$work/entry.ti"
    # The folder, and the environment that names it.
    local places=(
      "/etc/terminfo|" "/lib/terminfo|" "/usr/share/terminfo|" "/home/user/.terminfo|HOME=/home/user"
      "/t|TERMINFO=/t" "/t2|TERMINFO_DIRS=/t1:/t2"
    )
    local place where variables status=0 n=0
    for place in "${places[@]}"; do
      where=${place%%|*}
      variables=${place#*|}
      rm -rf "${root:?}"/etc "$root"/lib "$root"/usr "$root"/home "$root"/t*
      mkdir -p "$root$where"
      tic -o "$root$where" "$work/entry.ti" || return 1
      n=$((n + 1))
      start_pane "place$n" "env -i TERM=xterm-256color LANG=C.UTF-8 $variables $program"
      if pass "place$n" && [ "$(head -n 1 "$work/place$n.out" | tr -d '\r')" = "Welcome to the Quadratic Equation Program" ]; then
        echo "   $where${variables:+ ($variables)}: read"
      else
        echo "   $where${variables:+ ($variables)}: not read"
        status=1
      fi
    done
    rm -rf "${root:?}"/etc "$root"/lib "$root"/usr "$root"/home "$root"/t*
    return $status
  }
  if [ "$arch" = x86_64 ]; then
    check "the terminfo entry read from each usual place in the root" places
  else
    skipped+=("the terminfo places (the arm64 binary runs outside the root, under qemu)")
  fi
fi

for s in "${skipped[@]}"; do echo "portable-test: skipped: $s"; done
for f in "${failed[@]}"; do echo "portable-test: failed: $f"; done
echo "portable-test: $passed passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
