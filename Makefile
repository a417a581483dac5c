# The README's two commands, and a few more for developers.
PRESET ?= dev
BUILD  := build/$(PRESET)

# The sanitizer tree (clang; address and undefined-behaviour sanitizers; the fuzz targets).
SAN    := build/asan

.PHONY: deps configure build test test-dev test-package test-asan fuzz package demo bench screenshots check-format format clean

deps:
	@scripts/setup-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

# Every label in the developer tree, the package (built, checked, installed and purged), then every
# label again under the sanitizers with the fuzz smoke runs (the sanitizer tree takes about 25
# minutes cold on two cores).
test: test-dev test-package test-asan

test-dev: build
	@scripts/run-tests $(BUILD)

test-package: build
	@scripts/test-package $(BUILD)

# The Debian package, from a release build in build/package. A release needs the deployment's
# settings and assets (cmake/ReleaseSettings.cmake): pass them in a CMake cache file,
#   make package RELEASE_SETTINGS=deployment.cmake
# without which the configure stops and names what is missing.
package: deps
	@cmake --preset package $(if $(RELEASE_SETTINGS),-C $(abspath $(RELEASE_SETTINGS))) >/dev/null
	@cmake --build --preset package

# The fuzz smoke runs after the other labels: busy fuzzers would slow the end-to-end tests beside them.
# Its seed is fixed, so that it takes the same path on every run; `make fuzz` explores at random.
test-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan
	@scripts/run-tests $(SAN) -LE fuzz
	@ZEMBRIO_FUZZ_SEED=1 scripts/run-tests $(SAN) -L fuzz

# Each fuzz target for FUZZ_SECONDS (default 600) instead of the smoke run's 20.
FUZZ_SECONDS ?= 600
fuzz: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan
	@ZEMBRIO_FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/run-tests $(SAN) -L fuzz --timeout $$(( $(FUZZ_SECONDS) + 300 ))

demo: build
	@scripts/demo $(BUILD)

screenshots: build
	@scripts/screenshots $(BUILD) build/screenshots

bench: build
	@scripts/run-benchmarks $(BUILD)

check-format: configure
	@cmake --build --preset $(PRESET) --target check-format

format: configure
	@cmake --build --preset $(PRESET) --target format

clean:
	rm -rf build
