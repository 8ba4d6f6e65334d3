# One command each does all set-up on a fresh Debian 12 machine (as root)
# and then runs: `make demo`, `make test`, `make bench`.
JOBS ?= $(shell nproc)
PACKAGES := cmake make g++ libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
BENCH_PACKAGES := libyuv-dev
# CI treats warnings as errors.
CONFIGURE_FLAGS := $(if $(CI),-DVAVIRAVE_WERROR=ON)

.PHONY: all deps build demo test asan bench clean

all: build

deps:
	@sh scripts/install-packages.sh $(PACKAGES)

build: deps
	cmake --preset default $(CONFIGURE_FLAGS)
	cmake --build --preset default -j $(JOBS)

demo: build
	./build/default/tools/vavirave demo --output demo-out

# Every test, in the optimised build and again under ASan + UBSan.
test: build
	ctest --preset default -j $(JOBS)
	$(MAKE) asan

asan: deps
	cmake --preset asan $(CONFIGURE_FLAGS)
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: deps
	@sh scripts/install-packages.sh $(BENCH_PACKAGES)
	cmake --preset default $(CONFIGURE_FLAGS)
	cmake --build --preset default -j $(JOBS) --target vavirave_bench
	./build/default/bench/vavirave_bench --benchmark_counters_tabular=true

clean:
	rm -rf build demo-out
