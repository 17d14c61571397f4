# Two commands matter: `make install` (build, install the plug-ins, run the main job)
# and `make test` (build and run every test). Both install what they need first.

BUILD    ?= build
JOBS     ?= $(shell nproc)
PACKAGES := build-essential cmake pkg-config ccache patch \
            juce-modules-source juce-tools fst-dev libfftw3-dev libcurl4-openssl-dev libssl-dev \
            libgtest-dev libgmock-dev libbenchmark-dev libebur128-dev \
            libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev \
            libxcursor-dev libxext-dev libxcomposite-dev libasound2-dev libgl-dev \
            libglu1-mesa-dev libpng-dev libjpeg-dev zlib1g-dev \
            xvfb xauth libxtst6 fonts-liberation clang libclang-rt-14-dev

# Tests that press real keys and buttons on the X display, or keep a menu open (it closes when
# its window loses the focus): one at a time, on a display of their own, since any other
# test's window could take their clicks or the focus.
REAL_INPUT_TESTS := ^(OverlayWindow|SettingsMenuWindow|AsyncPage)\.
XVFB := xvfb-run -a -s "-screen 0 1920x1080x24"
# Every test of the build folder it runs in: the real-input ones first, then the rest in parallel.
# Afterwards no process of that folder may still run (a test program, a copy of one forked by
# the framework, a host): the run fails naming it.
CTEST_ALL = { $(XVFB) ctest --output-on-failure -R '$(REAL_INPUT_TESTS)' && $(XVFB) ctest --output-on-failure -j $(JOBS) -E '$(REAL_INPUT_TESTS)'; \
  status=$$?; here=$$(pwd -P); left=$$(for p in /proc/[0-9]*; do case "$$(readlink $$p/exe 2>/dev/null)" in "$$here"/*) \
  echo "  $${p\#/proc/} $$(cat $$p/comm 2>/dev/null)";; esac; done); \
  if [ -n "$$left" ]; then echo "still running after the tests of $$here:"; echo "$$left"; exit 1; fi; exit $$status; }

.PHONY: all setup configure build install test bench sanitize fuzz demo clean
.PHONY: windows-setup windows-deps windows windows-check

all: build

# Installs the Debian packages the build and the tests need; a no-op when all are there.
setup:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "installing:" $$missing; \
	  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	fi

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD) -j $(JOBS)

install: setup build
	mkdir -p $(HOME)/.vst3 $(HOME)/.vst
	rm -rf $(HOME)/.vst3/Trelvik_Pro.vst3
	cp -r $(BUILD)/plugin/Trelvik_Pro_artefacts/Release/VST3/Trelvik_Pro.vst3 $(HOME)/.vst3/
	cp $(BUILD)/plugin/Trelvik_Pro_artefacts/Release/VST/libTrelvik_Pro.so $(HOME)/.vst/Trelvik_Pro.so
	$(BUILD)/tools/trelvik_host --vst3 $(HOME)/.vst3/Trelvik_Pro.vst3 --vst2 $(HOME)/.vst/Trelvik_Pro.so

test: setup build
	cd $(BUILD) && $(CTEST_ALL)

# The editor drawing a live 100 Hz sine in the test host's window, as a picture: $(BUILD)/demo.png;
# the scenes add theirs beside it (demo-toolbar.png, demo-meters.png, demo-overlay.png,
# demo-spectrum.png, demo-instances.png, demo-sets.png, ...).
demo: setup build
	xvfb-run -a -s "-screen 0 1920x1080x24" $(BUILD)/tools/trelvik_demo \
	  $(BUILD)/plugin/Trelvik_Pro_artefacts/Release/VST3/Trelvik_Pro.vst3 $(BUILD)/demo.png

bench: setup build
	$(BUILD)/bench/trelvik_bench

FUZZ_SECONDS ?= 600

# Seconds of the whole-process stress test under each sanitizer (3 in `make test`).
STRESS_SECONDS ?= 30

# Sanitizer builds: their own folders, outside `make test`. Any report fails the test that
# made it; suppressions (tests/sanitizer/) cover the framework's own code only.
sanitize: setup
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELVIK_SANITIZE=address
	cmake --build build-asan -j $(JOBS)
	cd build-asan && export LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp \
	  UBSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/ubsan.supp:halt_on_error=1:print_stacktrace=1 TRELVIK_STRESS_SECONDS=$(STRESS_SECONDS) && $(CTEST_ALL)
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELVIK_SANITIZE=thread
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && export TSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/tsan.supp \
	  TRELVIK_STRESS_SECONDS=$(STRESS_SECONDS) && $(CTEST_ALL)

# Long fuzz runs with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, one
# target after the other, FUZZ_SECONDS shared among them: the processor's state calls, the
# state restore through the VST3 client (with its private trailer), the update reply parser.
FUZZ_SHARE = $(shell s=$$(( $(FUZZ_SECONDS) / 3 )); [ $$s -ge 1 ] && echo $$s || echo 1)
FUZZ_RUN = -max_total_time=$(FUZZ_SHARE) -timeout=30 -detect_leaks=0 -print_final_stats=1

fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELVIK_FUZZ=ON -DTRELVIK_SANITIZE=address
	cmake --build build-fuzz -j $(JOBS) --target trelvik_fuzz_state trelvik_fuzz_vst3_state trelvik_fuzz_update_reply
	mkdir -p build-fuzz/fuzz_long_corpus build-fuzz/fuzz_long_vst3 build-fuzz/fuzz_long_update
	build-fuzz/tests/fuzz/trelvik_fuzz_state $(FUZZ_RUN) -max_len=13200 \
	  build-fuzz/fuzz_long_corpus tests/fuzz/corpus
	build-fuzz/tests/fuzz/trelvik_fuzz_vst3_state $(FUZZ_RUN) -max_len=16384 \
	  build-fuzz/fuzz_long_vst3 tests/fuzz/corpus_vst3 tests/fuzz/corpus
	build-fuzz/tests/fuzz/trelvik_fuzz_update_reply $(FUZZ_RUN) -max_len=4096 \
	  build-fuzz/fuzz_long_update tests/fuzz/corpus_update

# Windows x64: both plug-ins cross-built with MinGW-w64 into $(WIN_BUILD)/, checked under Wine.
WIN_BUILD    ?= build-win
WIN_PACKAGES := g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine64 ninja-build \
                dpkg-dev cmake pkg-config ccache patch juce-modules-source juce-tools fst-dev xvfb xauth

# The tool chain and Wine, and a deb-src entry for the libraries built from source.
windows-setup:
	cmake/windows/setup.sh $(WIN_PACKAGES)

# FFTW, libpng and libjpeg from Debian's source packages, built once into $(WIN_BUILD)/deps.
windows-deps: windows-setup
	cmake/windows/deps.sh $(WIN_BUILD)/deps $(JOBS) cmake/mingw-w64-x86_64.cmake

windows: windows-deps
	@test -f $(WIN_BUILD)/CMakeCache.txt || cmake -S . -B $(WIN_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake -DTRELVIK_WINDOWS_DEPS=$(abspath $(WIN_BUILD))/deps
	cmake --build $(WIN_BUILD) -j $(JOBS) --target Trelvik_Pro_VST3 Trelvik_Pro_VST trelvik_windows_check

windows-check: windows
	cmake/windows/check.sh $(WIN_BUILD) $(WIN_CHECK_ARGS)

clean:
	rm -rf $(BUILD)
