# The README's commands. `make run` starts the program from a Release build;
# `make test` builds a separate sanitizer tree and runs every test.

RELEASE_DIR  := build/release
NOTEBOOK_DIR := build/notebook
TEST_DIR     := build/test
RELEASE_TEST_DIR := build/test-release
JOBS         ?= $(shell nproc)
# The release identifier shows the corrector interface; any other shows the
# notebook interface, which `make run-notebook` builds in a tree of its own.
# The test tree is built with the release identifier too, and its runs take
# the notebook one from KELVRA_TEST_APP_IDENTIFIER (desktop/test_identifier.h).
RELEASE_ID   := com.kelvra.app
NOTEBOOK_ID  := com.kelvra.app.notebook

# Let CI's fresh clone in another folder reuse this machine's compiler cache.
export CCACHE_BASEDIR   := $(CURDIR)
export CCACHE_NOHASHDIR := true
export CCACHE_SLOPPINESS := time_macros,include_file_mtime,include_file_ctime

.PHONY: all deps build run build-notebook run-notebook test test-build test-release check-layers check-includes bench build-cost sample-media clean

all: build

deps:
	@bash scripts/deps

# The identifier is a cache entry, so a tree configured with another one
# keeps it until it is passed again: the Release trees are configured again
# whenever this file changes, with their identifier named every time.
$(RELEASE_DIR)/build.ninja: Makefile
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVRA_TESTS=OFF \
	  -DKELVRA_APP_IDENTIFIER=$(RELEASE_ID)
	@touch $@

# The program and the front end it embeds, nothing else: the benchmarks are
# built by `make bench`.
build: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target kelvra

# The sample library's voice clips are read from media/ (KELVRA_MEDIA_DIR).
run: build
	KELVRA_MEDIA_DIR=$(CURDIR)/media ./$(RELEASE_DIR)/kelvra

$(NOTEBOOK_DIR)/build.ninja: Makefile
	cmake -S . -B $(NOTEBOOK_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVRA_TESTS=OFF -DKELVRA_BENCH=OFF \
	  -DKELVRA_APP_IDENTIFIER=$(NOTEBOOK_ID)
	@touch $@

build-notebook: deps $(NOTEBOOK_DIR)/build.ninja
	cmake --build $(NOTEBOOK_DIR) -j $(JOBS) --target kelvra

run-notebook: build-notebook
	./$(NOTEBOOK_DIR)/kelvra

# The test tree's update checks go to a closed loopback port unless a walk
# aims them at its fake, so no check leaves the machine.
# The sanitizer tree's code is optimised for the debugger (-Og) and carries
# line tables only (-g1): the sanitizers' stack traces still name file and
# line, and compiling it costs half of what -O1 -g does. The settings are
# applied again whenever this file or CMakeLists.txt changes, so an existing
# tree follows them; the unity batch sizes are always CMakeLists.txt's, so
# that two sources clashing in one batch fail in every tree as they do in CI.
$(TEST_DIR)/build.ninja: Makefile CMakeLists.txt
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" -DKELVRA_SANITIZE=ON -DKELVRA_WERROR=ON -DKELVRA_BENCH=OFF \
	  -DKELVRA_ALLOW_TEST_PROVIDER_ORIGIN=ON -DKELVRA_ALLOW_TEST_IDENTIFIER=ON -DKELVRA_ALLOW_TEST_CLOCK=ON -DKELVRA_APP_IDENTIFIER=$(RELEASE_ID) \
	  -DKELVRA_UPDATE_ORIGIN=https://127.0.0.1:1 \
	  -UKELVRA_UNITY_BATCH_SIZE -UKELVRA_UNITY_TEST_BATCH_SIZE
	@touch $@

test-build: deps $(TEST_DIR)/build.ninja
	cmake --build $(TEST_DIR) -j $(JOBS)

# Every #include of core/, app/ and desktop/ against the floors of
# scripts/layers: checked before anything is compiled, in well under a second.
check-layers:
	@/usr/bin/python3 scripts/check_layers

# Every source and header compiled alone, with the test tree's flags and
# -fsyntax-only (see scripts/check_includes): a file that compiles only
# because an earlier file of its unity batch included a header fails here.
# Not part of `make test`: it takes many CPU-minutes.
check-includes: deps $(TEST_DIR)/build.ninja
	@/usr/bin/python3 scripts/check_includes $(TEST_DIR) -j $(JOBS)

test: check-layers test-build
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)

