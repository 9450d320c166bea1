# Two commands for a fresh Debian machine:
#   make run    install what is missing, build, start the program
#   make test   install what is missing, build, run every test
BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps build run test bench clean

all: build

deps:
	@bash scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The manual partikum.html is looked for in the working directory: start there.
run: build
	cd $(BUILD) && ./partikum $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench_*; do [ -x $$b ] && $$b --benchmark_min_time=0.5; done

clean:
	rm -rf $(BUILD)
