# Top-level commands. Each one first brings the machine to a working state
# (tools/setup-machine.sh: packages, binfmt, the Wine prefix), which takes a
# few seconds when everything is already there.
#
#   make          build everything of the Windows build: build/bin/launcher.exe,
#                 the sample agent and the Windows test programs
#   make program  build only build/bin/launcher.exe and the sample agent
#   make run      build only those two, then run the launcher under Wine on
#                 an example address
#   make test     build everything and run every test
#   make fuzz     run each fuzz target for a bounded time
#   make bench    print the benchmark figures
#   make unicode  generate the Unicode 10.0 tables again

SHELL := /bin/bash
MAKEFLAGS += --no-print-directory
BUILD := build
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
EXAMPLE_ADDRESS ?= https://idp.example.com/saml2/sso

.PHONY: all setup program windows host run test fuzz bench unicode clean

all: windows

setup:
	@tools/setup-machine.sh

$(BUILD)/win/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD)/win -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-i686-w64-mingw32.cmake >/dev/null

$(BUILD)/host/CMakeCache.txt: | setup
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)/host >/dev/null

windows: setup $(BUILD)/win/CMakeCache.txt
	cmake --build $(BUILD)/win -j $(JOBS)

# Only what a run needs: the launcher and the sample agent, no test program.
program: setup $(BUILD)/win/CMakeCache.txt
	cmake --build $(BUILD)/win -j $(JOBS) --target launcher sample_agent

host: setup $(BUILD)/host/CMakeCache.txt
	cmake --build $(BUILD)/host -j $(JOBS)

run: program
	@echo "$$ printf '  $(EXAMPLE_ADDRESS)\r\n' | wine build/bin/launcher.exe"
	@printf '  $(EXAMPLE_ADDRESS)\r\n' | tools/wine-run $(BUILD)/bin/launcher.exe; \
	  status=$$?; echo "(launcher exit status $$status)"; exit $$status

# One ctest run over both builds, so that it ends with one summary.
test: windows host
	@printf 'subdirs("host" "win")\n' >$(BUILD)/CTestTestfile.cmake
	@tools/wineserver-up
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

fuzz: host
	tools/run-fuzzers $(BUILD)/host $(FUZZ_SECONDS)

# Builds only the bench drivers and what they start (the launcher, the sample
# agent, the minimal program; the host build's console_bench starts them at a
# console from Linux). BENCH_RUNS, BENCH_INPUT_RUNS and
# BENCH_MEMORY_RUNS change the number of runs (see bench/run-benchmarks.in).
bench: setup $(BUILD)/win/CMakeCache.txt $(BUILD)/host/CMakeCache.txt
	cmake --build $(BUILD)/win -j $(JOBS) --target launcher_bench
	@cmake $(BUILD)/host >/dev/null # a host build tree made before console_bench existed learns of it
	cmake --build $(BUILD)/host -j $(JOBS) --target console_bench
	@tools/wineserver-up
	$(BUILD)/win/bench/run-benchmarks

unicode:
	mkdir -p $(BUILD)/unicode-data
	cd $(BUILD)/unicode-data && npm install --no-save --no-audit --no-fund --prefix . @unicode/unicode-10.0.0@2.0.7 >/dev/null
	node tools/unicode/generate.mjs $(BUILD)/unicode-data/node_modules core/text/unicode_tables.inc

clean:
	-WINEPREFIX=$(CURDIR)/$(BUILD)/wineprefix wineserver -k 2>/dev/null
	rm -rf $(BUILD)/win $(BUILD)/host $(BUILD)/bin
