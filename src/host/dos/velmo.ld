/* VELMO.COM: the code in the program's own segment from 100h on, and the
   data, the uninitialised data and the stack in a segment of their own that
   starts at the next paragraph after the code (the entry sets it up). */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(start)

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.entry))
    *(.text .text.*)
  }
  __code_end = .;

  . = 0;
  .data : AT(ALIGN(LOADADDR(.text) + SIZEOF(.text), 16)) {
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(.init_array .init_array.* .ctors .ctors.*))
    __init_array_end = .;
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
  .stack (NOLOAD) : {
    velmo_stack_bottom = .;
    . += 4096;
    velmo_stack_top = .;
  }
  velmo_image_end = .;
  /* What stays resident, counted in paragraphs from the program segment prefix. */
  velmo_resident_paragraphs = (LOADADDR(.data) + velmo_image_end + 15) / 16;
  ASSERT(velmo_image_end <= 0x10000, "the data, the state and the stack must fit in one segment")

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gnu*) *(.fini_array*) *(.dtors*) }
}
