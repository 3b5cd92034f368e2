// The key loop: the keys that count as changing the list, refused keys, and the
// way out of the pop-up.
#include <gtest/gtest.h>

#include "editor_rig.h"

namespace velmo::testing {
namespace {

const std::vector<std::string> ESC_CALLS{"resume_interrupted"};
const std::vector<std::string> HOTKEY_CALLS{"resume_with_hotkey"};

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
      {0x3B, extended_key(0x3B), HOTKEY_CALLS, 0x3B},  // F1 as the pop-up key wins over HELP
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "hotkey " << int{c.hotkey} << " key " << c.key.word());
    PopupRig rig;
    rig.v->settings.hotkey_scan_code = c.hotkey;
    rig.fill_interrupted_screen();
    const Screen interrupted = rig.screen;
    rig.keys.script.push(c.key);
    run_popup(rig.popup);

    EXPECT_TRUE(rig.popup.ended);
    EXPECT_EQ(rig.kernel.calls, c.calls);
    EXPECT_FALSE(error_handler_installed(rig.popup.errors));  // the pop-up's pair went with it
    EXPECT_EQ(rig.editor().last_key, c.last_key);
    EXPECT_EQ(rig.screen.cells, interrupted.cells);
    EXPECT_EQ(rig.keys.script.remaining(), 0u);
    // The list screen as it was left waits in its image for the next pop-up.
    EXPECT_EQ(rig.v->screen_form.character(5, 15), 'U');
  }
}

TEST(Leaving, UnsavedChangesAreOfferedForSaving) {
  for (KeyStroke key : {ESC_KEY, ALT_T}) {
    SCOPED_TRACE(key.word());
    EditorRig rig;
    rig.type("x");
    rig.press(key, {ascii_key('q'), ascii_key('n')});  // q beeps, n leaves
    EXPECT_TRUE(rig.popup.ended);
    EXPECT_EQ(rig.beeps(), 1);
    EXPECT_EQ(rig.editor().list_modified, 0);
    EXPECT_EQ(rig.kernel.calls, key.ascii != 0 ? ESC_CALLS : HOTKEY_CALLS);
    // The question was on the message line when the answer was read...
    const Screen& asked = rig.keys.seen.back();
    EXPECT_EQ(row_text(asked, MESSAGE_ROW, 14, 19), "Save changes? [Y/N]");
    EXPECT_TRUE(asked.cursor_hidden());

    // ... and the next pop-up shows the status text again and leaves at once.
    rig.keys.script.push(ESC_KEY);
    run_popup(rig.popup);
    EXPECT_EQ(row_text(rig.keys.seen.back(), MESSAGE_ROW, 14, 10), "THINGS.2DO");
    EXPECT_EQ(rig.description(0).substr(0, 3), "xUp");  // kept in memory, not saved
    EXPECT_EQ(rig.kernel.count("resume_interrupted") + rig.kernel.count("resume_with_hotkey"), 2);
  }
}