# The C++ and front-end unit tests in the configuration that ships: optimised,
# without the sanitizers and with jemalloc serving allocations, so that a
# test which depends on the allocator or on timing is seen as the released
# program would behave. Not part of `make test` or CI; the walks in Chromium
# stay with the sanitizer tree.
$(RELEASE_TEST_DIR)/build.ninja: Makefile CMakeLists.txt
	cmake -S . -B $(RELEASE_TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVRA_TESTS=ON -DKELVRA_BENCH=OFF \
	  -DKELVRA_APP_IDENTIFIER=$(RELEASE_ID) \
	  -UKELVRA_UNITY_BATCH_SIZE -UKELVRA_UNITY_TEST_BATCH_SIZE
	@touch $@

test-release: check-layers deps $(RELEASE_TEST_DIR)/build.ninja
	cmake --build $(RELEASE_TEST_DIR) -j $(JOBS)
	ctest --test-dir $(RELEASE_TEST_DIR) --output-on-failure -j $(JOBS) \
	  -R '^(kelvra_(core|app|desktop)_tests_[0-9]+|web_unit_tests)$$'

# After our own benchmarks, the marker, three small operations through IPC, the connected operations and the
# truth table, the integers and sequences engines against SymPy on the same inputs,
# the counting engine against Python's itertools, more-itertools and SymPy,
# the probability engine against SymPy's stats and NumPy's generators,
# the data engine against pandas and Python's exact statistics,
# with Debian's interpreter, which sees Debian's python3-sympy,
# python3-numpy, python3-more-itertools and python3-pandas, and the
# corrector's, the book reader's, the work beside the book's and the
# lessons' and map's timings in headless chromium.
bench: build build-notebook
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target kelvra_benches
	@for b in $(RELEASE_DIR)/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done
	@echo "== bench/marker_ipc_timings.py"
	@/usr/bin/python3 bench/marker_ipc_timings.py $(RELEASE_DIR)/kelvra
	@echo "== bench/operation_ipc_timings.py"
	@/usr/bin/python3 bench/operation_ipc_timings.py $(RELEASE_DIR)/kelvra
	@echo "== bench/peers/marker_vs_cas.py"
	@/usr/bin/python3 bench/peers/marker_vs_cas.py $(RELEASE_DIR)/kelvra
	@echo "== bench/peers/connected_vs_cas.py"
	@/usr/bin/python3 bench/peers/connected_vs_cas.py $(RELEASE_DIR)/bench_connected_bench
	@echo "== bench/peers/logic_vs_cas.py"
	@/usr/bin/python3 bench/peers/logic_vs_cas.py $(RELEASE_DIR)/bench_logic_engine_bench
	@echo "== bench/peers/integers_sequences_vs_sympy.py"
	@/usr/bin/python3 bench/peers/integers_sequences_vs_sympy.py $(RELEASE_DIR)
	@echo "== bench/peers/counting_vs_python.py"
	@/usr/bin/python3 bench/peers/counting_vs_python.py $(RELEASE_DIR)/bench_counting_bench
	@echo "== bench/peers/probability_vs_peers.py"
	@/usr/bin/python3 bench/peers/probability_vs_peers.py $(RELEASE_DIR)/bench_probability_bench
	@echo "== bench/peers/data_vs_pandas.py"
	@/usr/bin/python3 bench/peers/data_vs_pandas.py $(RELEASE_DIR)/bench_data_engine_bench
	@echo "== bench/corrector_timings.mjs"
	@KELVRA_BIN=$(RELEASE_DIR)/kelvra node bench/corrector_timings.mjs
	@echo "== bench/reader_timings.mjs"
	@KELVRA_BIN=$(RELEASE_DIR)/kelvra node bench/reader_timings.mjs
	@echo "== bench/beside_book_timings.mjs"
	@KELVRA_BIN=$(RELEASE_DIR)/kelvra node bench/beside_book_timings.mjs
	@echo "== bench/lessons_timings.mjs"
	@KELVRA_BIN=$(RELEASE_DIR)/kelvra node bench/lessons_timings.mjs
	@echo "== bench/notebook_tabs_timings.mjs"
	@KELVRA_BIN=$(NOTEBOOK_DIR)/kelvra node bench/notebook_tabs_timings.mjs

# The cost of a cold and of a warm `make test` of the committed HEAD, in
# clean clones with a compiler cache of their own (see scripts/build_cost).
build-cost: deps
	@bash scripts/build_cost

# The sample library's recorded voice: every clip of the voiced chapters (and
# of the voiced lessons) in both voices, spoken by espeak-ng and encoded by
# lame into media/, and the chapters' voice files beside them (the lessons'
# clips go into their path files; see scripts/make_sample_voice). The
# output is committed; the build never runs this.
sample-media: deps
	node scripts/make_sample_voice --figures b28/17m b28/08
	node scripts/make_sample_voice --scenes
	node scripts/make_sample_voice --lessons
	node scripts/make_sample_voice --entry balanca-de-pratos

clean:
	rm -rf build
