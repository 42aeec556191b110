# The two commands of the README, and the rest of the developer's targets.
#   make run    builds the trainer and starts it on a working copy of the sample table
#   make test   installs what the tests need (as root), builds, runs every test
#   make bench  runs the benchmarks and prints their figures
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PYTHON ?= /usr/bin/python3

.PHONY: all build test run bench install deps build-deps clean

all: build

build-deps:
	@sh tests/install_test_deps.sh build

deps:
	@sh tests/install_test_deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: build-deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: deps build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The trainer works on its table in place and writes its progress file into
# the working directory, so it runs in build/run/ on a copy of the sample.
run: build
	@mkdir -p $(BUILD)/run
	@if [ ! -f $(BUILD)/run/vortaro.dbf ] && [ -f $(BUILD)/examples/vortaro.dbf ]; then \
	  cp $(BUILD)/examples/vortaro.dbf $(BUILD)/run/vortaro.dbf; fi
	cd $(BUILD)/run && ../nelvas vortaro.dbf

bench: deps build
	@for b in $(BUILD)/bench/*; do \
	  if [ -f "$$b" ] && [ -x "$$b" ]; then echo "== $$b"; "$$b" || exit 1; fi; done
	@for s in tests/bench/bench_*.py; do \
	  if [ -f "$$s" ]; then echo "== $$s"; $(PYTHON) "$$s" $(BUILD) || exit 1; fi; done

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)
