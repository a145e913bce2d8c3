# Two commands do all set-up: `make run` and `make test`.
BUILD    ?= build
ASAN     ?= build-asan
JOBS     ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test monkey bench asan-test fuzz fuzz-run clean package install-check

all: build

deps:
	@sh tools/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/nivra-math

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The random-input run for as long as asked: SECONDS of runs under openbox, the first with the
# seed SEED and each next one with the next seed (a failure names its seed; SECONDS=1 replays it).
SECONDS ?= 600
SEED ?= $(shell date +%s)
monkey: build
	NIVRA_MONKEY_SECONDS=$(SECONDS) NIVRA_MONKEY_SEED=$(SEED) \
	    tests/support/with-window-manager.sh $(BUILD)/src/tests/monkey/tst_monkey

# A Debian package of the installed program (build/nivra-math_<version>_<arch>.deb), and the
# tests of the installed copy: its files, the desktop checkers and the package's contents.
package: build
	cd $(BUILD) && cpack -G DEB

install-check: build
	cd $(BUILD) && ctest -L install --output-on-failure

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	cd $(BUILD) && for b in src/bench/bench_*; do if [ -f "$$b" ] && [ -x "$$b" ]; then QT_QPA_PLATFORM=offscreen "$$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || exit 1; fi; done

asan-test: deps
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DNIVRA_SANITIZE="address;undefined" -DNIVRA_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

fuzz:
	@NIVRA_WITH_FUZZ=1 sh tools/install-deps.sh
	CXX=clang++-14 cmake -S . -B build-fuzz -DNIVRA_BUILD_FUZZ=ON -DNIVRA_BUILD_TESTS=OFF -DNIVRA_BUILD_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzzers

# Short fuzzing runs of every parser of outside input, FUZZ_SECONDS each, from copies of the
# seed corpora (what a run adds stays in build-fuzz/): the saved-document loader, the editor's
# number reading, the character file loader, the Speak text's tags, the typed counts.
FUZZ_SECONDS ?= 30
fuzz-run: fuzz
	for t in zpt answer character speech counts; do \
	    rm -rf build-fuzz/corpus-$$t && cp -r fuzz/corpus-$$t build-fuzz/corpus-$$t || exit 1; \
	done
	build-fuzz/src/fuzz/fuzz_zpt -max_total_time=$(FUZZ_SECONDS) -max_len=8192 build-fuzz/corpus-zpt
	build-fuzz/src/fuzz/fuzz_answer -max_total_time=$(FUZZ_SECONDS) -max_len=1024 build-fuzz/corpus-answer
	build-fuzz/src/fuzz/fuzz_character -max_total_time=$(FUZZ_SECONDS) -max_len=8192 \
	    -dict=fuzz/character.dict build-fuzz/corpus-character
	build-fuzz/src/fuzz/fuzz_speech -max_total_time=$(FUZZ_SECONDS) -max_len=256 \
	    -dict=fuzz/speech.dict build-fuzz/corpus-speech
	build-fuzz/src/fuzz/fuzz_counts -max_total_time=$(FUZZ_SECONDS) -max_len=512 build-fuzz/corpus-counts

clean:
	rm -rf $(BUILD) $(ASAN) build-fuzz
