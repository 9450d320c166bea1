# Two commands for a fresh Debian machine:
#   make run    install what is missing, build, start the program
#   make test   install what is missing, build, run every test
#               (the normal build with the GUI tests, then the core and its
#               tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
#               with a short run of every fuzz target)
# For installing:
#   make install [PREFIX=/usr/local] [DESTDIR=/staging/folder]
#   make uninstall   removes what the last make install put there
#   make package     the Debian package build/partikum_<version>_<arch>.deb
#   make web         the web page in build/web (also part of make build)
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_TIME  ?= 600
CMAKE_FLAGS ?=
PREFIX     ?= /usr/local

.PHONY: all deps build web asan run test test-normal test-asan bench fuzz install uninstall package clean

all: build

deps:
	@bash scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The program as a web page: build/web/index.html, partikum.js and
# partikum.wasm for a web server, build/web/partikum.html as one file that
# works offline from file:// (the normal build makes them too).
web: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target partikum_wasm
	@ls -l $(BUILD)/web/index.html $(BUILD)/web/worker.js $(BUILD)/web/partikum.js $(BUILD)/web/partikum.wasm $(BUILD)/web/partikum.html

asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DPARTIKUM_SANITIZE=ON \
	  -DPARTIKUM_FUZZ=ON -DPARTIKUM_GUI=OFF -DPARTIKUM_BENCH=OFF -DPARTIKUM_PYTHON=OFF >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# Started in the build folder, which then takes the protocols (the manual
# lies beside the program there).
run: build
	cd $(BUILD) && ./partikum $(ARGS)

test: test-normal test-asan

test-normal: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The two long statistical checks (seconds natively, ten times that under the
# sanitizers) run in the normal build only: they test the physics of long
# recordings, whose code the short tests run under the sanitizers as well.
ASAN_SKIP ?= HeatCapacity.FluctuationsMatchFiniteDifference|Blocking.RealRecordingMatchesSeedSpread

test-asan: asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS) -E '$(ASAN_SKIP)'

bench: build
	@for b in $(BUILD)/bench_*; do [ -x $$b ] && $$b --benchmark_min_time=0.5 || true; done
	@if [ -d $(BUILD)/python/partikum ]; then \
	  PYTHONPATH=$(BUILD)/python /usr/bin/python3 bench/bench_python.py --batch $(BUILD)/partikum-batch; fi

# Each fuzz target for FUZZ_TIME seconds on a copy of its seed corpus.
fuzz: asan
	@for f in $(ASAN_BUILD)/fuzz_*; do \
	  w=$$(basename $$f | sed 's/^fuzz_//'); mkdir -p fuzz-out/$$w; \
	  cp -n tests/fuzz/corpus/$$w/* fuzz-out/$$w/ 2>/dev/null; \
	  echo "== $$w for $(FUZZ_TIME) s"; \
	  $$f -max_total_time=$(FUZZ_TIME) -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 fuzz-out/$$w || exit 1; \
	done

# The programs (stripped), the manual, the desktop entry, the icons, the
# manual pages under $(DESTDIR)$(PREFIX). What was installed is kept in
# installed-files.txt for make uninstall (CMake's own install_manifest.txt
# is rewritten by every installation from this build, the tests' too).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt > $(BUILD)/installed-files.txt

uninstall:
	@[ -f $(BUILD)/installed-files.txt ] || { echo "uninstall: no make install recorded in $(BUILD)"; exit 1; }
	xargs -d '\n' rm -fv < $(BUILD)/installed-files.txt
	@# the program's own folders (share/partikum, its examples, the Python
	@# package with the byte code Python wrote there), deepest first
	@sed 's|/[^/]*$$||' $(BUILD)/installed-files.txt | sort -ru | grep -E '/partikum(/examples)?$$' | \
	  while read -r d; do rm -rf "$$d/__pycache__"; rmdir -v "$$d" || true; done
	rm -f $(BUILD)/installed-files.txt

package: build
	cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) fuzz-out
