# The two commands of the README: `make run` and `make test`. Both install what is missing first.
BUILD    ?= build
TYPE     ?= RelWithDebInfo
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_GEN = $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
PREFIX   ?= /usr/local
ARCH     ?= arm64

.PHONY: all deps configure build run test bench fuzz long sanitize cross arm tidy windows windows-test windows-bench windows-package windows-package-check web web-test-unit web-test web-serve web-figures install package package-check reproducible clean

all: build

deps:
	@scripts/deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=$(TYPE) $(CMAKE_ARGS)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/rootfind

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Long sweeps (exhaustive and differential checks), in their own build tree.
long: deps
	cmake -S . -B build-long $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DROOTFIND_LONG_TESTS=ON
	cmake --build build-long -j $(JOBS)
	ctest --test-dir build-long --output-on-failure -L long

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	cmake -S . -B build-asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DROOTFIND_SANITIZE=address,undefined
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# The whole suite built for another CPU in build-$(ARCH) and run there: ARCH=arm64 or s390x
# (big-endian) under qemu's user mode, ARCH=i686 (32-bit x86, both arithmetic backends) on this
# host. Not part of `make test`. Adding the target's libraries may upgrade host packages.
cross:
	@scripts/deps.sh $(ARCH)
	@JOBS=$(JOBS) scripts/cross.sh $(ARCH)

arm:
	@$(MAKE) --no-print-directory cross ARCH=arm64

# clang-tidy over src with the repository's .clang-tidy; any finding fails.
tidy: configure
	@scripts/deps.sh check
	@JOBS=$(JOBS) scripts/tidy.sh $(BUILD)

# The libraries and their tests built for 64-bit Windows with mingw-w64 (build-windows/); the
# tests run under Wine, in a Wine prefix of that build tree's own.
windows:
	@scripts/deps.sh windows
	cmake -S . -B build-windows $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake -DCMAKE_BUILD_TYPE=$(TYPE) $(CMAKE_ARGS)
	cmake --build build-windows -j $(JOBS)

# Wine now and then fails to start a program in a burst of parallel starts (the test ends at
# once with no output at all): a test that fails is run once more, and fails if it fails again.
windows-test: windows
	ctest --test-dir build-windows --output-on-failure --timeout 600 -j $(JOBS) --repeat until-pass:2

# Start-up of a one-pass batch run of rootfind.exe under Wine beside a trivial console program;
# the console host's output per key and per screen beside the cells that changed; what the
# checks for the window at the end cost (the console's, where there is one: in a terminal).
windows-bench: windows
	@bench/windows/startup.sh build-windows
	@tests/windows/wine.sh $(CURDIR)/build-windows/wine build-windows/tests/windows/console_output_figures.exe
	@tests/windows/wine.sh $(CURDIR)/build-windows/wine build-windows/tests/windows/window_check_figures.exe

# The Windows release: rootfind.exe (its debugging sections stripped) with the user's README.txt
# (packaging/windows/, CR LF line ends) and the licence in one zip (scripts/package-windows.sh);
# a file missing is an error, not a smaller zip. Beside the zip, SHA256SUMS and the winget and
# scoop manifests, made from it (packaging/windows/release.py).
WINDOWS_ZIP = build-windows/rootfind-$(shell grep -m1 -oE 'rootfind VERSION [0-9.]+' CMakeLists.txt | cut -d' ' -f3)-windows-x86_64.zip
windows-package: windows
	@scripts/package-windows.sh build-windows $(WINDOWS_ZIP)
	@packaging/windows/release.py build-windows $(WINDOWS_ZIP)

# One static binary for any Linux distribution (the C and C++ run times and libtinfo inside)
# and its tarball, build-portable-ARCH/rootfind-VERSION-linux-ARCH.tar.gz: ARCH=x86_64 (the
# default here) or ARCH=arm64 (Debian's cross compiler; adding the target's libraries may upgrade
# host packages). `make portable-test` tests it in an empty root (as root) and in tmux, the arm64
# one under qemu, beside the native build in $(BUILD).
.PHONY: portable portable-test portable-clean
PORTABLE_ARCH = $(if $(filter command line environment,$(origin ARCH)),$(ARCH),x86_64)
portable:
	@scripts/deps.sh $(filter arm64,$(PORTABLE_ARCH))
	@JOBS=$(JOBS) scripts/portable.sh $(PORTABLE_ARCH)

