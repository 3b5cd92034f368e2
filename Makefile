# Quick start: `make run` and `make test`. Both install the Debian packages the
# project needs (when missing), then configure and build what they run.

# What building and running the program needs: `make run`, `make install` and
# `make deb` install these alone. ncurses-base brings the terminfo entries that
# velmo reads for the keys of the terminal it runs in.
PACKAGES := build-essential cmake pkg-config libvterm-dev ncurses-base
# What the tests add: GoogleTest; tmux, less and screen to run under velmo;
# clang and libclang-rt-14-dev (libFuzzer's and the sanitizers' runtimes) for
# the fuzz targets; g++-multilib and nasm build VELMO.COM, which the tests run
# in dosbox; lintian checks the package; vim is the full-screen program that a
# resize under the list is tried with; xvfb, xdotool and x11-apps (xwd) run
# and type at the terminal emulators xterm (with xfonts-base's fonts), st
# (stterm), mlterm and urxvt (rxvt-unicode) and read their screens.
TEST_PACKAGES := googletest libgtest-dev tmux less ncurses-bin screen \
                 clang libclang-rt-14-dev g++-multilib nasm dosbox lintian vim \
                 xvfb xdotool x11-apps xterm xfonts-base stterm mlterm rxvt-unicode
# dtach is only for the benchmarks' comparison: `make bench` installs it, `make test` never needs it.
BENCH_PACKAGES := dtach

# Two builds, each in its own directory: build/ is make test's (Debug, under
# AddressSanitizer and UndefinedBehaviorSanitizer, every test); build-run/ is
# the program alone, optimised and without sanitizers, for make run, install
# and deb.
BUILD    := build
PROGRAM_BUILD := build-run
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

PREFIX  ?= /usr/local
DESTDIR ?=
DEB_DIR ?= .
# The package's Maintainer field and its changelog's signature.
DEB_MAINTAINER ?= velmo maintainers <maintainers@users.noreply.c-seed-0c4429e7.example>

.PHONY: all deps test-deps bench-deps build program run test install uninstall deb bench fuzz soak clean

all: build

deps: WANTED = $(PACKAGES)
test-deps: WANTED = $(PACKAGES) $(TEST_PACKAGES)
bench-deps: WANTED = $(PACKAGES) $(TEST_PACKAGES) $(BENCH_PACKAGES)
deps test-deps bench-deps:
	@missing=""; \
	for p in $(WANTED); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	  else \
	    echo "velmo needs these Debian packages:$$missing"; \
	    echo "install them with:  sudo apt-get update && sudo apt-get install -y$$missing"; \
	    exit 1; \
	  fi; \
	fi

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: test-deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(PROGRAM_BUILD)/CMakeCache.txt:
	cmake -S . -B $(PROGRAM_BUILD) -DCMAKE_BUILD_TYPE=Release -DVELMO_SANITIZE=OFF -DVELMO_TESTS=OFF

program: deps $(PROGRAM_BUILD)/CMakeCache.txt
	cmake --build $(PROGRAM_BUILD) -j $(JOBS) --target velmo

run: program
	$(PROGRAM_BUILD)/velmo

# The packaging tests install and package the optimised program.
test: build program
	cd $(BUILD) && VELMO_PROGRAM_BUILD=$(abspath $(PROGRAM_BUILD)) \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

# The version is the program's own (velmo --version), read once it is built.
VERSION = $(shell $(PROGRAM_BUILD)/velmo --version | cut -d' ' -f2)
BINDIR  = $(DESTDIR)$(PREFIX)/bin
MAN1DIR = $(DESTDIR)$(PREFIX)/share/man/man1
DOCDIR  = $(DESTDIR)$(PREFIX)/share/doc/velmo

install: program
	install -d $(BINDIR) $(MAN1DIR) $(DOCDIR)
	install -m 755 -s $(PROGRAM_BUILD)/velmo $(BINDIR)/velmo
	sed 's/@VERSION@/$(VERSION)/' doc/velmo.1 >$(MAN1DIR)/velmo.1
	chmod 644 $(MAN1DIR)/velmo.1
	install -m 644 README.md CHANGELOG.md $(DOCDIR)/

uninstall:
	rm -f $(BINDIR)/velmo $(MAN1DIR)/velmo.1 $(DOCDIR)/README.md $(DOCDIR)/CHANGELOG.md
	if [ -d $(DOCDIR) ]; then rmdir $(DOCDIR); fi

# velmo_VERSION_ARCH.deb in DEB_DIR, from an install into a scratch tree.
deb: program
	rm -rf $(PROGRAM_BUILD)/deb-root
	$(MAKE) --no-print-directory install DESTDIR=$(abspath $(PROGRAM_BUILD))/deb-root PREFIX=/usr
	packaging/make_deb.sh $(PROGRAM_BUILD)/deb-root $(DEB_DIR) "$(DEB_MAINTAINER)"

bench: bench-deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVELMO_SANITIZE=OFF -DVELMO_BENCH=ON
	cmake --build build-release -j $(JOBS)
	./build-release/bench/velmo_bench; s1=$$?; \
	./build-release/bench/velmo_editor_bytes; s2=$$?; \
	./build-release/bench/velmo_file_bench; s3=$$?; \
	./build-release/bench/velmo_tracker_bench; s4=$$?; \
	exit $$((s1 | s2 | s3 | s4))

# Each fuzz target (one per folder of fuzz/corpus) runs FUZZ_SECONDS on a copy of
# its seed corpus, so the committed seeds stay as they are; a crash, or an input
# that takes over ten seconds, leaves its reproducer in build-fuzz/.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := $(notdir $(wildcard fuzz/corpus/*))

fuzz: test-deps
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVELMO_SANITIZE=OFF -DVELMO_TESTS=OFF -DVELMO_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	@for t in $(FUZZ_TARGETS); do \
	  rm -rf build-fuzz/corpus/$$t && mkdir -p build-fuzz/corpus/$$t && \
	  cp fuzz/corpus/$$t/* build-fuzz/corpus/$$t/ && \
	  echo "== $$t: $(FUZZ_SECONDS) s" && \
	  ( cd build-fuzz && ./fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 \
	      corpus/$$t ) || exit 1; \
	done

# Not part of `make test`: ten minutes by default; `make soak SOAK_SECONDS=60`
# for a short one.
SOAK_SECONDS ?= 600
soak: test-deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVELMO_SANITIZE=OFF -DVELMO_BENCH=ON
	cmake --build build-release -j $(JOBS) --target velmo_soak
	./build-release/bench/velmo_soak --seconds $(SOAK_SECONDS)

include src/host/dos/dos.mk

clean:
	rm -rf $(BUILD) $(PROGRAM_BUILD) build-release build-fuzz build-dos
