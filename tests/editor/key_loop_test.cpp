// The key loop and the way out of the pop-up.
#include <gtest/gtest.h>

#include "popup_rig.h"
#include "support/screen_text.h"

namespace velmo::testing {
namespace {

const std::vector<std::string> ESC_CALLS{"install_error_handler", "remove_error_handler",
                                         "resume_interrupted"};
const std::vector<std::string> HOTKEY_CALLS{"install_error_handler", "remove_error_handler",
                                            "resume_with_hotkey"};

TEST(Leaving, EscAndThePopupKeyHandBackDifferently) {
  const struct {
    std::uint8_t hotkey;
    KeyStroke key;
    std::vector<std::string> calls;
    std::uint8_t last_key;
  } cases[] = {
      {0x14, ESC_KEY, ESC_CALLS, 0x1B},
      {0x14, extended_key(0x14), HOTKEY_CALLS, 0x14},  // Alt-T
      {0x1E, extended_key(0x1E), HOTKEY_CALLS, 0x1E},  // Alt-A as the pop-up key
      {0x3B, extended_key(0x3B), HOTKEY_CALLS, 0x3B},  // F1 as the pop-up key
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "hotkey " << int{c.hotkey} << " key " << c.key.word());
    PopupRig rig;
    rig.v->settings.hotkey_scan_code = c.hotkey;
    rig.fill_interrupted_screen();
    const Screen interrupted = rig.screen;
    rig.editor().list_modified = 1;
    rig.keys.script.push(c.key);
    run_popup(rig.popup);

    EXPECT_TRUE(rig.popup.ended);
    EXPECT_EQ(rig.kernel.calls, c.calls);
    EXPECT_EQ(rig.editor().last_key, c.last_key);
    EXPECT_EQ(rig.editor().list_modified, 0);
    EXPECT_EQ(rig.screen.cells, interrupted.cells);
    EXPECT_EQ(rig.keys.script.remaining(), 0u);
    // The list screen as it was left waits in its image for the next pop-up.
    EXPECT_EQ(rig.v->screen_form.character(5, 15), 'U');
  }
}

TEST(KeyLoop, OtherKeysBeepAndChangeNothing) {
  const KeyStroke refused[] = {
      ascii_key('a'),
      ENTER_KEY,
      extended_key(0x3B),     // F1
      extended_key(0x48),     // Up
      extended_key(0x1E),     // Alt-A, not the pop-up key
      KeyStroke{0x14, 0x14},  // Ctrl-T: an ASCII code equal to the pop-up key's scan code
  };
  PopupRig rig;
  for (const KeyStroke& key : refused) rig.keys.script.push(key);
  rig.keys.script.push(ESC_KEY);
  run_popup(rig.popup);

  const int keys_read = static_cast<int>(std::size(refused)) + 1;
  ASSERT_EQ(static_cast<int>(rig.keys.seen.size()), keys_read);
  EXPECT_EQ(rig.keys.seen.back().pending_beeps, keys_read - 1);
  for (int k = 1; k < keys_read; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(rig.keys.seen[k].cells, rig.keys.seen[0].cells);
    EXPECT_EQ(rig.keys.seen[k].hardware_row, 5);
    EXPECT_EQ(rig.keys.seen[k].hardware_column, 15);
    EXPECT_EQ(rig.keys.seen[k].cursor_shape, CursorShape::Insert);
  }
  EXPECT_EQ(rig.kernel.calls, ESC_CALLS);
  const EditorState& e = rig.editor();
  EXPECT_EQ(e.task_count, 1);
  EXPECT_EQ(e.current_field, 3);
  EXPECT_EQ(e.cursor_column, 15);
  EXPECT_EQ(row_text(rig.keys.seen.back(), 5, 15, 24), "Update Things-To-Do List");
}

TEST(KeyLoop, ARefusedKeyRedrawsNothingThatWasNotAskedFor) {
  // The first pop-up draws everything; the next key's refresh must not do it again.
  PopupRig rig;
  rig.keys.script.push(ascii_key('q'));
  rig.keys.script.push(ESC_KEY);
  rig.keys.while_waiting = [](Screen& screen) {
    screen.at(MESSAGE_ROW, 20).character = '!';
    screen.at(9, 30).character = '!';
  };
  run_popup(rig.popup);
  ASSERT_EQ(rig.keys.seen.size(), 2u);
  EXPECT_EQ(rig.keys.seen[1].at(MESSAGE_ROW, 20).character, '!');
  EXPECT_EQ(rig.keys.seen[1].at(9, 30).character, '!');
  EXPECT_EQ(rig.editor().redraw_flags, 0);
}

}  // namespace
}  // namespace velmo::testing
