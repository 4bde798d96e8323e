# The two commands a newcomer needs: `make run` and `make test`. Both install
# what is missing first (scripts/setup), then build.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# ctest -R / -E filters, e.g. make test TESTS=Lifecycle
TESTS ?=

.PHONY: setup build run test bench clean

setup:
	@bash scripts/setup

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ] && ! echo " $(ARGS) " | grep -q -- ' --headless '; then \
		./$(BUILD)/quiv $(ARGS) || true; \
	else \
		./$(BUILD)/quiv $(ARGS); \
	fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(if $(TESTS),-R '$(TESTS)',)

bench: build
	./$(BUILD)/quiv_bench $(ARGS)

clean:
	rm -rf $(BUILD)
