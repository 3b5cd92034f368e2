// HELP: the help window over the list until any key, then the screen as it was.
#include <gtest/gtest.h>

#include <string>

#include "commands/commands.h"
#include "editor/help_rows.h"
#include "editor/help_screen.h"
#include "editor/key_loop.h"
#include "list_rig.h"
#include "support/screen_text.h"

namespace velmo::testing {
namespace {

const char* const HELP_MESSAGE = " HELP: Press any key to continue                      ";

// A list of 18 tasks scrolled so that the window is full, the help arrow stored
// as the start-up stores it.
struct Help : ::testing::Test {
  ListRig rig{18};
  void SetUp() override {
    store_help_arrow(rig.v->help_image);
    rig.place_cursor(9, 8, 3, 30);
  }
  EditorState& e() { return rig.editor(); }
  const Screen& shown(std::size_t k = 0) { return rig.keys.seen.at(k); }
};

TEST_F(Help, ShowsItsRowsOverTheListAndItsMessage) {
  const Screen before = rig.screen;
  rig.keys.script.push(ESC_KEY);
  run_key_handler(rig.popup, help_command);

  ASSERT_EQ(rig.keys.seen.size(), 1u);
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    SCOPED_TRACE(row);
    if (row >= HELP_TOP_ROW && row <= 20)
      EXPECT_EQ(row_text(shown(), row), cp437_from_utf8(HELP_ROWS[row - HELP_TOP_ROW]));
    else if (row == MESSAGE_ROW)
      EXPECT_EQ(row_text(shown(), row, 13, 54), HELP_MESSAGE);
    else
      EXPECT_EQ(row_text(shown(), row), row_text(before, row));
  }
  EXPECT_EQ(row_text(shown(), MESSAGE_ROW, 0, 13), row_text(before, MESSAGE_ROW, 0, 13));
  EXPECT_EQ(row_text(shown(), MESSAGE_ROW, 67), row_text(before, MESSAGE_ROW, 67));
  EXPECT_TRUE(shown().cursor_hidden());
}

// Whatever the key and the mode, it only takes the help away.
TEST_F(Help, AnyKeyPutsBackExactlyWhatWasThere) {
  const KeyStroke keys[] = {ESC_KEY, ENTER_KEY, extended_key(0x44) /* F10 */,
                            extended_key(0x14) /* the pop-up key */, ascii_key('q')};
  for (int mode : {EDITING, PRIORITIZING}) {
    for (const KeyStroke& key : keys) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << " key " << key.word());
      if (mode == PRIORITIZING) {
        e().editor_mode = PRIORITIZING;
        e().priority_column = 11;
        rig.place_cursor(9, 8, 2, 11);
        show_message(rig.popup, "Prioritize next field: (0-9)");
      }
      const Screen before = rig.screen;
      const EditorState state = e();
      const HelpImage help = rig.v->help_image;
      rig.keys.script.push(key);
      run_key_handler(rig.popup, help_command);

      EXPECT_EQ(rig.keys.script.remaining(), 0u);  // the key was taken
      EXPECT_EQ(rig.screen.cells, before.cells) << screen_picture(rig.screen);
      EXPECT_EQ(rig.screen.hardware_row, 8);
      EXPECT_EQ(rig.screen.hardware_column, mode == EDITING ? 30 : 11);
      EXPECT_EQ(rig.v->help_image.bytes, help.bytes);  // the help text is back in its image
      EXPECT_EQ(e().redraw_flags, 0);
      EXPECT_EQ(e().task_order, state.task_order);
      EXPECT_EQ(e().editor_mode, mode);
      EXPECT_EQ(e().current_field, state.current_field);
      EXPECT_EQ(e().last_key, state.last_key);
      EXPECT_TRUE(rig.kernel.calls.empty());
      EXPECT_FALSE(rig.popup.ended);
      EXPECT_EQ(rig.screen.pending_beeps, 0);
    }
  }
}

TEST_F(Help, TwiceInARowShowsTheSameHelp) {
  rig.keys.script.push(ESC_KEY);
  rig.keys.script.push(ESC_KEY);
  run_key_handler(rig.popup, help_command);
  run_key_handler(rig.popup, help_command);
  ASSERT_EQ(rig.keys.seen.size(), 2u);
  EXPECT_EQ(shown(1).cells, shown(0).cells);
}

// The colour change rewrites the image's attributes; the help shows in them.
TEST_F(Help, ShowsInTheColoursOfItsImage) {
  rig.keys.script.push(ESC_KEY);
  rig.keys.script.push(ESC_KEY);
  run_key_handler(rig.popup, help_command);
  rig.v->help_image.set_all_attributes(0x1E);
  run_key_handler(rig.popup, help_command);
  for (int row = HELP_TOP_ROW; row <= 20; ++row) {
    SCOPED_TRACE(row);
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
      EXPECT_EQ(shown(0).at(row, column).attribute, 0x07);
      EXPECT_EQ(shown(1).at(row, column).attribute, 0x1E);
    }
    EXPECT_EQ(row_text(shown(1), row), row_text(shown(0), row));
  }
}

}  // namespace
}  // namespace velmo::testing
