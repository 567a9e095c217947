# Tavelin — see README.md. `make run` and `make test` install what is missing first.
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
CTEST_ARGS ?=
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
SOAK_MINUTES ?= 60

.PHONY: all deps deps-test deps-desktops build build-release build-bench run test test-unit test-desktops test-asan bench \
	fuzz soak soak-asan \
	install package clean

all: build

deps:
	@scripts/deps.sh

# What the tests, benchmarks and sanitizer builds need beyond building and running.
deps-test:
	@scripts/deps.sh --test

# A whole desktop (KWin) for the end-to-end tests on it: some 150 packages.
deps-desktops:
	@scripts/deps.sh --desktops

build: deps-test
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

# The app, tavelinctl, tavelin-shot and the adapter; the tour's test player comes along.
build-release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target all test-mpris-player

# The same build tree with the benchmarks and the programs they drive.
build-bench: deps-test
	cmake --preset release -DTAVELIN_BUILD_BENCHMARKS=ON
	cmake --build --preset release -j $(JOBS)

run: build-release
	scripts/run.sh build/release

test: build
	scripts/session.sh --build build/dev ctest --preset dev -j $(JOBS) -LE desktops $(CTEST_ARGS)

# The app end to end on headless KWin (`make test` runs it on sway and X11).
test-desktops: deps-desktops build
	scripts/session.sh --build build/dev ctest --preset dev -j $(JOBS) -L desktops $(CTEST_ARGS)

# The quick loop: tests of the logic and the views, without the real app, players or panels.
test-unit: build
	scripts/session.sh --build build/dev ctest --preset dev -j $(JOBS) -L unit $(CTEST_ARGS)

test-asan: deps-test
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
		scripts/session.sh --build build/asan ctest --preset asan -j $(JOBS) -LE desktops $(CTEST_ARGS)

bench: build-bench
	scripts/session.sh --build build/release --wm scripts/audio-session.sh scripts/bench.sh build/release
	scripts/session.sh --build build/release scripts/sway-session.sh build/release/bench/bench-idle

# Each reader's fuzz harness for FUZZ_SECONDS seconds (clang, libFuzzer, ASan, UBSan).
fuzz: deps-test
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	FUZZ_JOBS=$(FUZZ_JOBS) scripts/fuzz.sh build/fuzz $(FUZZ_SECONDS)

# The real app for SOAK_MINUTES minutes under a changing player, artwork lookups and hovering.
soak: build-bench
	scripts/session.sh --build build/release --wm build/release/bench/soak-bench $(SOAK_MINUTES)

# The same under AddressSanitizer with leak detection.
soak-asan: deps-test
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS) --target all soak-bench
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
