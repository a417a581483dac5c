# The README's two commands, and a few more for developers.
PRESET ?= dev
BUILD  := build/$(PRESET)

.PHONY: deps configure build test demo bench screenshots check-format format clean

deps:
	@scripts/setup-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

test: build
	@scripts/run-tests $(BUILD)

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
