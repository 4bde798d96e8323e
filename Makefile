# The two commands a newcomer needs: `make run` and `make test`. Both install
# what is missing first (scripts/setup), then build: `make run` only the game,
# the authoring tool and the rendered music; `make test` (and `make build`)
# everything, the tests and benchmarks too. `make install PREFIX=DIR` puts the
# game under DIR (bin/ stripped, share/quiv/, a desktop entry; default /usr/local).
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# ctest -R / -E filters, e.g. make test TESTS=Lifecycle
TESTS ?=
PREFIX ?= /usr/local

.PHONY: setup build game run test bench install clean

setup:
	@bash scripts/setup

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

game: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target quiv quiv-author quiv-pack-music music

run: game
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ] && ! echo " $(ARGS) " | grep -q -- ' --headless '; then \
		./$(BUILD)/quiv $(ARGS) || true; \
	else \
		./$(BUILD)/quiv $(ARGS); \
	fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(if $(TESTS),-R '$(TESTS)',)

bench: build
	./$(BUILD)/quiv_bench $(ARGS)

# Stripped: the build keeps its debug data (RelWithDebInfo), some 30 times the programs' own size.
install: game
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

clean:
	rm -rf $(BUILD)
