# The two commands of the README, and the rest of the developer's targets.
#   make run    builds the trainer and starts it on a working copy of the sample table
#   make test   installs what the tests need (as root), builds, runs every test,
#               then the whole suite again under AddressSanitizer and
#               UndefinedBehaviorSanitizer, then each fuzz target briefly
#   make bench  runs the benchmarks and prints their figures
#   make sanitize  only the suite under the sanitizers
#   make fuzz   runs each fuzz target for FUZZ_SECONDS (default 60)
#   make install   installs the programs, the sample, the manual pages and
#               the shell completion into PREFIX
#   make package   builds the Debian package nelvas_VERSION_ARCH.deb in BUILD
# Only test, bench, sanitize and fuzz need the test tools (googletest and
# the rest); run, install and package build the programs alone.
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PYTHON ?= /usr/bin/python3
# More options for configuring BUILD, e.g. -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
CMAKE_FLAGS ?=
# The build's own progress, without make's notes on every directory.
MAKEFLAGS += --no-print-directory

.PHONY: all build programs test run bench bench-deps install package deps program-deps clean sanitize fuzz \
  fuzz-build fuzz-check sanitize-fuzz-check sanitize-configured

all: program-deps $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS)

program-deps:
	@sh tests/install_test_deps.sh programs

deps:
	@sh tests/install_test_deps.sh

# cmake's report goes to a log, shown when it fails. The tests are
# configured when googletest is there.
$(BUILD)/CMakeCache.txt:
	@mkdir -p $(BUILD)
	@echo "Configuring $(BUILD)/ (cmake's report: $(BUILD)/configure.log)"
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >$(BUILD)/configure.log 2>&1 || \
	  { cat $(BUILD)/configure.log; rm -f $(BUILD)/CMakeCache.txt; exit 1; }

# The programs and the tests. A build configured before googletest was
# installed is configured again, now with the tests.
build: deps $(BUILD)/CMakeCache.txt
	@[ -f $(BUILD)/tests/CTestTestfile.cmake ] || \
	  cmake -S . -B $(BUILD) -DNELVAS_BUILD_TESTS=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=OFF \
	    >>$(BUILD)/configure.log 2>&1
	@[ -f $(BUILD)/tests/CTestTestfile.cmake ] || \
	  { echo "the tests are not configured: see $(BUILD)/configure.log" >&2; exit 1; }
	cmake --build $(BUILD) -j $(JOBS)
	@sh tests/install_npm_deps.sh $(BUILD)

# A build configured before the target `programs` existed is configured again.
programs: program-deps $(BUILD)/CMakeCache.txt
	@grep -q '^programs:' $(BUILD)/Makefile 2>/dev/null || \
	  cmake -S . -B $(BUILD) >>$(BUILD)/configure.log 2>&1
	@cmake --build $(BUILD) -j $(JOBS) --target programs

# The sanitized build is compiled while the tests of the first one run:
# those spend much of their time waiting for the programs they drive, and
# the compiler, at the lowest priority, takes only the time they leave. Its
# report goes to a log, shown when it fails.
test: build sanitize-configured
	@echo "Building $(SANITIZE_BUILD)/ beside the tests (its report: $(SANITIZE_BUILD)/build.log)"
	@{ nice -n 19 cmake --build $(SANITIZE_BUILD) -j $(JOBS) && sh tests/install_npm_deps.sh $(SANITIZE_BUILD); } \
	  >$(SANITIZE_BUILD)/build.log 2>&1 & builder=$$!; \
	echo "ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)"; \
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS); status=$$?; \
	wait $$builder || { cat $(SANITIZE_BUILD)/build.log; echo "building $(SANITIZE_BUILD)/ failed" >&2; exit 1; }; \
	exit $$status
	@$(MAKE) --no-print-directory sanitize
	@$(MAKE) --no-print-directory sanitize-fuzz-check

# The sanitized build: a Debug build of everything, tests included, where
# the first report of either sanitizer ends the program. It is optimised a
# little (-O1, as AddressSanitizer's own advice has it): the suite then runs
# about four times as fast as unoptimised, for a little more compiling. Its
# code is also compiled for libFuzzer's coverage, and the fuzz targets are
# built in it too, so that `make test` fuzzes each briefly without a third
# build of everything (`make fuzz` keeps its own optimised build). Each report also
# goes to a log of its own (the reporting program's pid appended), and the
# run fails when any log exists: a program started by an end-to-end test
# whose exit code goes unchecked cannot hide a report. It is built with
# clang, whose UndefinedBehaviorSanitizer writes to the log beside AddressSanitizer
# (GCC's writes to standard error only, which an end-to-end test's terminal swallows).
# Its debugging information is line tables alone: all that a report's stack
# needs for its files, lines and inlined calls, for less compiling.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_CXX ?= clang++
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
SANITIZER_LOGS = $(abspath $(SANITIZE_BUILD))/sanitizer-reports
SANITIZER_ENV = \
  ASAN_OPTIONS=halt_on_error=1:exitcode=86:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:log_path=$(SANITIZER_LOGS)/asan \
  UBSAN_OPTIONS=halt_on_error=1:exitcode=87:print_stacktrace=1:log_path=$(SANITIZER_LOGS)/ubsan

