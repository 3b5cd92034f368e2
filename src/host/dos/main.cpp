// velmo for DOS: the start-up run. Reads the switches from the command tail,
// shows the banner, and either reports the copy already resident or hooks the
// keyboard interrupt and stays resident.
#include <cstdint>
#include <string_view>

#include "console/cp437.h"
#include "console/utf8.h"
#include "host/dos/dos_calls.h"
#include "host/dos/dos_resident.h"
#include "host/dos/kernel_data.h"
#include "host/dos/install_dos1.h"
#include "startup/startup.h"

namespace velmo {

namespace {

DosResident resident;

// Interrupt 24h's Fail answer came with DOS 3.0; DOS 1.x and 2.x know only
// Ignore, Retry and Abort, and what they make of another answer is theirs to
// choose (DOS 1.x ends the program, the one the pop-up interrupted). There the
// handler answers Ignore, and the error's code, which it keeps either way,
// fails the call all the same.
constexpr std::uint8_t CRITICAL_IGNORE = 0;
constexpr std::uint8_t FIRST_DOS_WITH_FAIL = 3;

void print_char(char c) {
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x0E00 | static_cast<std::uint8_t>(c));
  interrupt<0x10>(r);
}

// The start-up's texts are UTF-8; the screen shows code page 437.
void print_text(std::string_view text) {
  while (!text.empty()) {
    const Utf8Sequence s = utf8_sequence(text);
    const std::size_t length = s.length == 0 ? 1 : s.length;
    int code = s.kind == Utf8Sequence::Kind::Valid ? unicode_to_cp437(s.code_point) : '?';
    if (code < 0) code = '?';
    if (code == '\n') print_char('\r');
    print_char(static_cast<char>(code));
    text.remove_prefix(length);
  }
}

// The command tail in the program segment prefix, as one word for the splitter.
void read_command_tail(char* tail, std::size_t room) {
  const std::uint16_t length = far_peek(velmo_psp_segment, 0x80) & 0xFF;
  std::size_t i = 0;
  for (; i < length && i + 1 < room; ++i)
    tail[i] = static_cast<char>(far_peek(velmo_psp_segment, static_cast<std::uint16_t>(0x81 + i)));
  tail[i] = 0;
}

}  // namespace

}  // namespace velmo

extern "C" {
// The linker's layout: each symbol's address is its value.
extern char velmo_resident_code_paragraphs[];
extern char velmo_resident_data_end[];
extern char velmo_popup_stack_bytes[];
extern unsigned char velmo_start_up_heap[];
extern char velmo_start_up_heap_bytes[];
}

namespace velmo {

std::uint16_t link_value(const char* symbol) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(symbol));
}

// Where another resident copy's graphics save buffer is, if one answers the
// signature query; the oldest copy answers last and wins.
bool borrow_graphics_save_buffer() {
  velmo_signature_area.graphics_save_segment = 0;
  Registers r;
  r.ax = 0x02FF;
  r.bx = near_offset(velmo_signature_area.kit_signature);
  r.dx = SIGNATURE_QUERY_LENGTH;
  interrupt<0x16>(r);
  return velmo_signature_area.graphics_save_segment != 0;
}

// Whether a copy with this name and hotkey answers the name query.
bool query_installed(std::uint8_t hotkey) {
  velmo_name_area.flag = 0;
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x0200 | hotkey);
  r.bx = near_offset(velmo_name_area.name);
  r.dx = NAME_LENGTH;
  interrupt<0x16>(r);
  return velmo_name_area.flag != 0;
}

}  // namespace velmo

namespace velmo {

// What the start-up run leaves behind: the hotkey and the resident copy for
// the keyboard hook, and in the memory the start-up took
// the graphics save buffer (unless another resident copy lends its own) and
// the pop-up stack above it.
[[noreturn]] void install_resident(std::uint8_t hotkey) {
  velmo_hotkey = hotkey;
  set_resident(resident);
  std::uint16_t stack_bottom = link_value(velmo_resident_data_end);
  if (!borrow_graphics_save_buffer()) {
    velmo_signature_area.graphics_save_offset = stack_bottom;
    velmo_signature_area.graphics_save_segment =
        static_cast<std::uint16_t>(velmo_psp_segment + link_value(velmo_resident_code_paragraphs));
    stack_bottom = static_cast<std::uint16_t>(stack_bottom + GRAPHICS_SAVE_BYTES);
  }
  velmo_popup_stack_bottom = stack_bottom;
  velmo_popup_stack_top = static_cast<std::uint16_t>(stack_bottom + link_value(velmo_popup_stack_bytes));
  // Counted from the program segment prefix up to the stack's top, one
  // paragraph more, rounded down.
  velmo_go_resident(static_cast<std::uint16_t>(link_value(velmo_resident_code_paragraphs) +
                                               (velmo_popup_stack_top + 16) / 16));
}

}  // namespace velmo

extern "C" void (*__init_array_start[])();
extern "C" void (*__init_array_end[])();

extern "C" void dos_main() {
  using namespace velmo;
  for (auto* constructor = __init_array_start; constructor != __init_array_end; ++constructor)
    (*constructor)();
  VelmoState& state = resident.state();
  use_heap(velmo_start_up_heap, link_value(velmo_start_up_heap_bytes));
  char tail[128];
  read_command_tail(tail, sizeof tail);
  const char* argv[] = {"VELMO", tail};
  // DOS takes the switches alone: --help and the like are the terminal's.
  const StartupPlan plan = read_switches_only(2, argv, state);
  print_text(plan.messages);
  print_text(banner_head());
  const std::uint8_t hotkey = state.settings.hotkey_scan_code;
  const bool installed = query_installed(hotkey);
  print_text(banner_tail(installed, hotkey));
  if (installed) velmo_exit(0);

  if (find_dos_provisions(resident.dos()) < FIRST_DOS_WITH_FAIL) velmo_critical_answer = CRITICAL_IGNORE;
  install_resident(hotkey);
}
