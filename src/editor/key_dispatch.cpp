#include <array>

#include "console/drawing.h"
#include "editor/key_loop.h"
#include "editor/leaving.h"
#include "editor/list_screen.h"
#include "editor/popup.h"

namespace velmo {

namespace {

struct KeyBinding {
  std::uint8_t code;
  KeyHandler handler;
};

constexpr std::uint8_t ESC = 0x1B;

// Keys with an ASCII code, by that code.
constexpr std::array ascii_bindings{
    KeyBinding{ESC, leave_list},
};

// Keys without one, by scan code. The pop-up key is matched apart: its scan
// code is a setting.
constexpr std::array<KeyBinding, 0> extended_bindings{};

template <std::size_t N>
KeyHandler find_binding(const std::array<KeyBinding, N>& bindings, std::uint8_t code) {
  for (const KeyBinding& binding : bindings)
    if (binding.code == code) return binding.handler;
  return nullptr;
}

}  // namespace

KeyHandler key_handler(const Popup& p, bool has_ascii, std::uint8_t code) {
  KeyHandler handler = has_ascii ? find_binding(ascii_bindings, code)
                                 : find_binding(extended_bindings, code);
  if (handler != nullptr) return handler;
  if (!has_ascii && code == p.v.settings.hotkey_scan_code) return leave_list;
  return refuse_key;
}

void refuse_key(Popup& p) {
  beep(p.screen);
  refresh_step(p);
}

}  // namespace velmo
