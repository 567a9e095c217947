# Tavelin — see README.md. `make run` and `make test` install what is missing first.
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
CTEST_ARGS ?=
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
SOAK_MINUTES ?= 60

.PHONY: all deps build build-release run test test-asan bench fuzz soak soak-asan install package clean

all: build

deps:
	@scripts/deps.sh

build: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

build-release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: build-release
	scripts/run.sh build/release

test: build
	scripts/session.sh --build build/dev ctest --preset dev -j $(JOBS) $(CTEST_ARGS)

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
		scripts/session.sh --build build/asan ctest --preset asan -j $(JOBS) $(CTEST_ARGS)

bench: build-release
	scripts/session.sh --build build/release --wm scripts/bench.sh build/release
	scripts/session.sh --build build/release scripts/sway-session.sh build/release/bench/bench-idle

# Each reader's fuzz harness for FUZZ_SECONDS seconds (clang, libFuzzer, ASan, UBSan).
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	FUZZ_JOBS=$(FUZZ_JOBS) scripts/fuzz.sh build/fuzz $(FUZZ_SECONDS)

# The real app for SOAK_MINUTES minutes under a changing player, artwork lookups and hovering.
soak: build-release
	scripts/session.sh --build build/release --wm build/release/bench/soak-bench $(SOAK_MINUTES)

# The same under AddressSanitizer with leak detection.
soak-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	scripts/session.sh --build build/asan --wm build/asan/bench/soak-bench $(SOAK_MINUTES)

install: build-release
	cmake --install build/release --prefix $(PREFIX)

# A Debian package, out/tavelin_<version>_<arch>.deb (install it with apt-get install ./out/…).
package: build-release
	cmake --build --preset release --target package
	mkdir -p out
	cp build/release/tavelin_*.deb out/

clean:
	rm -rf build out
