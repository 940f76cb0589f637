# The two commands of a fresh Debian machine: `make demo` and `make test`. Each installs what is
# missing, builds the native and the Windows targets, and runs; `make test` then runs the native
# suite again built with clang under the sanitizers.

.PHONY: demo test build bench soak setup clean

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

# The module's instructions per event beside floors that do only the unavoidable work, its calls,
# allocations and system calls, and times on both builds: one table (docs/performance.md).
bench: build
	tests/bench/run_bench.sh $(CURDIR)/build/native $(CURDIR)/build/windows $(CURDIR)/scripts/run-wine

# A seeded random flight of ten million events through the module, every transmitted value and
# saved file checked against the soak's own model, memory watched; then the same flight, shorter,
# on the real DLL under Wine at 24-, 53- and 64-bit x87 precision (docs/reliability.md, "Soak").
soak: build
	tests/soak/run_soak.sh $(CURDIR)/build/native $(CURDIR)/build/windows $(CURDIR)/scripts/run-wine

clean:
	rm -rf build