TEST(Leaving, YesRunsTheSaveAndTheListStaysOpenUntilItSucceeds) {
  EditorRig rig;
  rig.type("x");
  // Whatever the save goes on to ask, the script has no answer: the pop-up
  // must still be open when the keys run out.
  try {
    rig.press(ESC_KEY, {ascii_key('Y')});
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(rig.popup.ended);
  EXPECT_EQ(rig.kernel.count("resume_interrupted"), 0);
  EXPECT_EQ(rig.editor().list_modified, 1);
  EXPECT_EQ(rig.editor().last_key, 0x1B);  // tells the save it came from Esc
}

TEST(Leaving, EscLeavesPrioritizingWithoutSorting) {
  for (KeyStroke key : {ESC_KEY, ALT_T}) {
    EditorRig rig(4);
    rig.press(F(4), {ascii_key('n')});
    rig.type("D");
    rig.press(key);
    EXPECT_FALSE(rig.popup.ended);
    EXPECT_EQ(rig.editor().editor_mode, EDITING);
    EXPECT_EQ(rig.editor().current_task, 1);
    EXPECT_EQ(rig.editor().current_field, 3);
    EXPECT_EQ(rig.editor().cursor_column, 15);
    EXPECT_EQ(rig.description_order(), "0 1 2 3 ");
    EXPECT_EQ(row_text(rig.screen, MESSAGE_ROW, 14, 10), "THINGS.2DO");
  }
}

TEST(Leaving, EscLeavesMarkingWithTheHighlightRemoved) {
  EditorRig rig(20);
  rig.place(4, 9);
  rig.editor().editor_mode = MARKING;
  rig.editor().marked_screen_row = 9;
  rig.editor().marked_task = 4;
  rig.redraw();
  rig.press(ESC_KEY);
  EXPECT_FALSE(rig.popup.ended);
  EXPECT_EQ(rig.editor().editor_mode, EDITING);
  EXPECT_EQ(rig.editor().cursor_column, 15);
  const Settings& s = rig.v->settings;
  EXPECT_EQ(attribute_row(rig.screen, 9, s.normal_attribute, s.highlight_attribute),
            std::string(80, 'n'));
  EXPECT_EQ(rig.screen.hardware_row, 9);
  EXPECT_EQ(rig.screen.hardware_column, 15);
}

// list_modified: set by every printable key whether its field takes it or not,
// by Del in the description and by Ctrl-Enter even when refused; never by
// moving, nor by keys outside the printable range.
TEST(KeyLoop, ExactlyTheKeysThatMayChangeTheListMarkItModified) {
  const struct {
    const char* name;
    KeyStroke key;
    int field, column;
    bool modified;
  } cases[] = {
      {"a letter in a date", ascii_key('a'), 0, 2, true},
      {"the tilde", ascii_key('~'), 3, 20, true},
      {"the brace", ascii_key('}'), 3, 20, true},
      {"a blank in a time", ascii_key(' '), 4, 65, true},
      {"a refused priority character", ascii_key('5'), 2, 10, true},
      {"Del in the description", DEL, 3, 20, true},
      {"Del in a date", DEL, 0, 2, false},
      {"Bksp in the description", BKSP, 3, 20, true},
      {"Bksp at the description's start", BKSP, 3, 15, false},
      {"Ctrl-Enter", CTRL_ENTER, 3, 20, true},
      {"Ctrl-Bksp", CTRL_BKSP, 3, 20, true},
      {"a control code", KeyStroke{0x01, 0x1E}, 3, 20, false},
      {"a character above the tilde", KeyStroke{0x82, 0x39}, 3, 20, false},
      {"Ins", INS, 3, 20, false},
      {"Tab", TAB, 3, 20, false},
      {"Down", DOWN, 3, 20, false},
      {"Ctrl-End", CTRL_END, 3, 20, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRig rig(5);
    rig.place(1, 6, c.field, c.column);
    rig.press(c.key, {DOWN});
    EXPECT_EQ(rig.editor().list_modified, c.modified ? 1 : 0);
  }
}

TEST(KeyLoop, RefusedKeysBeepAndChangeNothing) {
  const KeyStroke refused[] = {
      ascii_key('~'),          KeyStroke{0x01, 0x1E}, KeyStroke{0x82, 0x39},
      KeyStroke{0x14, 0x14},   extended_key(0x1E),    extended_key(0x85),
      SHIFT_F(1),              TAB,                   DOWN,
      PGUP,                    CTRL_PGUP,             CTRL_PGDN,
  };
  EditorRig rig(5);
  rig.place(4, 9, 7, 77);  // the last field of the last task
  rig.redraw();
  const Screen shown = rig.screen;
  EditorState before = rig.editor();
  before.list_modified = 1;  // the tilde
  for (const KeyStroke& key : refused) {
    SCOPED_TRACE(key.word());
    rig.press(key);
    EXPECT_EQ(rig.screen.cells, shown.cells);
    EXPECT_EQ(rig.screen.hardware_row, 9);
    EXPECT_EQ(rig.screen.hardware_column, 77);
  }
  EXPECT_EQ(rig.beeps(), static_cast<int>(std::size(refused)));
  const EditorState& e = rig.editor();
  EXPECT_EQ(e.task_table[e.task_order[4]].bytes, before.task_table[before.task_order[4]].bytes);
  EXPECT_EQ(e.task_order, before.task_order);
  EXPECT_EQ(e.current_task, 4);
  EXPECT_EQ(e.cursor_row, 9);
  EXPECT_EQ(e.current_field, 7);
  EXPECT_EQ(e.cursor_column, 77);
}

TEST(KeyLoop, ARefusedKeyRedrawsNothingThatWasNotAskedFor) {
  // The first pop-up draws everything; the next key's refresh must not do it again.
  PopupRig rig;
  rig.keys.script.push(extended_key(0x85));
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
