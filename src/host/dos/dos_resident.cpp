#include "host/dos/dos_resident.h"

#include <initializer_list>

#include "commands/commands.h"
#include "host/dos/dos_calls.h"
#include "host/dos/dos_clock.h"
#include "host/dos/kernel_data.h"

namespace velmo {

namespace {

DosResident* the_resident = nullptr;

constexpr int BREAK_VECTOR = 0x23;
constexpr int CRITICAL_ERROR_VECTOR = 0x24;

struct Vector {
  std::uint16_t offset = 0, segment = 0;
};

// Reads and replaces a vector with interrupts off, so that no interrupt comes
// through a half-written one.
Vector exchange_vector(int number, Vector replacement) {
  const auto at = static_cast<std::uint16_t>(number * 4);
  asm volatile("cli");
  const Vector old{far_peek(0, at), far_peek(0, static_cast<std::uint16_t>(at + 2))};
  far_poke(0, at, replacement.offset);
  far_poke(0, static_cast<std::uint16_t>(at + 2), replacement.segment);
  asm volatile("sti");
  return old;
}

Vector own_vector(void (*handler)()) {
  return {static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(handler)), velmo_code_segment()};
}

}  // namespace

void set_resident(DosResident& resident) { the_resident = &resident; }

constexpr NameQueryArea make_name_area() {
  NameQueryArea area{0, 0, {}};
  for (int i = 0; i < NAME_LENGTH; ++i) area.name[i] = PROGRAM_NAME[i];
  return area;
}

constexpr SignatureArea make_signature_area() {
  SignatureArea area{0, 0, {}, 0, {}};
  for (int i = 0; i < KIT_SIGNATURE_LENGTH; ++i) area.kit_signature[i] = KIT_SIGNATURE[i];
  return area;
}

// Device failures and Ctrl-Break belong to the pop-up while it runs: the
// critical-error handler answers Fail and the pop-up's own box asks the user.
void DosResident::run() {
  save_interrupted_dos(dos_);
  DosClock clock;
  Popup popup{state_, screen_, keys_, clock, *this, editor_hooks()};
  popup.files = dos_.dos2_or_later ? static_cast<FileStore*>(&files_) : &records_;
  popup.printer = &printer_;
  const Vector old_break = exchange_vector(BREAK_VECTOR, own_vector(velmo_break_handler));
  const Vector old_critical =
      exchange_vector(CRITICAL_ERROR_VECTOR, own_vector(velmo_critical_error_handler));
  run_popup(popup);
  exchange_vector(CRITICAL_ERROR_VECTOR, old_critical);
  exchange_vector(BREAK_VECTOR, old_break);
  restore_interrupted_dos(dos_);
}

void DosResident::resume_interrupted() {
  display_.show(screen_);
  display_.restore();
}

void DosResident::resume_with_hotkey() {
  velmo_pass_key_pending = 1;
  resume_interrupted();
}

// Through the BIOS, byte for byte: the start-up's text conversion is not kept,
// and these messages are plain ASCII.
[[noreturn]] void dos_fatal(const char* message) {
  for (const char* c : {"velmo: ", message, "\r\n"})
    for (; *c != 0; ++c) {
      Registers r;
      r.ax = static_cast<std::uint16_t>(0x0E00 | static_cast<std::uint8_t>(*c));
      interrupt<0x10>(r);
    }
  if (velmo_popup_active == 0) velmo_exit(1);
  for (;;) asm volatile("sti\n\thlt");
}

}  // namespace velmo

extern "C" {
constinit velmo::NameQueryArea velmo_name_area = velmo::make_name_area();
constinit velmo::SignatureArea velmo_signature_area = velmo::make_signature_area();
}

extern "C" void velmo_popup_entry() { velmo::the_resident->run(); }
