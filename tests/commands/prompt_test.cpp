// The prompt line: every key of the entry, the 30-character limit, and what
// the user sees on the message line while typing.
#include <cstring>
#include <gtest/gtest.h>

#include "commands/prompt.h"
#include "console/scan_codes.h"
#include "editor/list_screen.h"
#include "editor/popup_rig.h"
#include "support/screen_text.h"

namespace velmo::testing {
namespace {

// Keys without a character have 0 as their first value and are known by the scan code. Backspace
// and Ctrl-Backspace share scan code 0x0E, so there the character code tells them apart.
constexpr KeyStroke LEFT{0, SCAN_LEFT}, RIGHT{0, SCAN_RIGHT}, HOME{0, SCAN_HOME}, END{0, SCAN_END},
    INS{0, SCAN_INS}, DEL{0, SCAN_DEL}, BKSP{0x08, 0x0E}, CTRL_BKSP{0x7F, 0x0E};

struct PromptRig : PopupRig {
  char entry[80] = {};
  int result = -1;

  // The entry column is the offset of the field within the prompt, 4 for "DIR>". The prompt starts
  // at screen column 14, which puts the field at 18.
  int run(const char* initial, std::vector<KeyStroke> keys, const char* prompt = "DIR>",
          int entry_column = 4) {
    // The entry is edited in place, so it is refilled on each run; the initial text may have at
    // most 79 characters.
    std::strcpy(entry, initial);
    for (const KeyStroke& key : keys) this->keys.script.push(key);
    result = read_prompt_entry(popup, prompt, entry, entry_column);
    return result;
  }
};

std::vector<KeyStroke> typed(const char* text) {
  std::vector<KeyStroke> keys;
  for (; *text != '\0'; ++text) keys.push_back(ascii_key(*text));
  return keys;
}

// Takes the left list by value and appends to that copy, so key sequences can be joined inside the
// case table without changing their operands.
std::vector<KeyStroke> operator+(std::vector<KeyStroke> a, const std::vector<KeyStroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::string THIRTY = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
const std::string FORTY = "C:\\LISTS\\PROJECTS\\ARCHIVE\\OLD\\THINGS.2DO";
const char SIXTY[] = "123456789012345678901234567890123456789012345678901234567890";

// The entry holds 30 characters, but a longer default may use the field's 49 cells, columns 18 to
// 66. Typing 60 digits after the 40-character path therefore fits 9 and beeps 51 times. Inserting
// into a full 30-character entry is not refused: it pushes out the last character without a beep.
TEST(PromptEntry, EditingKeys) {
  const struct {
    const char* name;
    std::string initial;
    std::vector<KeyStroke> keys;
    std::string text;
    int beeps;
  } cases[] = {
      {"typing at the end", "AB", typed("CD"), "ABCD", 0},
      {"overwrite inside", "ABCD", std::vector{HOME} + typed("xy"), "xyCD", 0},
      {"overwrite runs on past the end", "AB", std::vector{HOME, RIGHT} + typed("xyz"), "Axyz", 0},
      {"insert inside", "ABCD", std::vector{HOME, INS} + typed("xy"), "xyABCD", 0},
      {"insert switched off again", "ABCD", std::vector{HOME, INS, INS} + typed("x"), "xBCD", 0},
      {"backspace at the end", "ABCD", {BKSP}, "ABC", 0},
      {"backspace inside", "ABCD", {LEFT, BKSP}, "ABD", 0},
      {"backspace at the start deletes the first", "ABCD", {HOME, BKSP}, "BCD", 0},
      {"del at the end changes nothing", "ABCD", {DEL}, "ABCD", 0},
      {"del inside", "ABCD", {HOME, RIGHT, DEL}, "ACD", 0},
      {"ctrl-backspace empties", "ABCD", std::vector{LEFT, CTRL_BKSP} + typed("x"), "x", 0},
      {"left stops at the start", "AB", std::vector{LEFT, LEFT, LEFT} + typed("x"), "xB", 0},
      {"right stops at the end", "AB", std::vector{HOME, RIGHT, RIGHT, RIGHT} + typed("x"), "ABx", 0},
      {"end", "ABCD", std::vector{HOME, END} + typed("x"), "ABCDx", 0},
      {"tilde is typed", "", typed("~"), "~", 0},
      {"refused keys", "AB",
       {KeyStroke{0x09, 0x0F}, KeyStroke{0x0A, 0x1C}, KeyStroke{0x01, 0x1E}, KeyStroke{0x80, 0x35},
        extended_key(SCAN_F1), extended_key(SCAN_UP), extended_key(0x14) /* Alt-T */,
        KeyStroke{0, SCAN_TAB} /* Shift-Tab */},
       "AB", 8},
      {"a 31st character is refused", THIRTY.substr(0, 29), typed("ab"), THIRTY.substr(0, 29) + "a", 1},
      {"insert in a full entry drops the last", THIRTY, std::vector{HOME, INS} + typed("x"),
       "x" + THIRTY.substr(0, 29), 0},
      {"overwrite the last of a full entry", THIRTY, std::vector{LEFT} + typed("x"),
       THIRTY.substr(0, 29) + "x", 0},
      // A long default may grow to the end of the message line: 49 cells from column 18.
      {"a long default typed at its end", FORTY, typed("NAME"), FORTY + "NAME", 0},
      {"a long default stops at the end of the line", FORTY, typed(SIXTY), (FORTY + SIXTY).substr(0, 49), 51},
      {"insert in a long default", FORTY, std::vector{HOME, INS} + typed("x"), "x" + FORTY, 0},
      {"overwrite in a long default", FORTY, std::vector{HOME} + typed("D"), "D" + FORTY.substr(1), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PromptRig rig;
    EXPECT_EQ(rig.run(c.initial.c_str(), c.keys + std::vector{ENTER_KEY}), ENTER_CODE);
    EXPECT_EQ(std::string(rig.entry), c.text);
    EXPECT_EQ(rig.screen.pending_beeps, c.beeps);
    // What the field shows is the text, with nothing left behind it.
    const std::string shown = row_text(rig.screen, MESSAGE_ROW, 18, std::min<int>(49, c.text.size() + 1));
    // One cell behind the text is compared too, so a character left over after a deletion is
    // caught: ABCD cut to ABC must show "ABC ". A text of 49 has no such cell, and the expected
    // string is cut to match.
    EXPECT_EQ(shown, (c.text + " ").substr(0, shown.size()));
  }
}

TEST(PromptEntry, EnterAndEscBothLeaveTheTextAsEdited) {
  for (KeyStroke end : {ENTER_KEY, ESC_KEY}) {
    PromptRig rig;
    const int result = rig.run("THINGS.2DO", {BKSP, BKSP, BKSP, end});
    // The result is the one difference between the two keys. Esc does not bring back the old text,
    // so a caller that cancels must not rely on the buffer.
    EXPECT_EQ(result, end == ENTER_KEY ? ENTER_CODE : ESC_CODE);
    EXPECT_STREQ(rig.entry, "THINGS.");
  }
  // A default over 30 characters must come back whole when Enter is pressed at once.
  PromptRig rig;
  EXPECT_EQ(rig.run(FORTY.c_str(), {ENTER_KEY}), ENTER_CODE);
  EXPECT_EQ(std::string(rig.entry), FORTY);
}

TEST(PromptEntry, PromptAndFieldOnTheMessageLine) {
  PromptRig rig;
  rig.show_form();
  // Cleared first, so that a status flag found set at the end can only come from the prompt.
  rig.editor().redraw_flags = 0;
  // The 5 characters of the prompt and 32 blanks put the hint at column 14 + 37 = 51. The blanks
  // leave room for the field, which starts at column 19.
  const std::string prompt = "SAVE>" + std::string(32, ' ') + "<ENTER> to save";
  rig.run("THINGS.2DO", {ENTER_KEY}, prompt.c_str(), 5);
  const Screen& shown = rig.keys.seen.at(0);
  // Columns 13 to 66 are compared, the prompt line with a blank cell at both ends.
  EXPECT_EQ(row_text(shown, MESSAGE_ROW, 13, 54),
            " SAVE>THINGS.2DO" + std::string(22, ' ') + "<ENTER> to save ");  // hint at 51-65
  EXPECT_EQ(attribute_row(shown, MESSAGE_ROW, 0x07, 0x70).substr(13, 54), std::string(54, 'h'));
  EXPECT_EQ(shown.hardware_row, MESSAGE_ROW);
  EXPECT_EQ(shown.hardware_column, 19 + 10);  // behind the text
  EXPECT_NE(rig.editor().redraw_flags & redraw_status, 0);  // the status text comes back after
}

// The frame behind the message line is drawn once and kept between pop-ups,
// so no entry, however long, may write over it.
TEST(PromptEntry, NoEntryReachesTheFrame) {
  // Longer than the 49 cells of the field, so the default alone would run into the frame at column
  // 67 if it were not limited.
  const std::string long_default(70, 'L');
  for (const auto& keys : {typed("TYPED"), std::vector{HOME, INS} + typed("TYPED"), std::vector{CTRL_BKSP} + typed(SIXTY)}) {
    PromptRig rig;
    rig.show_form();
    const std::string frame = row_text(rig.screen, MESSAGE_ROW, 67, 13);
    rig.run(long_default.c_str(), keys + std::vector{ENTER_KEY}, "GET>", 4);
    // Each screen the prompt waited on is checked, not just the last, since a later redraw could
    // hide a character that had briefly covered the frame. Column 66 is the last cell the cursor
    // may reach.
    for (const Screen& seen : rig.keys.seen) {
      EXPECT_EQ(row_text(seen, MESSAGE_ROW, 67, 13), frame);
      EXPECT_LE(seen.hardware_column, 66);
    }
  }
}

TEST(PromptEntry, EmptyDefaultPutsTheCursorOnTheFirstCell) {
  PromptRig rig;
  EXPECT_EQ(rig.run("", {ENTER_KEY}), ENTER_CODE);
  EXPECT_STREQ(rig.entry, "");
  EXPECT_EQ(rig.keys.seen.at(0).hardware_column, 18);
}

TEST(PromptEntry, TheCursorFollowsTheEntry) {
  PromptRig rig;
  rig.run("ABCD", {HOME, RIGHT, END, LEFT, ascii_key('x'), ENTER_KEY}, "MARK TO>", 8);
  // Entry k is the cursor column before key k. The field starts at 14 + 8 = 22, so ABCD puts the
  // cursor at 26; Home, Right, End and Left lead to 22, 23, 26 and 25, and x written over the D
  // moves it back to 26.
  const int expected[] = {22 + 4, 22, 23, 26, 25, 26};
  for (std::size_t k = 0; k < std::size(expected); ++k)
    EXPECT_EQ(rig.keys.seen.at(k).hardware_column, expected[k]) << "before key " << k;
}

TEST(PromptEntry, CtrlBackspaceBlanksTheWholeField) {
  PromptRig rig;
  // A prompt that runs on under the field shows which cells are blanked.
  const std::string prompt = "DIR>" + std::string(40, '#');
  rig.run("AB", {CTRL_BKSP, ENTER_KEY}, prompt.c_str(), 4);
  // The 30 cells of the field are blanked although the entry held two characters, and the prompt's
  // own text resumes right behind them.
  EXPECT_EQ(row_text(rig.screen, MESSAGE_ROW, 18, 32), std::string(30, ' ') + "##");
}

TEST(PromptEntry, OwnInsertStateAndTheEditorsCursorShapeAfter) {
  for (InsertMode editor_insert : {OVERWRITING, INSERTING}) {
    SCOPED_TRACE(editor_insert);
    PromptRig rig;
    rig.editor().insert_mode = editor_insert;
    // The shape starts as Insert, so the underline at the first wait proves that the prompt sets
    // it itself.
    rig.screen.cursor_shape = CursorShape::Insert;
    rig.run("AB", {INS, ENTER_KEY});
    EXPECT_EQ(rig.keys.seen.at(0).cursor_shape, CursorShape::Underline);  // always overwrite first
    EXPECT_EQ(rig.keys.seen.at(1).cursor_shape, CursorShape::Insert);
    // The shape afterwards follows the editor's insert mode, not the shape found on entry: with
    // OVERWRITING it ends as an underline although it began as Insert.
    EXPECT_EQ(rig.screen.cursor_shape, editor_insert ? CursorShape::Insert : CursorShape::Underline);
    // The next prompt starts in overwrite mode again.
    rig.run("AB", std::vector{HOME} + typed("x") + std::vector{ESC_KEY});
    // The run before ended with insert mode on. Had that carried over, the x would have been
    // inserted and the text would be xAB.
    EXPECT_STREQ(rig.entry, "xB");
  }
}

}  // namespace
}  // namespace velmo::testing
