# Set-up, build and test entry points; see README.md.
VENV     := .venv
PYTHON   := $(VENV)/bin/python
BUILD    := build
JOBS     ?= $(shell nproc)
SYSTEM_PACKAGES := g++ libgtest-dev
# One pinned version: other versions lay out some constructs differently.
CLANG_FORMAT := clang-format-19
CLANG_TIDY   := clang-tidy-19
CLANG        := clang-19
CXX_DIRS     := src bindings tests bench
CXX_FILES     = $(shell find $(CXX_DIRS) -name '*.cpp' -o -name '*.h')
# Warnings are errors in CI builds (CI is set there), not while working.
WERROR       := $(if $(CI),ON,OFF)
# CI builds carry no debug information, which nothing there reads: it adds
# about half to the compile time of the large test sources and more to
# their links. The code is the same at -O2 with or without it. The test
# sources, most of the code to compile, are compiled at -O1 there.
BUILD_TYPE   := $(if $(CI),-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DVOREL_TEST_CXX_FLAGS=-O1,)

.PHONY: demo test build cpp-test py-test bench campaign sanitize fuzz setup clean format format-check lint

demo: setup
	$(PYTHON) -m pip install -q --no-build-isolation -Cbuild-dir=$(BUILD)/wheel .
	$(PYTHON) examples/demo.py

test: format-check cpp-test py-test

build: setup
	$(VENV)/bin/cmake -S . -B $(BUILD) -G Ninja -DCMAKE_MAKE_PROGRAM=$(abspath $(VENV)/bin/ninja) \
	    -DPython_EXECUTABLE=$(abspath $(PYTHON)) -DVOREL_WERROR=$(WERROR) $(BUILD_TYPE)
	$(VENV)/bin/cmake --build $(BUILD) -j $(JOBS)

cpp-test: build
	$(VENV)/bin/ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

py-test: build
	PYTHONPATH=$(BUILD)/python $(PYTHON) -m pytest -q -n $(JOBS) tests/python tests/scripts

# The seeded campaign of solid Booleans: N cases of seed SEED, a table of
# families and outcomes, then every failing case with the command that
# runs it again.
N    ?= 3000
SEED ?= 1
campaign: build
	PYTHONPATH=$(BUILD)/python $(PYTHON) tests/python/boolean_campaign.py --cases $(N) --seed $(SEED)

bench: setup
	scripts/system-packages libbenchmark-dev
	$(VENV)/bin/cmake -S . -B $(BUILD)/bench -G Ninja -DCMAKE_MAKE_PROGRAM=$(abspath $(VENV)/bin/ninja) \
	    -DCMAKE_BUILD_TYPE=Release -DVOREL_BUILD_BENCH=ON -DVOREL_BUILD_TESTS=OFF -DVOREL_BUILD_PYTHON=OFF \
	    -DVOREL_WERROR=$(WERROR)
	$(VENV)/bin/cmake --build $(BUILD)/bench -j $(JOBS)

setup: $(VENV)/.ready

$(VENV)/.ready: pyproject.toml scripts/find-python scripts/system-packages
	scripts/system-packages $(SYSTEM_PACKAGES)
	rm -rf $(VENV)
	"$$(scripts/find-python)" -m venv $(VENV)
	$(PYTHON) -m pip install -q --upgrade pip
	$(PYTHON) -m pip install -q "scikit-build-core>=0.10" "cmake>=3.26" ninja pytest pytest-xdist
	touch $@

clean:
	rm -rf $(BUILD)

# C++ tests under the address and undefined-behaviour sanitizers (not in CI:
# a second build of the kernel).
sanitize: setup
	$(VENV)/bin/cmake -S . -B $(BUILD)/sanitize -G Ninja -DCMAKE_MAKE_PROGRAM=$(abspath $(VENV)/bin/ninja) \
	    -DCMAKE_BUILD_TYPE=Debug -DVOREL_SANITIZE=ON -DVOREL_BUILD_PYTHON=OFF
	$(VENV)/bin/cmake --build $(BUILD)/sanitize -j $(JOBS)
	$(VENV)/bin/ctest --test-dir $(BUILD)/sanitize --output-on-failure -j $(JOBS)

# Long mutation fuzz runs of the STEP and model JSON readers under the
# sanitizers (not in CI): a million mutated texts each instead of the few
# thousand of `make test`.
FUZZ_ITERATIONS ?= 1000000
fuzz: setup
	$(VENV)/bin/cmake -S . -B $(BUILD)/sanitize -G Ninja -DCMAKE_MAKE_PROGRAM=$(abspath $(VENV)/bin/ninja) \
	    -DCMAKE_BUILD_TYPE=Debug -DVOREL_SANITIZE=ON -DVOREL_BUILD_PYTHON=OFF
	$(VENV)/bin/cmake --build $(BUILD)/sanitize -j $(JOBS) --target vorel_exchange_step_tests vorel_model_tests
	VOREL_FUZZ_ITERATIONS=$(FUZZ_ITERATIONS) $(BUILD)/sanitize/tests/cpp/vorel_exchange_step_tests \
	    --gtest_filter='*Fuzz*'
	VOREL_FUZZ_ITERATIONS=$(FUZZ_ITERATIONS) $(BUILD)/sanitize/tests/cpp/vorel_model_tests --gtest_filter='*Fuzz*'

# Rewrites the C++ sources and headers in the layout of .clang-format.
format:
	scripts/system-packages $(CLANG_FORMAT)
	@echo "$(CLANG_FORMAT) -i <the .cpp and .h files in $(CXX_DIRS)>"
	@$(CLANG_FORMAT) -i $(CXX_FILES)

# Fails on any C++ file that `make format` would change, or on an include
# that reaches up the layer order of src/CMakeLists.txt; part of `make test`.
format-check:
	scripts/check-layers
	scripts/system-packages $(CLANG_FORMAT)
	@echo "$(CLANG_FORMAT) --dry-run -Werror <the .cpp and .h files in $(CXX_DIRS)>"
	@$(CLANG_FORMAT) --dry-run -Werror $(CXX_FILES) || \
	    { echo "error: C++ files not in the layout of .clang-format; run 'make format'" >&2; exit 1; }

# The format check, a build of the libraries with clang, then the checks of
# .clang-tidy over every translation unit of the compile database (tests,
# bindings and benchmarks included). Slower than a build: not part of
# `make test`.
lint: format-check setup
	scripts/system-packages $(CLANG_TIDY) $(CLANG) libbenchmark-dev
	$(VENV)/bin/cmake -S . -B $(BUILD)/clang -G Ninja -DCMAKE_MAKE_PROGRAM=$(abspath $(VENV)/bin/ninja) \
	    -DCMAKE_CXX_COMPILER=clang++-19 -DVOREL_BUILD_TESTS=OFF -DVOREL_BUILD_PYTHON=OFF \
	    -DVOREL_WERROR=$(WERROR)
	$(VENV)/bin/cmake --build $(BUILD)/clang -j $(JOBS)
	$(VENV)/bin/cmake -S . -B $(BUILD)/lint -G Ninja -DCMAKE_MAKE_PROGRAM=$(abspath $(VENV)/bin/ninja) \
	    -DPython_EXECUTABLE=$(abspath $(PYTHON)) -DVOREL_BUILD_BENCH=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
	run-$(CLANG_TIDY) -p $(BUILD)/lint -j $(JOBS) -quiet -clang-tidy-binary $$(command -v $(CLANG_TIDY)) \
	    '^$(CURDIR)/(src|bindings|tests|bench)/'
