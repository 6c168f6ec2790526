# make run   - installs what is missing, builds the client, the data kit and the
#              loopback shard optimised (nothing else) and starts the client with
#              the shard (demo script) as its server
# make run-automation - the same with the test automation library asked for
#              (--automation-library); its "tour" logs in by itself, says a line, opens the
#              paperdoll and the chest, moves the paperdoll and walks four
#              steps; every event, act and answer goes to build/run/automation.log
# make test  - installs what is missing, builds with the sanitizers and runs every test
# make package - builds the Debian package (build/release/kestra_*.deb)
# make bench - builds optimised, runs the benchmarks and measures the client's footprint
# make fuzz  - builds the fuzz targets (clang, libFuzzer, sanitizers) and runs
#              each for FUZZ_SECONDS (default 60), in parallel over the cores
JOBS ?= $(shell nproc)
# WERROR=ON makes every compiler warning an error (CI sets it).
WERROR ?= OFF
CMAKE_FLAGS = -G Ninja -Wno-dev -DKO_WERROR=$(WERROR)

.PHONY: run run-automation test package bench fuzz deps configure-release build-release build-run build-test clean

deps:
	@tools/install-deps.sh

configure-release: deps
	@cmake -S . -B build/release $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DKO_BENCH=ON >/dev/null

build-release: configure-release
	@cmake --build build/release -j $(JOBS)

# What `make run` runs, and only that: the client, the data kit and the shard.
RUN_PROGRAMS = ko datakit shard
build-run: configure-release
	@cmake --build build/release -j $(JOBS) --target $(RUN_PROGRAMS)

# The demo installation, the settings store and the working folder (where
# the logs go) all stay under build/.
DEMO = build/demo
RUN_DIR = build/run

# The demo installation is written again whenever the kit is newer than it.
run: build-run
	@[ build/release/datakit -ot $(DEMO)/registry ] || KO_REGISTRY_FILE=$(CURDIR)/$(DEMO)/registry ./build/release/datakit --out $(DEMO) --register
	@mkdir -p $(RUN_DIR)
	@tools/run-demo.sh $(CURDIR)/build/release $(CURDIR)/$(DEMO) $(CURDIR)/$(RUN_DIR)

# The client loads the library it is asked for, from a folder no other user
# may change (it refuses one that another user could have written).
HIVE_DIR = $(RUN_DIR)/automation
run-automation: build-run
	@cmake --build build/release -j $(JOBS) --target hive_server
	@[ build/release/datakit -ot $(DEMO)/registry ] || KO_REGISTRY_FILE=$(CURDIR)/$(DEMO)/registry ./build/release/datakit --out $(DEMO) --register
	@mkdir -p $(HIVE_DIR)
	@chmod 0700 $(HIVE_DIR)
	@install -m 0755 build/release/hive/hive_server.so $(HIVE_DIR)/hive_server.so
	@rm -f $(RUN_DIR)/automation.log
	@HIVE_SCENARIO=tour HIVE_LOG=$(CURDIR)/$(RUN_DIR)/automation.log tools/run-demo.sh $(CURDIR)/build/release $(CURDIR)/$(DEMO) $(CURDIR)/$(RUN_DIR) --automation-library $(CURDIR)/$(HIVE_DIR)/hive_server.so

build-test: deps
	@cmake -S . -B build/test $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DKO_SANITIZE=ON >/dev/null
	@cmake --build build/test -j $(JOBS)

# The tests run on a virtual display, where the SDL window test opens its
# window (it is skipped where there is none).
XVFB_RUN = $(shell command -v xvfb-run >/dev/null && echo "xvfb-run -a -s '-screen 0 1024x768x24 -nolisten tcp'")

test: build-test
	cd build/test && $(XVFB_RUN) ctest --output-on-failure -j $(JOBS)

# What `cmake --install` puts in place (the client, the kit, the desktop entry
# and the icons), packed by CPack; dpkg-shlibdeps finds the dependencies.
package: configure-release
	@cmake --build build/release -j $(JOBS) --target ko datakit icons
	@cd build/release && cpack -G DEB

# The benchmarks, then the client's footprint on the demo installation
# (start-up, memory, idle CPU; headless and SDL on a virtual display).
bench: build-release
	@for b in build/release/bench_*; do [ -x "$$b" ] && "$$b"; done; true
	@tools/footprint.sh build/release

fuzz: deps
	@KO_WERROR=$(WERROR) tools/fuzz.sh

clean:
	rm -rf build
