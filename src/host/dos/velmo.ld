/* VELMO.COM. The code lies in the program's own segment from 100h on: first
   what stays resident, then the start-up code (the start-up folder, main.cpp,
   install_*.cpp, the UTF-8 and code page 437 conversions, which only the
   start-up's texts need on DOS, and the making and colouring of the list
   screen's form, the help image and the error box's frame), which is not
   kept (dos.mk fills in the start-up objects' list from its DOS_START_UP
   where the two EXCLUDE_FILEs below name it). The data lies in a
   segment of its own, which the start-up finds at the next paragraph after
   all the code: first what
   stays resident (read-only and initialised data, then the uninitialised
   data), then the start-up's own texts, which the entry moves there from the
   file, the start-up's heap and its stack.

   Going resident, the kernel moves the resident data down over the start-up
   code, to the paragraph after the resident code; near data pointers are
   offsets in the data segment and stay what they were. The memory beyond the
   resident data becomes the graphics save buffer (when the copy uses its own)
   and the pop-up stack above it. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(start)

/* The pop-up's stack. Compiled C++ needs more than the 256 bytes a pop-up in
   assembly would: the deepest run of commands measured in DOSBox (the error
   box over SAVE and PRINT, DIR, SORT, GET, MARK, dosbox_memory.sh) reaches
   about 600 bytes, and 256 more stay for the BIOS and the hardware interrupts
   that arrive on this stack, and some for paths the run does not take. */
velmo_popup_stack_bytes = 1024;
GRAPHICS_SAVE_BYTES = 2048;
START_UP_STACK_BYTES = 2048;
/* The start-up's own heap, for the texts it builds (the banner, the switches'
   messages), given up with the start-up. */
velmo_start_up_heap_bytes = 8192;

SECTIONS
{
  . = 0x100;
  .entry : { KEEP(*(.text.entry)) }
  .text : {
    /* The library's members of std:: (_ZNSt..., the strings' growth and the
       like) go with the start-up, which alone builds strings; a resident
       object's copy of one would otherwise be the one kept. */
    EXCLUDE_FILE(@START_UP_OBJECTS@)
      *(.text .text.[!_]* .text._[!Z]* .text._Z[!N]* .text._ZN[!S]* .text._ZNS[!t]*)
  }
  velmo_resident_code_paragraphs = ALIGN(., 16) / 16;

  .install_text ALIGN(16) : {
    *(.install)
    *(.text .text.*)
  }

  . = 0;
  .data : AT(ALIGN(LOADADDR(.install_text) + SIZEOF(.install_text), 16)) {
    /* virtual calls of the resident reach these, whoever built the object */
    *(.rodata._ZTV*)
    EXCLUDE_FILE(@START_UP_OBJECTS@) *(.rodata .rodata.*)
    *(.data .data.*)
  }
  __data_para = LOADADDR(.data) / 16;

  .bss (NOLOAD) : {
    . = ALIGN(16);
    velmo_bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    velmo_bss_end = .;
  }
  velmo_resident_data_end = .;

  .install_data velmo_resident_data_end : AT(LOADADDR(.data) + SIZEOF(.data)) {
    velmo_install_data_start = .;
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(.init_array .init_array.* .ctors .ctors.*))
    __init_array_end = .;
    . = ALIGN(2);
    velmo_install_data_end = .;
  }
  velmo_install_data_load = LOADADDR(.install_data) - LOADADDR(.data);

  .stack (NOLOAD) : {
    . = ALIGN(16);
    velmo_start_up_heap = .;
    . += velmo_start_up_heap_bytes;
    . = ALIGN(16);
    . += START_UP_STACK_BYTES;
    velmo_stack_top = .;
  }
  velmo_image_end = .;
  /* All that the start-up run needs, in paragraphs from the prefix. */
  velmo_image_paragraphs = LOADADDR(.data) / 16 + (velmo_image_end + 15) / 16;
  /* DOS loads at most 0FF00h bytes of a .COM file and puts a zero word at
     offset 0FFFEh of its segment, where the program's return address goes:
     the file may fill the segment from 100h up to that word. make dos
     reports how far below this the file is. */
  velmo_com_bytes_limit = 0xFFFE - 0x100;
  ASSERT(LOADADDR(.install_data) + SIZEOF(.install_data) - 0x100 <= velmo_com_bytes_limit,
         "VELMO.COM is too large for DOS to load as a .COM program")
  ASSERT(velmo_image_end <= 0x10000, "the data, the state and the start-up stack must fit in one segment")
  ASSERT(velmo_resident_data_end + GRAPHICS_SAVE_BYTES + velmo_popup_stack_bytes <= 0x10000,
         "the resident data, the graphics save buffer and the pop-up stack must fit in one segment")

  /* Going resident runs on the start-up stack while it writes the moved data
     and the pop-up stack: the start-up's code and texts, lying between, keep
     them apart. */
  ASSERT((LOADADDR(.data) - velmo_resident_code_paragraphs * 16) + ADDR(.stack) >=
         velmo_resident_data_end + GRAPHICS_SAVE_BYTES + velmo_popup_stack_bytes,
         "going resident would overwrite the stack it runs on")

  /* What stays resident of a copy with its own graphics save buffer, counted in
     paragraphs from the program segment prefix: up to the pop-up stack's top,
     plus one paragraph, rounded down. Another copy's buffer saves 128 of them. */
  velmo_resident_paragraphs = velmo_resident_code_paragraphs +
      (velmo_resident_data_end + GRAPHICS_SAVE_BYTES + velmo_popup_stack_bytes + 16) / 16;
  /* A resident program DOS 1.x can keep (interrupt 27h), and one that leaves
     room in an upper memory block: 64 KiB at most. */
  velmo_resident_paragraphs_limit = 0x1000;
  ASSERT(velmo_resident_paragraphs <= velmo_resident_paragraphs_limit,
         "what stays resident must not pass 64 KiB")

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gnu*) *(.fini_array*) *(.dtors*) }
}

/* Nothing that stays resident may reach the start-up's code or texts. */
NOCROSSREFS_TO(.install_text .text .data)
NOCROSSREFS_TO(.install_data .entry .text .data)
