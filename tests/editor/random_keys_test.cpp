// Long random key sequences over every key of both dispatch tables, in editing,
// prioritizing and marking mode, with the editor's invariants checked after
// each key. Files live in memory and printouts on a paper string.
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "commands/commands.h"
#include "editor_rig.h"
#include "io/printer_sink.h"
#include "support/generated_keys.h"
#include "support/memory_file_store.h"
#include "support/temp_dir.h"

namespace velmo::testing {
namespace {

// Keys made up as the editor asks for them, so that a handler waiting for a
// key (a refused priority, an answer, the time) always finds one.
class RandomKeys final : public GeneratedKeys {
 public:
  using GeneratedKeys::GeneratedKeys;

 private:
  KeyStroke make_key() override {
    static const KeyStroke named[] = {
        CTRL_C, ESC_KEY, BKSP, ENTER_KEY, TAB, SHIFT_TAB, DEL, INS, UP, DOWN, LEFT, RIGHT,
        PGUP, PGDN, CTRL_PGUP, CTRL_PGDN, HOME, END, CTRL_HOME, CTRL_END, ALT_T,
        F(1), F(2), F(3), F(4), F(5), F(6), F(7), F(8), F(9), F(10),
        SHIFT_F(2), SHIFT_F(3), SHIFT_F(5), SHIFT_F(9), SHIFT_F(10),
        extended_key(0x1E), extended_key(0x85), KeyStroke{0x01, 0x1E}, KeyStroke{0x82, 0x39},
    };
    const int pick = random_between(0, 999);
    // Now and then a long run of new tasks, as when a whole list is typed in,
    // so that the table fills up between CLEARs.
    if (burst_ == 0 && pick < 5) burst_ = 150;
    if (burst_ > 0) {
      --burst_;
      if (pick % 10 < 7) return CTRL_ENTER;
    }
    if (pick < 100) return CTRL_ENTER;
    if (pick < 140) return CTRL_BKSP;
    if (pick < 550) {
      const int code = random_between(0x20, 0x7E);
      return ascii_key(static_cast<char>(code));
    }
    const int index = random_between(0, static_cast<int>(std::size(named)) - 1);
    return named[index];
  }

  int burst_ = 0;
};

class PaperPrinter final : public PrinterSink {
 public:
  std::string paper;
  PrinterResult write(std::span<const char> bytes) override {
    paper.append(bytes.data(), bytes.size());
    return {bytes.size(), PrinterStatus::Ready};
  }
  PrinterStatus end_printout() override { return PrinterStatus::Ready; }
  void drop_printout() override {}
};

std::string broken_invariant(const VelmoState& v, const Screen& screen) {
  const EditorState& e = v.editor;
  if (!order_is_permutation(e)) return "task_order is not a permutation of 0-99";
  if (!(1 <= e.task_count && e.task_count <= e.held_start && e.held_start <= 100))
    return "task_count " + std::to_string(e.task_count) + ", held_start " +
           std::to_string(e.held_start);
  if (e.cursor_row < LIST_TOP_ROW || e.cursor_row > LIST_BOTTOM_ROW)
    return "cursor_row " + std::to_string(e.cursor_row);
  if (e.current_task < 0 || e.current_task >= e.task_count || e.first_visible_task() < 0)
    return "current_task " + std::to_string(e.current_task) + " on row " +
           std::to_string(e.cursor_row);
  if (e.editor_mode == EDITING &&
      (e.current_field < 0 || e.current_field > 7 ||
       e.cursor_column < field_first_column[e.current_field] ||
       e.cursor_column > field_last_column[e.current_field]))
    return "cursor column " + std::to_string(e.cursor_column) + " outside field " +
           std::to_string(e.current_field);
  if (e.editor_mode == PRIORITIZING &&
      (e.current_field != 2 || e.cursor_column != e.priority_column ||
       e.cursor_column < 10 || e.cursor_column > 12))
    return "prioritizing at column " + std::to_string(e.cursor_column);
  if (e.editor_mode != MARKING &&
      (screen.hardware_row != e.cursor_row || screen.hardware_column != e.cursor_column))
    return "the cursor is not shown where the editor has it";
  if (e.editor_mode == MARKING &&
      (e.cursor_column != 0 || e.marked_screen_row != e.cursor_row || !screen.cursor_hidden()))
    return "marking with the highlight on row " + std::to_string(e.marked_screen_row);
  return window_difference(v, screen);
}

struct Coverage {
  int most_tasks = 0;
  int full_tables = 0;
  int prioritizing_keys = 0;
  int marking_keys = 0;
  int popups = 0;
};

void drive(unsigned seed, int key_count, Coverage& seen) {
  auto v = std::make_unique<VelmoState>();
  Screen screen;
  RandomKeys keys(seed);
  FixedClock clock;
  FakeKernel kernel;
  MemoryFileStore files;
  PaperPrinter printer;
  Popup popup(*v, screen, keys, clock, kernel, editor_hooks());
  popup.files = &files;
  popup.printer = &printer;
  start_popup(popup);
  ++seen.popups;
  for (int k = 0; k < key_count; ++k) {
    const KeyStroke key = keys.peek_key();
    handle_next_key(popup);
    if (popup.ended) {
      ASSERT_EQ(v->editor.editor_mode, EDITING) << "a pop-up ends in editing mode";
      start_popup(popup);
      ++seen.popups;
    }
    const std::string broken = broken_invariant(*v, screen);
    ASSERT_EQ(broken, "") << "seed " << seed << ", key " << k << " (" << key.word() << ")\n"
                          << screen_picture(screen);
    const EditorState& e = v->editor;
    seen.most_tasks = std::max(seen.most_tasks, e.task_count);
    if (e.task_count == e.held_start) ++seen.full_tables;
    if (e.editor_mode == PRIORITIZING) ++seen.prioritizing_keys;
    if (e.editor_mode == MARKING) ++seen.marking_keys;
  }
}

TEST(RandomKeys, KeepTheListTheWindowAndTheCursorConsistent) {
  // Whatever a command key gets up to, it does it in a scratch directory and
  // prints to a scratch file.
  TempDir scratch;
  const std::string printer = scratch / "printer.out";
  const char* const old_printer = std::getenv("VELMO_PRINTER");
  const std::string kept_printer = old_printer != nullptr ? old_printer : "";
  char old_directory[4096];
  ASSERT_NE(getcwd(old_directory, sizeof old_directory), nullptr);
  ASSERT_EQ(setenv("VELMO_PRINTER", printer.c_str(), 1), 0);
  ASSERT_EQ(chdir(scratch.path().c_str()), 0);

  Coverage seen;
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    drive(seed, 5000, seen);
    if (HasFatalFailure()) break;
  }

  EXPECT_EQ(chdir(old_directory), 0);
  if (old_printer != nullptr)
    setenv("VELMO_PRINTER", kept_printer.c_str(), 1);
  else
    unsetenv("VELMO_PRINTER");
  // The sequences reached what they are there to reach.
  EXPECT_EQ(seen.most_tasks, 100);
  EXPECT_GT(seen.full_tables, 0);
  EXPECT_GT(seen.prioritizing_keys, 1000);
  EXPECT_GT(seen.marking_keys, 100);
  EXPECT_GT(seen.popups, 6);
}

}  // namespace
}  // namespace velmo::testing
