// DOS 1.x keeps the stack of the program inside a DOS call in two words of
// its own code segment, so a pop-up that calls DOS from inside another call
// overwrites them; the kernel finds the words once, at installation, by the
// two instructions at the start of the DOS function handler that store SP and
// then SS there, and puts them back after each pop-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmo {

// The handler's first bytes that are searched for the byte 2Eh, and how many
// more a sequence that begins in them may need.
inline constexpr std::size_t SP_SAVE_SCAN_BYTES = 64;
inline constexpr std::size_t SP_SAVE_SEQUENCE_BYTES = 10;

// 2Eh 89h 26h x x 2Eh 8Ch 16h y y with y = x + 2 (mov cs:[x],sp; mov cs:[x+2],ss),
// beginning in the first SP_SAVE_SCAN_BYTES of code (which holds at least
// that many bytes and SP_SAVE_SEQUENCE_BYTES - 1 more): the offset x of the
// SP word, or nothing.
// Only the start-up runs it: it is not kept in the resident program.
constexpr std::optional<std::uint16_t> find_sp_save_offset(const std::uint8_t* code) {
  auto word_at = [](const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); };
  for (std::size_t at = 0; at < SP_SAVE_SCAN_BYTES; ++at) {
    const std::uint8_t* c = code + at;
    if (c[0] == 0x2E && c[1] == 0x89 && c[2] == 0x26 && c[5] == 0x2E && c[6] == 0x8C && c[7] == 0x16 &&
        word_at(c + 8) == static_cast<std::uint16_t>(word_at(c + 3) + 2))
      return word_at(c + 3);
  }
  return std::nullopt;
}

inline constexpr char DOS_NOT_RECOGNISED[] = "< Warning: Can't find MSDOS, please install before other programs >";

}  // namespace velmo
