# The two commands of a fresh Debian machine: `make demo` and `make test`. Each installs what is
# missing, builds the native and the Windows targets, and runs; `make test` then runs the native
# suite again built with clang under the sanitizers, and the fuzzers for a short while.

.PHONY: demo test build bench fuzz setup clean

# How long `make fuzz` runs each fuzz target, side by side.
FUZZ_SECONDS ?= 30

setup:
	@scripts/install-deps.sh

build: setup
	cmake --preset windows
	cmake --build --preset windows
	cmake --preset native
	cmake --build --preset native

demo: build
	@scripts/demo.sh

test: build
	ctest --preset native --parallel $$(nproc)
	cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize --parallel $$(nproc)
	$(MAKE) fuzz

# Coverage-guided fuzzing (tests/fuzz): every fuzz target for FUZZ_SECONDS seconds, side by side,
# after the test that the runner fails on a planted finding; fails on any finding
# (docs/reliability.md).
fuzz: setup
	cmake --preset fuzz
	cmake --build --preset fuzz
	ctest --preset fuzz --parallel 4
	tests/fuzz/run_fuzzers.sh --seconds $(FUZZ_SECONDS) --build $(CURDIR)/build/fuzz

# The module's instructions per event beside floors that do only the unavoidable work, its calls,
# allocations and system calls, and times on both builds: one table (docs/performance.md).
bench: build
	tests/bench/run_bench.sh $(CURDIR)/build/native $(CURDIR)/build/windows $(CURDIR)/scripts/run-wine

clean:
	rm -rf build
