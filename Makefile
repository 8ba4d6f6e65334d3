# One command each does all set-up on a fresh Debian 12 machine (as root)
# and then runs: `make demo`, `make test`, `make bench`.
JOBS ?= $(shell nproc)
PACKAGES := cmake make g++ libgtest-dev libgmock-dev libbenchmark-dev libpng-dev tmux
BENCH_PACKAGES := libyuv-dev
FUZZ_PACKAGES := clang libclang-rt-14-dev
# GStreamer makes the sound tests' AVI and WAV files and reads the tool's back.
SOUND_TEST_PACKAGES := gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good
# The GStreamer plugin is built when GStreamer's development files are
# there; its tests run GStreamer's own programs and a player under Xvfb.
GSTREAMER_PACKAGES := libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-tools \
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-base-apps gstreamer1.0-x libx11-dev xvfb
# The tool's tests: man renders the manual page; on the other end of the
# pipes vpx-tools read our Y4M and GStreamer's y4menc (in -good) writes it.
TEST_PACKAGES := man-db gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good vpx-tools
# Seconds each fuzz target runs in `make fuzz`, and in `make fuzz-long`.
FUZZ_SECONDS ?= 12
FUZZ_LONG_SECONDS ?= 600
# The project's version, as CMakeLists.txt states it.
VERSION := $(shell sed -n "s/^project.vavirave VERSION \([0-9.]*\).*/\1/p" CMakeLists.txt)
# CI treats warnings as errors.
CONFIGURE_FLAGS := $(if $(CI),-DVAVIRAVE_WERROR=ON)

.PHONY: all deps build demo test asan bench fuzz fuzz-long clean install uninstall web web-test web-bench web-large web-screenshot

all: build

deps:
	@sh scripts/install-packages.sh $(PACKAGES)

.PHONY: gstreamer-deps
gstreamer-deps:
	@sh scripts/install-packages.sh $(GSTREAMER_PACKAGES)

build: deps
	cmake --preset default $(CONFIGURE_FLAGS)
	cmake --build --preset default -j $(JOBS)

demo: build
	./build/default/cli/vavirave demo --output demo-out

# Every test: the optimised build, again under ASan + UBSan, the bounded
# fuzz runs, the Windows DLLs inside Wine's Video for Windows as the setup
# program installs them, and the Debian package.
test: gstreamer-deps build
	@sh scripts/install-packages.sh $(SOUND_TEST_PACKAGES)
	@sh scripts/install-packages.sh --no-recommends $(TEST_PACKAGES)
	ctest --preset default -j $(JOBS)
	@# The codec, driver and overlay tests again with the plain routines forced, as on
	@# a processor without AVX2 (the twins' own tests compare both paths).
	VAVIRAVE_PLAIN=1 ./build/default/tests/test_codec --gtest_brief=1
	VAVIRAVE_PLAIN=1 ./build/default/tests/test_driver --gtest_brief=1
	VAVIRAVE_PLAIN=1 ./build/default/tests/test_overlay --gtest_brief=1
	$(MAKE) asan
	$(MAKE) fuzz
	$(MAKE) win32-test
	$(MAKE) deb-test
	$(MAKE) web-test

asan: deps
	cmake --preset asan $(CONFIGURE_FLAGS)
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: deps
	@sh scripts/install-packages.sh $(BENCH_PACKAGES)
	cmake --preset default $(CONFIGURE_FLAGS)
	cmake --build --preset default -j $(JOBS) --target vavirave_bench
	./build/default/bench/vavirave_bench --benchmark_counters_tabular=true
	@# The Windows DLLs under Wine beside the Linux build, when Wine is there.
	@if command -v wine >/dev/null; then $(MAKE) win32-bench; else echo "Wine benchmark skipped: Wine is not installed"; fi

# Every fuzz target for a bounded time, built with clang under ASan + UBSan.
fuzz: deps
	@sh scripts/install-packages.sh $(FUZZ_PACKAGES)
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target vavirave_fuzzers
	sh fuzz/run-fuzzers.sh build/fuzz $(FUZZ_SECONDS)

fuzz-long:
	$(MAKE) fuzz FUZZ_SECONDS=$(FUZZ_LONG_SECONDS)

clean:
	rm -rf build demo-out