# Configured as quietly as the main build: cmake's report goes to a log,
# shown when it fails.
$(SANITIZE_BUILD)/CMakeCache.txt:
	@mkdir -p $(SANITIZE_BUILD)
	@echo "Configuring $(SANITIZE_BUILD)/ (cmake's report: $(SANITIZE_BUILD)/configure.log)"
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=$(SANITIZE_CXX) \
	  -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS) -O1 -fsanitize=fuzzer-no-link" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)" \
	  -DNELVAS_FUZZ_TARGETS=ON \
	  >$(SANITIZE_BUILD)/configure.log 2>&1 || \
	  { cat $(SANITIZE_BUILD)/configure.log; rm -f $(SANITIZE_BUILD)/CMakeCache.txt; exit 1; }

# A sanitized build configured before its code was compiled for the fuzz
# targets as well is configured anew: its fuzz check would find no target.
sanitize-configured: deps
	@grep -q '^NELVAS_FUZZ_TARGETS:BOOL=ON' $(SANITIZE_BUILD)/CMakeCache.txt 2>/dev/null || \
	  { rm -rf $(SANITIZE_BUILD); $(MAKE) --no-print-directory $(SANITIZE_BUILD)/CMakeCache.txt; }

# ctest starts the tests that took longest first, by the times it kept from
# earlier runs; a sanitized build that has none yet takes those of the first
# build, so that its run does not end on one long test alone.
TEST_TIMES = Testing/Temporary/CTestCostData.txt

sanitize: sanitize-configured
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@sh tests/install_npm_deps.sh $(SANITIZE_BUILD)
	@[ -f $(SANITIZE_BUILD)/$(TEST_TIMES) ] || [ ! -f $(BUILD)/$(TEST_TIMES) ] || \
	  { mkdir -p $(dir $(SANITIZE_BUILD)/$(TEST_TIMES)) && cp $(BUILD)/$(TEST_TIMES) $(SANITIZE_BUILD)/$(TEST_TIMES); }
	@rm -rf $(SANITIZER_LOGS) && mkdir -p $(SANITIZER_LOGS)
	@$(SANITIZER_ENV) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure --no-tests=error -j $(JOBS); status=$$?; \
	sh tests/sanitizer_reports.sh $(SANITIZER_LOGS) || exit 1; \
	exit $$status

# The fuzz targets (tests/fuzz/): a clang build of their own. `make fuzz`
# runs each for FUZZ_SECONDS, `make test` for FUZZ_CHECK_SECONDS, all at once.
FUZZ_BUILD ?= build-fuzz
FUZZ_CXX ?= clang++
FUZZ_SECONDS ?= 60
FUZZ_CHECK_SECONDS ?= 15

$(FUZZ_BUILD)/CMakeCache.txt:
	@mkdir -p $(FUZZ_BUILD)
	@echo "Configuring $(FUZZ_BUILD)/ (cmake's report: $(FUZZ_BUILD)/configure.log)"
	@cmake -S tests/fuzz -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) \
	  >$(FUZZ_BUILD)/configure.log 2>&1 || \
	  { cat $(FUZZ_BUILD)/configure.log; rm -f $(FUZZ_BUILD)/CMakeCache.txt; exit 1; }

fuzz-build: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	sh tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-check: fuzz-build
	sh tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_CHECK_SECONDS)

# The same brief fuzzing with the targets of the sanitized build.
sanitize-fuzz-check: sanitize-configured
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	sh tests/fuzz/run_fuzzers.sh $(SANITIZE_BUILD) $(FUZZ_CHECK_SECONDS)

# The trainer works on its table in place and writes its progress file into
# the working directory, so it runs in build/run/ on a copy of the sample.
run: programs
	@mkdir -p $(BUILD)/run
	@if [ ! -f $(BUILD)/run/vortaro.dbf ] && [ -f $(BUILD)/examples/vortaro.dbf ]; then \
	  cp $(BUILD)/examples/vortaro.dbf $(BUILD)/run/vortaro.dbf; fi
	@cd $(BUILD)/run && ../nelvas vortaro.dbf

bench-deps:
	@sh tests/install_test_deps.sh bench

# Every benchmark runs, also after one failed or missed a goal; the last
# lines sum up the goals every benchmark missed, and the target fails when
# one was missed or a benchmark could not run.
bench: bench-deps build
	@sh tests/bench/run_benchmarks.sh $(BUILD) $(PYTHON)

install: programs
	cmake --install $(BUILD) --prefix $(PREFIX)

package: programs
	@cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