portable-test: portable build
	@scripts/deps.sh portable
	@tests/portable/run.sh $(PORTABLE_ARCH) build-portable-$(PORTABLE_ARCH) $(BUILD)

clean: portable-clean
portable-clean:
	rm -rf build-portable-x86_64 build-portable-arm64

# The release checked: the zip's files and its program's resources, SHA256SUMS, and every field
# of the winget and scoop manifests against the zip (packaging/windows/check_release.py).
windows-package-check: windows-package
	@packaging/windows/check_release.py build-windows $(WINDOWS_ZIP)

# The browser build: WebAssembly through emscripten (software arithmetic only) in build-web/,
# its unit tests under Node, the page tested in headless Chromium.
WEB_ENV = NODE_PATH=/usr/share/nodejs
# Debian's own Python, which has Debian's Selenium (not a python3 of another install first on PATH).
WEB_PYTHON ?= /usr/bin/python3
WEB_CONFIGURE = $(WEB_ENV) cmake -S . -B build-web $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-emscripten.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DROOTFIND_X87=OFF $(CMAKE_ARGS)
web:
	@scripts/deps.sh web
	$(WEB_CONFIGURE)
	$(WEB_ENV) cmake --build build-web -j $(JOBS)

web-test-unit: web
	ctest --test-dir build-web --output-on-failure -j $(JOBS)

web-test: web-test-unit
	@scripts/deps.sh web-test
	$(WEB_PYTHON) tests/web/run.py build-web

# The page brought up to date without configuring again (a first build configures once), all
# quietly: what a failed build printed, or else the address alone.
web-serve:
	@scripts/deps.sh web >/dev/null
	@mkdir -p build-web
	@[ -f build-web/CMakeCache.txt ] || $(WEB_CONFIGURE) >build-web/serve.log 2>&1 || { cat build-web/serve.log; exit 1; }
	@$(WEB_ENV) cmake --build build-web -j $(JOBS) >build-web/serve.log 2>&1 || { cat build-web/serve.log; exit 1; }
	@$(WEB_PYTHON) tests/web/serve.py build-web/page

# Bytes downloaded, first paint beside an empty page, key to paint, in one browser run.
web-figures: web
	$(WEB_PYTHON) tests/web/figures.py build-web

bench: deps
	cmake -S . -B build-bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DROOTFIND_BENCHMARKS=ON -DROOTFIND_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do [ -x "$$b" ] && "$$b"; done
	@bench/process/run.sh build-bench/rootfind

fuzz: deps
	CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROOTFIND_FUZZERS=ON -DROOTFIND_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS)
	@scripts/fuzz.sh build-fuzz $(FUZZ_RUNS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# The packages in $(BUILD): Debian's (rootfind and rootfind-dbgsym) and the RPM; `make
# package-check` runs lintian on the Debian packages.
package: build
	@scripts/deps.sh package
	@scripts/package.sh $(BUILD)

package-check: package
	@scripts/deps.sh check
	lintian --fail-on error,warning $(wildcard $(BUILD)/rootfind_*.deb $(BUILD)/rootfind-dbgsym_*.ddeb)

# Each release built twice, the second time under reprotest's variations (time, time zone,
# locale, umask, user, build path, number of CPUs, environment, file order, ...), and compared
# file by file (scripts/reproducible.sh): REPRODUCIBLE=all (the default), or any of packages
# (.deb, .ddeb and .rpm), windows (the zip) and web (the page's files).
REPRODUCIBLE ?= all
reproducible:
	@scripts/deps.sh reproducible
	@scripts/reproducible.sh $(REPRODUCIBLE)

clean:
	rm -rf $(BUILD) build-long build-asan build-bench build-fuzz build-arm build-arm64 build-s390x build-i686 build-windows build-web build-reproducible
