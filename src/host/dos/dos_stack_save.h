// What the start-up learns of the DOS below it, and what each pop-up keeps of
// the DOS state of the program it interrupts and writes back before resuming.
#pragma once
#include <cstdint>

namespace velmo {

struct FarPointer {
  std::uint16_t offset = 0, segment = 0;
};

struct DosSaveArea {
  bool dos2_or_later = true;
  // DOS 1.x: the word in which DOS keeps its caller's SP, SS's following it.
  // Left 0:0 when not found: the first four bytes of memory are then kept and
  // written back unchanged.
  FarPointer sp_save_pointer;
  std::uint16_t saved_sp_save_words[2] = {};
  // The interrupted program's disk transfer address, which the pop-up's
  // directory searches and record calls move into the resident program.
  // DOS 1.x cannot tell it (2Fh came with DOS 2.0), so there it is not kept.
  FarPointer saved_transfer_address;
};

// At the start of a pop-up, before its first DOS call; and after its last.
void save_interrupted_dos(DosSaveArea& dos);
void restore_interrupted_dos(const DosSaveArea& dos);

}  // namespace velmo
