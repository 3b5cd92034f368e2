// Calls into DOS and the BIOS, and memory outside the program's own segment.
// The program runs with DS = ES = SS: a call that takes a buffer takes it there.
#pragma once
#include <cstddef>
#include <cstdint>

namespace velmo {

struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  bool carry = false;  // set by DOS on failure
  bool zero = false;   // the zero flag on return (the keyboard's "no key waiting")
  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  std::uint8_t al() const { return static_cast<std::uint8_t>(ax); }
};

template <int VECTOR>
inline void interrupt(Registers& r) {
  asm volatile(
      "int %[vector]\n\t"
      "setc %[carry]\n\t"
      "setz %[zero]"
      : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di),
        [carry] "=m"(r.carry), [zero] "=m"(r.zero)
      : [vector] "i"(VECTOR)
      : "memory", "cc");
}

inline void dos(Registers& r) { interrupt<0x21>(r); }

// Offsets in the program's own data are 16-bit pointers here.
inline std::uint16_t near_offset(const void* p) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
}

inline std::uint16_t far_peek(std::uint16_t segment, std::uint16_t offset) {
  std::uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %0"
               : "=r"(value)
               : "r"(segment), "r"(static_cast<std::uint32_t>(offset))
               : "memory");
  return value;
}

inline void far_poke(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  asm volatile("movw %w0, %%fs\n\tmovw %w1, %%fs:(%k2)"
               :
               : "r"(segment), "r"(value), "r"(static_cast<std::uint32_t>(offset))
               : "memory");
}

// Where operator new takes its memory from now on; what the old arena held
// must not be used or given back any more.
void use_heap(unsigned char* memory, std::size_t bytes);

// Ends the program with a message: at start-up back to DOS, during a pop-up
// (where no way back is safe any more) the machine stops.
[[noreturn]] void dos_fatal(const char* message);

}  // namespace velmo

// The compiled code passes arguments in registers among itself; what entry.asm
// calls, and what it defines for C++ to call, takes them on the stack.
#define VELMO_ASM_CALL __attribute__((regparm(0)))

// The entry's and the handlers' side (entry.asm).
extern "C" {
extern std::uint16_t velmo_psp_segment;
extern std::uint8_t velmo_popup_active;
extern std::uint8_t velmo_pass_key_pending;
extern std::uint8_t velmo_hotkey;
extern std::uint16_t velmo_critical_code;  // FFFFh: no critical error since it was last taken
extern std::uint8_t velmo_critical_answer;  // what the critical-error handler answers DOS
[[noreturn]] VELMO_ASM_CALL void velmo_exit(int code);
VELMO_ASM_CALL std::uint16_t velmo_code_segment();
extern std::uint16_t velmo_popup_stack_bottom;
extern std::uint16_t velmo_popup_stack_top;
// Moves the resident data down over the start-up code, takes the keyboard
// interrupt and stays resident with this many paragraphs.
[[noreturn]] VELMO_ASM_CALL void velmo_go_resident(std::uint16_t paragraphs);
// Interrupt handlers: only their addresses are taken.
void velmo_break_handler();
void velmo_critical_error_handler();
// What the entry calls: the start-up run, and each pop-up on its own stack.
VELMO_ASM_CALL void dos_main();
VELMO_ASM_CALL void velmo_popup_entry();
}
