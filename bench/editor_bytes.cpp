// velmo_editor_bytes: what the list editor costs on the wire and in time. Each
// key runs through the key loop's own turn on an in-memory screen; the real
// Renderer then draws the screen, and the bytes it sends are what a terminal
// would receive.
//
//   one character typed into a description, in insert and in overwrite mode
//   one Down at the bottom of the window (a one-line scroll)
//   a sort of 100 tasks (a whole window redrawn)
//   the time of sort_task_order on 100 tasks, in reverse and in shuffled order
//
// Build it with -DVELMO_BENCH=ON in a Release build directory for the times;
// it exits 1 when a goal is missed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "support/popup_fixture.h"
#include "commands/commands.h"
#include "editor/key_loop.h"
#include "editor/list_screen.h"
#include "editor/popup.h"
#include "host/unix/terminal/renderer.h"

namespace velmo::bench {
namespace {

class QueuedKeys final : public KeySource {
 public:
  std::deque<KeyStroke> keys;
  KeyStroke next_key() override {
    KeyStroke key = keys.front();
    keys.pop_front();
    return key;
  }
  KeyStroke peek_key() override { return keys.empty() ? KeyStroke{} : keys.front(); }
};

constexpr TerminalSize SIZE{25, 80};

// Words for descriptions that differ all along, as a real list's do, so that
// a scroll or a sort changes nearly every cell of the window.
constexpr const char* WORDS[] = {"call", "buy", "write", "fix", "plan", "send", "book",
                                 "read", "the", "new", "old", "report", "invoice", "garden",
                                 "meeting", "tyres", "letter", "budget", "dentist", "review"};

// A pop-up on `tasks` tasks whose descriptions run backwards, so that sorting
// them by description moves every one.
struct Bench {
  std::unique_ptr<VelmoState> v = std::make_unique<VelmoState>();
  Screen screen;
  QueuedKeys keys;
  testing::DayClock clock;
  testing::IdleKernel kernel;
  Popup popup{*v, screen, keys, clock, kernel, editor_hooks()};
  Renderer renderer{false};
  std::string out;

  explicit Bench(int tasks) {
    start_popup(popup);
    EditorState& e = v->editor;
    unsigned mix = 12345;
    for (int position = 0; position < tasks; ++position) {
      TaskRecord& record = e.task_at(position);
      record.bytes.fill('\0');
      const int n = tasks - position;
      std::snprintf(record.text(ENTERED_DATE_OFFSET), 6, "%02d/%02d", n % 12 + 1, n % 28 + 1);
      std::snprintf(record.text(PRIORITY_OFFSET), 4, "%c%c%c", 'A' + n % 26, '0' + n % 10,
                    'a' + n % 7);
      std::string text = std::to_string(1000 + n).substr(1);
      while (text.size() < DESCRIPTION_LENGTH) {
        mix = mix * 1103515245u + 12345u;
        text += " ";
        text += WORDS[(mix >> 16) % std::size(WORDS)];
      }
      text.resize(DESCRIPTION_LENGTH);
      std::memcpy(record.text(DESCRIPTION_OFFSET), text.data(), DESCRIPTION_LENGTH);
      std::snprintf(record.text(TIME_OFFSET), 6, "%02d:%02d", n % 24, n * 7 % 60);
      std::snprintf(record.text(DUE_DATE_OFFSET), 6, "%02d/%02d", n * 5 % 12 + 1, n * 3 % 28 + 1);
    }
    e.task_count = tasks;
    e.redraw_flags = redraw_list | redraw_status;
    refresh_step(popup);
    frame();  // the complete first frame, not counted
  }

  std::size_t frame() {
    out.clear();
    renderer.render(screen, SIZE, out);
    return out.size();
  }

  struct Cost {
    std::size_t bytes = 0;
    int cells = 0;  // cells whose character or attribute changed
  };