# The tool, its manual page, the README and licence, the GStreamer plugin
# (in GStreamer's plugin folder under PREFIX) and, if `make win32` built it,
# the Windows package: `make install PREFIX=$HOME/.local`; DESTDIR=... stages.
# `make uninstall` takes away exactly what it put there.
PREFIX ?= /usr/local
install: gstreamer-deps build
	@sh scripts/install.sh build/default $(abspath $(PREFIX))

uninstall:
	@sh scripts/uninstall.sh build/default

# The Debian package, build/vavirave_VERSION_ARCH.deb (cmake/debian_package.cmake),
# and its test: installed into this system with dpkg -i, checked, removed
# with dpkg -r (as root, on a machine of its own as in CI; skipped otherwise).
DEB_PACKAGES := dpkg-dev lintian man-db
DEB := build/vavirave_$(VERSION)_$(shell dpkg --print-architecture).deb
.PHONY: deb deb-test
deb: gstreamer-deps build
	@sh scripts/install-packages.sh --no-recommends $(DEB_PACKAGES)
	@test -f build/default/gstreamer/plugins/libgstvavirave.so || \
	  { echo "make deb: the GStreamer plugin is not built in build/default"; exit 1; }
	cmake --build build/default --target vavirave_deb_files
	cpack --config build/default/CPackConfig.cmake -B build
	@echo "$(DEB)"

deb-test: deb
	sh tests/install/deb_test.sh $(DEB)

# The driver as Windows DLLs (mingw-w64, x86_64 and i686), and their tests
# under Wine: `make win32` builds both DLLs and the user's package (the
# .inf with the DLLs beside it) in build/vavirave-windows; `make
# win32-test` runs them inside Wine's Video for Windows.
WIN32_PACKAGES := cmake make g++-mingw-w64-x86-64-win32 g++-mingw-w64-i686-win32
WINE_PACKAGES := wine wine64 wine32:i386 xvfb xdotool
WIN32_CONFIGURE := -DCMAKE_BUILD_TYPE=Release $(CONFIGURE_FLAGS)

.PHONY: win32 win32-setup win32-test win32-bench

win32:
	@sh scripts/install-packages.sh --no-recommends $(WIN32_PACKAGES)
	cmake -S . -B build/win64 --toolchain cmake/mingw-w64-x86_64.cmake $(WIN32_CONFIGURE)
	cmake --build build/win64 -j $(JOBS)
	cmake -S . -B build/win32 --toolchain cmake/mingw-w64-i686.cmake $(WIN32_CONFIGURE)
	cmake --build build/win32 -j $(JOBS)
	mkdir -p build/vavirave-windows
	cp win32/vavirave.inf win32/install-wine.sh win32/README.txt build/vavirave-windows/
	cp build/win64/win32/vavirave.dll build/vavirave-windows/vavirave64.dll
	cp build/win32/win32/vavirave.dll build/vavirave-windows/vavirave32.dll

# The setup program for Windows users (win32/vavirave-setup.nsi), made with
# Debian's NSIS: build/vavirave-setup-VERSION.exe.
WIN32_SETUP := build/vavirave-setup-$(VERSION).exe
SETUP_PACKAGES := nsis
win32-setup: win32
	@sh scripts/install-packages.sh --no-recommends $(SETUP_PACKAGES)
	makensis -V2 -DVERSION=$(VERSION) -DOUTFILE=$(abspath $(WIN32_SETUP)) \
	  -DDLL64=$(abspath build/vavirave-windows/vavirave64.dll) -DDLL32=$(abspath build/vavirave-windows/vavirave32.dll) \
	  -DREADME=$(abspath win32/README.txt) -DLICENSE=$(abspath LICENSE) win32/vavirave-setup.nsi
	@echo "$(WIN32_SETUP)"

win32-test: win32-setup deps
	@sh scripts/install-packages.sh --no-recommends $(WINE_PACKAGES)
	cmake --preset default $(CONFIGURE_FLAGS)
	cmake --build --preset default -j $(JOBS) --target vavirave_wine_reference vavirave
	win32/run-wine-tests.sh build/win64 build/win32 build/default build/wine-artifacts $(WIN32_SETUP)

win32-bench: win32
	cmake --build --preset default -j $(JOBS) --target vavirave_hosted_icm_bench
	win32/run-wine-bench.sh build/win64 build/win32 build/default

