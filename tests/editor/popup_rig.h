// A pop-up on in-memory parts: a plain Screen, scripted keys, a fixed clock and a
// kernel that records its calls. Keys also photograph the screen each time the
// editor waits for one, so that a test sees what the user saw.
#pragma once

#include <memory>

#include "commands/commands.h"
#include "console/window.h"
#include "editor/popup.h"
#include "support/fake_kernel.h"
#include "support/memory_console.h"

namespace velmo::testing {

struct PopupRig {
  std::unique_ptr<VelmoState> v = std::make_unique<VelmoState>();
  Screen screen;
  PhotographingKeys keys{screen};
  FixedClock clock;
  FakeKernel kernel{&screen};
  Popup popup{*v, screen, keys, clock, kernel, editor_hooks()};

  EditorState& editor() { return v->editor; }

  // Something for the pop-up to cover: every cell different from its neighbours.
  void fill_interrupted_screen() { fill_with_distinct_cells(screen); }

  // For drawing tests that skip run_popup: the table set up and the form on screen.
  void show_form() {
    get_date(clock, v->editor.current_year, v->editor.current_month, v->editor.current_day);
    set_up_first_use(v->editor);
    swap_window(screen, v->screen_form, 0, 0);
  }
};

}  // namespace velmo::testing