  // The bytes for one key, and how many cells it changed.
  Cost press(KeyStroke key) {
    const Screen before = screen;
    keys.keys.push_back(key);
    handle_next_key(popup);
    Cost cost;
    for (std::size_t k = 0; k < screen.cells.size(); ++k)
      if (!(screen.cells[k] == before.cells[k])) ++cost.cells;
    cost.bytes = frame();
    return cost;
  }
};

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

bool report_typed(const char* name, InsertMode insert_mode, int column) {
  Bench b(100);
  EditorState& e = b.v->editor;
  e.insert_mode = insert_mode;
  e.current_task = 7;
  e.cursor_row = 12;
  e.current_field = 3;
  e.cursor_column = column;
  e.redraw_flags = redraw_list;
  refresh_step(b.popup);
  b.frame();
  const Bench::Cost cost = b.press(KeyStroke{'x', 0x2D});
  const bool met = cost.bytes <= 24 + static_cast<std::size_t>(cost.cells);
  std::printf("   %-34s %5zu bytes  %3d cells changed   goal <= 24 + cells: %s\n", name,
              cost.bytes, cost.cells, verdict(met));
  return met;
}

bool report_scroll() {
  Bench b(100);
  EditorState& e = b.v->editor;
  e.current_task = 14;
  e.cursor_row = 19;
  e.redraw_flags = redraw_list;
  refresh_step(b.popup);
  b.frame();
  const Bench::Cost cost = b.press(KeyStroke{0, 0x50});
  const bool met = cost.bytes <= 3 * 1024 && e.current_task == 15;
  std::printf("   %-34s %5zu bytes  %3d cells changed   goal <= 3 KB: %s\n",
              "Down at the bottom row (a scroll)", cost.bytes, cost.cells, verdict(met));
  return met;
}

bool report_sort_bytes() {
  Bench b(100);
  b.press(KeyStroke{0, 0x77});  // Ctrl-Home: the window starts at the first task
  const Screen before = b.screen;
  sort_task_order(b.popup, 3);
  refresh_step(b.popup);
  int cells = 0;
  for (std::size_t k = 0; k < b.screen.cells.size(); ++k)
    if (!(b.screen.cells[k] == before.cells[k])) ++cells;
  const std::size_t bytes = b.frame();
  const bool sorted = std::strncmp(b.v->editor.task_at(0).text(DESCRIPTION_OFFSET), "001", 3) == 0;
  std::printf("   %-34s %5zu bytes  %3d cells changed   %s\n", "a sort of 100 tasks by description",
              bytes, cells, sorted ? "sorted" : "NOT SORTED");
  return sorted;
}

// The worst case of the exchange sort is a list in reverse order: 99 passes
// that exchange and one that does not.
bool report_sort_time(const char* name, int field, bool shuffled) {
  Bench b(100);
  EditorState& e = b.v->editor;
  if (shuffled) {
    unsigned mix = 99;
    for (int k = 99; k > 0; --k) {
      mix = mix * 1103515245u + 12345u;
      std::swap(e.task_order[k], e.task_order[(mix >> 16) % (k + 1)]);
    }
  }
  const auto unsorted = e.task_order;
  constexpr int RUNS = 200;
  std::vector<double> micros;
  for (int run = 0; run < RUNS; ++run) {
    e.task_order = unsorted;
    const auto start = std::chrono::steady_clock::now();
    sort_task_order(b.popup, field);
    const auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  std::sort(micros.begin(), micros.end());
  const double median = micros[RUNS / 2], worst = micros.back();
  const bool met = median < 500.0;
  std::printf("   %-34s median %7.1f us  max %7.1f us   goal well under 1 ms: %s\n", name, median,
              worst, verdict(met));
  return met;
}

}  // namespace
}  // namespace velmo::bench

int main() {
  using namespace velmo::bench;
  std::printf("== list editor: bytes to the terminal per key (16-colour renderer)\n");
  bool met = true;
  met &= report_typed("a character typed, insert mode", velmo::INSERTING, 20);
  met &= report_typed("a character typed, overwrite mode", velmo::OVERWRITING, 20);
  met &= report_scroll();
  met &= report_sort_bytes();
  std::printf("== sort_task_order on 100 tasks (%d runs each)\n", 200);
  met &= report_sort_time("by description, reverse order", 3, false);
  met &= report_sort_time("by description, shuffled", 3, true);
  met &= report_sort_time("by priority, reverse order", 2, false);
  met &= report_sort_time("by due date, shuffled", 6, true);
  return met ? 0 : 1;
}