# The value of a variable, for the tests: `make -s print-PACKAGES`.
print-%:
	@echo $($*)

# The browser page as a static site in build/web: the driver compiled to
# WebAssembly by Debian's Emscripten, the page, its worker and styles. Its
# tests drive Debian's Chromium with playwright-core (tests/web).
WEB_PACKAGES := emscripten
WEB_TEST_PACKAGES := chromium
WEB_FILES := web/index.html web/page.css web/page.js web/png_file.js web/sound_player.js web/worker.js \
  web/blob_files.js web/sliced_reads.js
# Debian's Emscripten runs its JavaScript tools with Debian's node modules.
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs

web:
	@sh scripts/install-packages.sh --no-recommends $(WEB_PACKAGES)
	$(EMSCRIPTEN_ENV) emcmake cmake -S web -B build/wasm $(CONFIGURE_FLAGS) >/dev/null
	$(EMSCRIPTEN_ENV) cmake --build build/wasm -j $(JOBS) --target vavirave_page_module
	rm -rf build/web.partial && mkdir -p build/web.partial
	cp $(WEB_FILES) build/wasm/vavirave.js build/wasm/vavirave.wasm build/web.partial/
	rm -rf build/web && mv build/web.partial build/web

# The codec, reader and driver tests compiled to WebAssembly under node; the
# page's module against the native tool, byte for byte; the page in Chromium.
WEB_WASM_TESTS := test_codec_wasm test_avi_wasm test_driver_wasm test_web_wasm
web-test: web build
	@sh scripts/install-packages.sh --no-recommends $(WEB_TEST_PACKAGES) $(SOUND_TEST_PACKAGES)
	@command -v npm >/dev/null || sh scripts/install-packages.sh --no-recommends npm
	$(EMSCRIPTEN_ENV) cmake --build build/wasm -j $(JOBS) --target vavirave_node_module $(WEB_WASM_TESTS)
	cd tests/web && npm ci --no-audit --no-fund --silent
	for t in $(WEB_WASM_TESTS); do (cd build/wasm/tests && node $$t.js --gtest_brief=1) || exit 1; done
	node tests/web/wasm_decode_test.mjs build/wasm build/default/cli/vavirave
	node tests/web/page_test.mjs build/web build/default/cli/vavirave
	node tests/web/changed_file_test.mjs build/web build/default/cli/vavirave

# 1080p decoding through the driver: WebAssembly under node and in a
# Chromium worker beside the native build's plain routines, interleaved,
# with the ratios and their spread; then the page playing a 1080p 30 fps
# file, the frames it dropped over several plays.
web-bench: web build
	@sh scripts/install-packages.sh --no-recommends $(WEB_TEST_PACKAGES)
	$(EMSCRIPTEN_ENV) cmake --build build/wasm -j $(JOBS) --target vavirave_decode_bench vavirave_decode_bench_worker
	cmake -S web -B build/web-native -DCMAKE_BUILD_TYPE=Release $(CONFIGURE_FLAGS) >/dev/null
	cmake --build build/web-native -j $(JOBS) --target vavirave_decode_bench
	cd tests/web && npm ci --no-audit --no-fund --silent
	node web/bench/run_decode_bench.mjs build/web-native/vavirave_decode_bench build/wasm
	node web/bench/run_playback_bench.mjs build/web build/default/cli/vavirave

# A 2.8 GB OpenDML capture with sound in the page: the time from picking it
# to its first frame, and the memory while it plays. It writes 8.4 GB into
# a folder of its own under the temporary folder (removed as it ends) and
# takes about two minutes, so neither make test nor web-bench runs it.
web-large: web build
	@sh scripts/install-packages.sh --no-recommends $(WEB_TEST_PACKAGES) $(SOUND_TEST_PACKAGES)
	cd tests/web && npm ci --no-audit --no-fund --silent
	node web/bench/run_large_file_bench.mjs build/web build/default/cli/vavirave

# The README's picture of the page (doc/web-page-screenshot.png), a frame of
# the demo's compressed clip shown, at 1280x720.
web-screenshot: web build
	@sh scripts/install-packages.sh --no-recommends $(WEB_TEST_PACKAGES)
	cd tests/web && npm ci --no-audit --no-fund --silent
	node tests/web/page_screenshot.mjs build/web build/default/cli/vavirave doc/web-page-screenshot.png
