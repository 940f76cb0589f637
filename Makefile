# The two commands of a fresh Debian machine: `make demo` and `make test`. Each installs what is
# missing, builds the native and the Windows targets, and runs; `make test` then runs the native
# suite again built with clang under the sanitizers, and the fuzzers for a short while.

.PHONY: demo test build bench fuzz soak pictures dist mutants setup clean

# How long `make fuzz` runs each fuzz target, side by side; `make test` runs them for half as long
# (its fuzzers are one check among many: `make fuzz` is the longer look).
FUZZ_SECONDS ?= 30
TEST_FUZZ_SECONDS ?= 15

setup:
	@scripts/install-deps.sh

build: setup
	cmake --preset windows
	cmake --build --preset windows
	cmake --preset native
	cmake --build --preset native

# The demo builds as `build` does, with the build's output in a log of its own.
demo: setup
	@scripts/demo.sh

test: build
	ctest --preset native --parallel $$(nproc)
	cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize --parallel $$(nproc)
	$(MAKE) fuzz FUZZ_SECONDS=$(TEST_FUZZ_SECONDS)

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

# The README's pictures (docs/pictures), drawn by stf-pictures from runs of the native module in
# the stand-in simulator; the test pictures.current checks that the committed ones are these.
pictures: setup
	cmake --preset native
	cmake --build --preset native --target stf-pictures QN_247_STF
	scripts/draw-pictures.sh $(CURDIR)/docs/pictures

# The release: both targets built, then build/dist/QN_247_STF-VERSION/ and the same as a zip, byte
# for byte the same from any clone of the same commit (scripts/make-dist.sh).
dist: build
	scripts/make-dist.sh

# A seeded random flight of ten million events through the module, every transmitted value and
# saved file checked against the soak's own model, memory watched; then the same flight, shorter,
# on the real DLL under Wine at 24-, 53- and 64-bit x87 precision (docs/reliability.md, "Soak").
soak: build
	tests/soak/run_soak.sh $(CURDIR)/build/native $(CURDIR)/build/windows $(CURDIR)/scripts/run-wine

# Mutation testing (scripts/mutants): one change at a time in private copies of the project,
# rebuilt and tested; each survivor printed, the score last, every mutant in build/mutants/.
# MUTANTS_FILES (globs, default src/**/*.cpp), MUTANTS_JOBS, MUTANTS_SAMPLE, MUTANTS_SEED:
# `scripts/mutants/mutants.py --help`.
mutants: setup
	python3 -B scripts/mutants/mutants.py

clean:
	rm -rf build
