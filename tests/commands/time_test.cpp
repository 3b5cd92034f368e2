// TIME shows the clock until a key is waiting, without taking the key; Shift-F2
// switches the total time on the status line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/commands.h"
#include "editor/key_loop.h"
#include "list_rig.h"
#include "support/screen_text.h"

namespace velmo::testing {
namespace {

// A key that arrives only after some polls. The screen is photographed at each
// poll, and taking the key is a fault: TIME must leave it to the key loop.
class LateKey final : public KeySource {
 public:
  LateKey(Screen& screen, KeyStroke key, int empty_polls)
      : screen_(screen), key_(key), empty_polls_(empty_polls) {}
  std::vector<Screen> polled;
  std::vector<int> waits;  // the wait each poll asked for, 0 for none
  int reads = 0;

  KeyStroke peek_key() override { return peek_key_within(0); }
  KeyStroke peek_key_within(int max_ms) override {
    waits.push_back(max_ms);
    polled.push_back(screen_);
    if (empty_polls_ > 0) {
      --empty_polls_;
      return KeyStroke{};
    }
    return key_;
  }
  KeyStroke next_key() override {
    ++reads;
    return key_;
  }

 private:
  Screen& screen_;
  KeyStroke key_;
  int empty_polls_;
};

TEST(Time, ShowsTheClockUntilAKeyWaitsAndLeavesTheKey) {
  const struct {
    int hour, minute;
    int cursor_column;  // 0 hides the cursor
    const char* message;
  } cases[] = {
      {13, 45, 20, " TIME:  Current system time is 13:45                  "},
      {0, 7, 66, " TIME:  Current system time is  0:07                  "},
      {9, 5, 0, " TIME:  Current system time is  9:05                  "},
      {23, 59, 77, " TIME:  Current system time is 23:59                  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ListRig rig(3);
    rig.place_cursor(1, 6, 3, 15);
    rig.editor().cursor_column = c.cursor_column;
    const Screen before = rig.screen;
    rig.clock.hour = c.hour, rig.clock.minute = c.minute;
    LateKey keys(rig.screen, ESC_KEY, 3);
    Popup popup{*rig.v, rig.screen, keys, rig.clock, rig.kernel, editor_hooks()};
    run_key_handler(popup, time_command);

    ASSERT_EQ(keys.polled.size(), 4u);  // polled until the key came
    // Each poll waited for the key, in slices long enough to cost nothing idle.
    for (int wait : keys.waits) EXPECT_GE(wait, 1000);
    EXPECT_EQ(keys.reads, 0);
    for (const Screen& shown : keys.polled) {
      EXPECT_EQ(row_text(shown, MESSAGE_ROW, 13, 54), c.message);
      EXPECT_EQ(attribute_row(shown, MESSAGE_ROW, 0x07, 0x70),
                std::string(13, 'n') + std::string(54, 'h') + std::string(13, 'n'));
      if (c.cursor_column == 0) {
        EXPECT_TRUE(shown.cursor_hidden());
      } else {
        EXPECT_EQ(shown.hardware_row, 6);
        EXPECT_EQ(shown.hardware_column, c.cursor_column);
      }
    }
    // The status text is back before the waiting key is handled.
    EXPECT_EQ(row_text(rig.screen, MESSAGE_ROW), row_text(before, MESSAGE_ROW));
    EXPECT_EQ(rig.editor().redraw_flags, redraw_status);
    EXPECT_FALSE(popup.ended);
  }
}

TEST(TotalTime, SwitchesTheStatusTextInEditingModeOnly) {
  const std::string hint = " THINGS.2DO     2 Tasks      Press F1 for Help.       ";
  const std::string total = " THINGS.2DO     2 Tasks:  2 hrs 15 mins total time    ";
  const std::string prompt = " Prioritize next field: (0-9)                         ";
  const struct {
    int mode;
    int starting_total_mode;
    std::string first, second;  // the message line after each Shift-F2
  } cases[] = {
      {EDITING, 0, total, hint},
      {EDITING, 1, hint, total},
      {PRIORITIZING, 0, prompt, prompt},  // the mode's prompt stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " from " << c.starting_total_mode);
    ListRig rig(2);
    rig.set_text(0, TIME_OFFSET, "01:45");
    rig.set_text(1, TIME_OFFSET, "00:30");
    rig.v->settings.total_time_mode = c.starting_total_mode;
    rig.redraw();
    if (c.mode == PRIORITIZING) {
      rig.editor().editor_mode = PRIORITIZING;
      rig.editor().priority_column = 11;
      rig.place_cursor(0, 5, 2, 11);
      show_message(rig.popup, "Prioritize next field: (0-9)");
    }
    const Screen before = rig.screen;

    run_key_handler(rig.popup, total_time_command);
    EXPECT_EQ(rig.v->settings.total_time_mode, 1 - c.starting_total_mode);
    EXPECT_EQ(row_text(rig.screen, MESSAGE_ROW, 13, 54), c.first);
    EXPECT_EQ(rig.editor().redraw_flags, c.mode == EDITING ? redraw_status : 0);

    rig.editor().redraw_flags = 0;
    run_key_handler(rig.popup, total_time_command);
    EXPECT_EQ(rig.v->settings.total_time_mode, c.starting_total_mode);
    EXPECT_EQ(row_text(rig.screen, MESSAGE_ROW, 13, 54), c.second);
    EXPECT_EQ(rig.screen.cells, before.cells) << screen_picture(rig.screen);
    EXPECT_EQ(rig.screen.hardware_column, before.hardware_column);
  }
}

}  // namespace
}  // namespace velmo::testing
