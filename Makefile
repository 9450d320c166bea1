# Two commands for a fresh Debian machine:
#   make run    install what is missing, build, start the program
#   make test   install what is missing, build, run every test
#               (the normal build with the GUI tests, then the core and its
#               tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
#               with a short run of every fuzz target)
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_TIME  ?= 600
CMAKE_FLAGS ?=

.PHONY: all deps build asan run test test-normal test-asan bench fuzz clean

all: build

deps:
	@bash scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DPARTIKUM_SANITIZE=ON \
	  -DPARTIKUM_FUZZ=ON -DPARTIKUM_GUI=OFF -DPARTIKUM_BENCH=OFF -DPARTIKUM_PYTHON=OFF >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The manual partikum.html is looked for in the working directory: start there.
run: build
	cd $(BUILD) && ./partikum $(ARGS)

test: test-normal test-asan

test-normal: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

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

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) fuzz-out
