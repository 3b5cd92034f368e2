/*
 * Keeps the part of DOS's state that a pop-up's own DOS calls would overwrite, and puts it back
 * afterwards. Both functions branch on the same version flag, so it must not change between them.
 */
#include "host/dos/dos_stack_save.h"

#include "host/dos/dos_calls.h"

namespace velmo {

void save_interrupted_dos(DosSaveArea& dos) {
  const FarPointer at = dos.sp_save_pointer;
  if (!dos.dos2_or_later) {
    dos.saved_sp_save_words[0] = far_peek(at.segment, at.offset);
    dos.saved_sp_save_words[1] = far_peek(at.segment, static_cast<std::uint16_t>(at.offset + 2));
    return;
  }
  std::uint16_t offset = 0, segment = 0;
  // 2Fh answers in ES:BX, so ES is copied out before the caller's own is popped.
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w1\n\tpopw %%es"
               : "=b"(offset), "=r"(segment)
               : "a"(static_cast<std::uint16_t>(0x2F00))
               : "memory", "cc");
  dos.saved_transfer_address = {offset, segment};
}

void restore_interrupted_dos(const DosSaveArea& dos) {
  const FarPointer at = dos.sp_save_pointer;
  if (!dos.dos2_or_later) {
    far_poke(at.segment, at.offset, dos.saved_sp_save_words[0]);
    far_poke(at.segment, static_cast<std::uint16_t>(at.offset + 2), dos.saved_sp_save_words[1]);
    return;
  }
  const FarPointer dta = dos.saved_transfer_address;
  std::uint16_t ax = 0x1A00;
  std::uint16_t segment = dta.segment;
  // 1Ah takes DS:DX; DS is changed only around the interrupt, as the compiled code needs its own.
  asm volatile("pushw %%ds\n\tmovw %w[segment], %%ds\n\tint $0x21\n\tpopw %%ds"
               : "+a"(ax), [segment] "+r"(segment)
               : "d"(dta.offset)
               : "memory", "cc");
}

}  // namespace velmo
