// A pop-up on in-memory parts: a plain Screen, scripted keys, a fixed clock and a
// kernel that records its calls. Keys also photograph the screen each time the
// editor waits for one, so that a test sees what the user saw.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "commands/commands.h"
#include "console/window.h"
#include "editor/popup.h"
#include "support/fake_kernel.h"
#include "support/memory_console.h"

namespace velmo::testing {

class PhotographingKeys final : public KeySource {
 public:
  explicit PhotographingKeys(Screen& screen) : screen_(screen) {}
  ScriptedKeys script;
  std::vector<Screen> seen;  // the screen as it stood when each key was asked for
  // Runs after each photograph, as if something drew while the editor waited.
  std::function<void(Screen&)> while_waiting;

  KeyStroke next_key() override {
    seen.push_back(screen_);
    if (while_waiting) while_waiting(screen_);
    return script.next_key();
  }
  KeyStroke peek_key() override { return script.peek_key(); }

 private:
  Screen& screen_;
};

struct PopupRig {
  std::unique_ptr<VelmoState> v = std::make_unique<VelmoState>();
  Screen screen;
  PhotographingKeys keys{screen};
  FixedClock clock;
  FakeKernel kernel;
  Popup popup{*v, screen, keys, clock, kernel, command_hooks()};

  EditorState& editor() { return v->editor; }

  // Something for the pop-up to cover: every cell different from its neighbours.
  void fill_interrupted_screen() {
    for (int k = 0; k < SCREEN_ROWS * SCREEN_COLUMNS; ++k)
      screen.cells[k] = Cell{static_cast<std::uint8_t>(k * 7 + 1), static_cast<std::uint8_t>(k % 251 + 1)};
  }

  // For drawing tests that skip run_popup: the table set up and the form on screen.
  void show_form() {
    get_date(clock, v->editor.current_year, v->editor.current_month, v->editor.current_day);
    set_up_first_use(v->editor);
    swap_window(screen, v->screen_form, 0, 0);
  }
};

}  // namespace velmo::testing
