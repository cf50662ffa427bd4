# Lumvo: build, run and test. `make run` and `make test` install what they need first.
BUILD ?= build
MAKEFLAGS += --no-print-directory
.PHONY: all deps build run test test-host test-page package check-package clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j2

run: build
	@scripts/run.sh

test: build
	@status=0; \
	ctest --test-dir $(BUILD) --output-on-failure || status=1; \
	npm test || status=1; \
	exit $$status

test-host: build
	@ctest --test-dir $(BUILD) --output-on-failure

test-page: build
	@npm test

package: build
	@cmake --build $(BUILD) --target package

check-package: package
	@scripts/check-package.sh $(BUILD)

clean:
	rm -rf $(BUILD) ui/vendor
