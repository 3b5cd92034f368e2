# VELMO.COM: the core's sources, unchanged, and src/host/dos, compiled for a
# 386 in real mode. Included by the top Makefile; `make dos` builds it.
DOS_PACKAGES := g++-multilib nasm
DOS_BUILD    := build-dos
include src/layers.mk
DOS_CORE     := $(foreach d,$(VELMO_CORE_LAYERS),$(wildcard src/$(d)/*.cpp))
DOS_HOST     := $(wildcard src/host/dos/*.cpp src/host/dos/portable/*.cpp)
# The start-up's objects come last, so that the linker keeps the resident
# objects' copies of the inline functions they share; the link script keeps
# their code and texts apart from the resident's (velmo.ld's
# @START_UP_OBJECTS@ is this list). On DOS only
# the start-up turns UTF-8 into code page 437 (the banner and its messages),
# and only the start-up builds the list screen's form, the help image and the
# error box's frame and colours them (the pop-up exchanges them, never builds
# them).
DOS_START_UP := $(filter src/startup/%,$(DOS_CORE)) src/console/cp437.cpp src/console/utf8.cpp \
                src/editor/screen_form.cpp src/editor/help_screen.cpp src/editor/velmo_state.cpp \
                src/resident/error_box_frame.cpp \
                src/host/dos/main.cpp $(wildcard src/host/dos/install_*.cpp)
DOS_OBJECTS  := $(patsubst src/%.cpp,$(DOS_BUILD)/obj/%.o,$(filter-out $(DOS_START_UP),$(DOS_CORE) $(DOS_HOST))) \
                $(DOS_BUILD)/obj/host/dos/entry.o $(patsubst src/%.cpp,$(DOS_BUILD)/obj/%.o,$(DOS_START_UP))

# Real mode wants: no position independence (Debian's default), no library
# calls the runtime does not have (memcpy would otherwise call itself), no
# unwinding tables, and every function and datum in a section of its own so
# that the linker keeps only what is reached. For size: -Oz (bytes before
# speed), arguments in registers (entry.asm's side keeps the stack,
# dos_calls.h), and a stack kept to 4-byte alignment, all that a 386's code
# wants of it.
# The version is the project's, as CMakeLists.txt declares it.
DOS_VERSION  := $(shell sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
DOS_CXXFLAGS := -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-pie \
                -Oz -std=c++20 -fno-tree-loop-distribute-patterns -fno-builtin \
                -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fomit-frame-pointer \
                -mpreferred-stack-boundary=2 -mregparm=3 \
                -ffunction-sections -fdata-sections -DNDEBUG -DVELMO_SMALL_RESIDENT -DVELMO_VERSION='"$(DOS_VERSION)"' -Wall -Wextra -Isrc -MMD -MP

.PHONY: dos dos-deps

dos-deps:
	@$(MAKE) --no-print-directory deps PACKAGES="$(DOS_PACKAGES)"

dos: dos-deps
	@$(MAKE) --no-print-directory $(DOS_BUILD)/VELMO.COM

$(DOS_BUILD)/obj/%.o: src/%.cpp src/host/dos/dos.mk
	@mkdir -p $(dir $@)
	g++ $(DOS_CXXFLAGS) -c $< -o $@

$(DOS_BUILD)/obj/host/dos/entry.o: src/host/dos/entry.asm
	@mkdir -p $(dir $@)
	nasm -f elf32 -o $@ $<

# The link script names the start-up's objects as DOS_START_UP does, so that
# the list is written once, here.
DOS_START_UP_PATTERNS := $(patsubst src/%.cpp,*/obj/%.o,$(DOS_START_UP))
$(DOS_BUILD)/velmo.ld: src/host/dos/velmo.ld src/host/dos/dos.mk
	@mkdir -p $(dir $@)
	sed 's|@START_UP_OBJECTS@|$(DOS_START_UP_PATTERNS)|' $< >$@

$(DOS_BUILD)/VELMO.elf: $(DOS_OBJECTS) $(DOS_BUILD)/velmo.ld
	ld -m elf_i386 --gc-sections --no-check-sections -T $(DOS_BUILD)/velmo.ld -Map $(DOS_BUILD)/VELMO.map -o $@ $(DOS_OBJECTS)

$(DOS_BUILD)/VELMO.COM: $(DOS_BUILD)/VELMO.elf
	objcopy -O binary $< $@
	@symbol() { echo $$(( 0x$$(nm $< | sed -n "s/ . $$1\$$//p") )); }; \
	  bytes=$$(stat -c %s $@); limit=$$(symbol velmo_com_bytes_limit); \
	  paragraphs=$$(symbol velmo_resident_paragraphs); most=$$(symbol velmo_resident_paragraphs_limit); \
	  echo "VELMO.COM: $$bytes bytes, $$((limit - bytes)) below the $$limit that DOS loads as a .COM program"; \
	  echo "resident: $$paragraphs paragraphs ($$((paragraphs * 16)) bytes)," \
	       "$$((paragraphs - 128)) ($$((paragraphs * 16 - 2048)) bytes) with another copy's graphics save buffer;" \
	       "at most $$most ($$((most * 16)) bytes)"

-include $(DOS_OBJECTS:.o=.d)
