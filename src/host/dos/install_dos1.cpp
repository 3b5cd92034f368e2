/*
 * Asks DOS for its version and, below 2.0, scans the code behind interrupt 21h for the stack save
 * words, leaving both answers in the DosSaveArea.
 */
#include "host/dos/install_dos1.h"

#include "host/dos/dos_calls.h"
#include "host/dos/portable/stack_save_scan.h"

namespace velmo {

namespace {

// A vector takes four bytes, offset word first, so this one lies at 0:0084h.
constexpr std::uint16_t DOS_VECTOR = 0x21 * 4;

// Function 09h takes a text that ends in '$'.
void dos_print_line(const char* text) {
  // Room for CR, LF and '$'; the loop's bound cuts a longer text short to keep it.
  char line[sizeof DOS_NOT_RECOGNISED + 3];
  std::size_t n = 0;
  for (; text[n] != 0 && n + 3 < sizeof line; ++n) line[n] = text[n];
  line[n++] = '\r';
  line[n++] = '\n';
  line[n] = '$';
  Registers r;
  r.ax = 0x0900;
  r.dx = near_offset(line);
  dos(r);
}

}  // namespace

std::uint8_t dos_major_version() {
  Registers r;
  r.ax = 0x3000;
  dos(r);
  return r.al();
}

FarPointer find_dos_stack_save() {
  const FarPointer handler{far_peek(0, DOS_VECTOR), far_peek(0, DOS_VECTOR + 2)};
  // The extra bytes let a sequence starting at the last scanned position still fit whole.
  std::uint8_t code[SP_SAVE_SCAN_BYTES + SP_SAVE_SEQUENCE_BYTES - 1];
  for (std::uint16_t i = 0; i < sizeof code; ++i)
    code[i] = static_cast<std::uint8_t>(far_peek(handler.segment, static_cast<std::uint16_t>(handler.offset + i)));
  if (const auto offset = find_sp_save_offset(code)) return {*offset, handler.segment};
  dos_print_line(DOS_NOT_RECOGNISED);
  return {};
}

std::uint8_t find_dos_provisions(DosSaveArea& dos) {
  const std::uint8_t major = dos_major_version();
  dos.dos2_or_later = major >= 2;
  // From 2.0 on the pointer is left as it was.
  if (!dos.dos2_or_later) dos.sp_save_pointer = find_dos_stack_save();
  return major;
}

}  // namespace velmo
