// The priority rule for typed characters and the three guided passes of F4.
#include <gtest/gtest.h>

#include "editor/prioritizing.h"
#include "editor_rig.h"

namespace velmo::testing {
namespace {

// Tests the priority column at two levels: the character rule called directly, and whole
// keystrokes sent through the key loop. F4 first reads a yes or no, which press queues behind the
// key, and then each accepted character moves the cursor down to the next task. The character for
// the last task ends the pass: the list is sorted and the cursor returns to the top, one column
// further right, or to the description after the third pass. The helpers read priorities in
// display order, so a sort shows up in the string they return.
const KeyStroke YES = ascii_key('y'), NO = ascii_key('N');

// The bar after each priority keeps blank ones visible: two unset tasks read "   |   |".
std::string priorities(const EditorRig& rig) {
  std::string out;
  for (int position = 0; position < rig.v->editor.task_count; ++position)
    out += rig.text_of(position, PRIORITY_OFFSET) + "|";
  return out;
}

std::string message(const EditorRig& rig) {
  std::string text = row_text(rig.screen, MESSAGE_ROW, 14, 53);
  // On a blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
  // empty string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(PriorityRule, EachPositionTakesItsKindConvertedToItsCase) {
  // typed and stored run in parallel, one character each. The refused ones include direct
  // neighbours of the ranges, such as '/' and ':' around the digits and '{' after 'z'.
  const struct {
    int position;
    const char* typed;
    const char* stored;  // '.' for refused
  } cases[] = {
      {0, "AZaz*  0}~", "AZAZ*  ..."},
      {1, "09* aA/:", "09* ...."},
      {2, "azAZ* 0{", "azaz* .."},
  };
  for (const auto& c : cases) {
    for (int k = 0; c.typed[k] != '\0'; ++k) {
      SCOPED_TRACE(::testing::Message() << "position " << c.position << " '" << c.typed[k] << "'");
      const std::uint8_t taken =
          checked_priority_character(c.position, static_cast<std::uint8_t>(c.typed[k]));
      EXPECT_EQ(taken == 0 ? '.' : static_cast<char>(taken), c.stored[k]);
    }
  }
}

// Columns 10, 11 and 12 are positions 0, 1 and 2 of the priority, and the task starts out with "B2
// ". An accepted character in column 12 skips the gap and lands on column 15.
TEST(PriorityRule, WhileEditingARefusalNamesThePositionAndWaits) {
  const struct {
    int column;
    char typed;
    const char* priority;
    int next_column;
    const char* message;
  } cases[] = {
      {10, 'b', "B2 ", 11, ""},
      {12, 'Q', "B2q", 13 + 2, ""},  // on into the description
      {11, 'x', "B2 ", 11, "You must use '0' to '9'"},
      {10, '5', "B2 ", 10, "You must use 'A' to 'Z' (UPPER CASE)"},
      {12, '9', "B2 ", 12, "You must use 'a' to 'z' (lower case)"},
      {11, '*', "B* ", 12, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "column " << c.column << " '" << c.typed << "'");
    EditorRig rig(2);
    rig.place(1, 6, 2, c.column);
    rig.press(ascii_key(c.typed), {DOWN});  // the key that ends a refusal's wait
    EXPECT_EQ(rig.text_of(1, PRIORITY_OFFSET), c.priority);
    EXPECT_EQ(rig.editor().cursor_column, c.next_column);
    // Refused characters count as a change too, so this holds for every row of the table.
    EXPECT_EQ(rig.editor().list_modified, 1);
    EXPECT_EQ(rig.beeps(), c.message[0] == '\0' ? 0 : 1);
    if (c.message[0] != '\0') {
      EXPECT_EQ(message(rig), c.message);
      EXPECT_EQ(rig.keys.script.remaining(), 1u);  // left for the key loop
      // It waited for that key, never polled for it.
      EXPECT_EQ(rig.keys.script.waits, 1);
      EXPECT_EQ(rig.keys.script.looks, 0);
    }
    EXPECT_EQ(window_difference(rig), "");
  }
}

struct PrioritizeTest : ::testing::Test {
  EditorRig rig{5};
  // Writes straight into the records in display order. Each value must have three characters:
  // exactly three bytes are copied and the text's closing zero stays in place. The redraw is
  // needed because the editor has not seen the change.
  void give_priorities(std::initializer_list<const char*> values) {
    int position = 0;
    for (const char* value : values)
      std::memcpy(rig.editor().task_at(position++).text(PRIORITY_OFFSET), value, 3);
    rig.redraw();
  }
  // Starts from the fourth task and a later field, so a pass that begins at the first task in
  // column 10 must have moved the cursor there itself.
  void start(KeyStroke answer) {
    rig.place(3, 8, 5, 68);
    rig.press(F(4), {answer});
  }
};

TEST_F(PrioritizeTest, FThreePassesSortingAfterEach) {
  give_priorities({"C1a", "D2b", "E3c", "F4d", "G5e"});
  start(YES);
  // A reference, not a copy: the checks below read the state as it stands after each pass.
  const EditorState& e = rig.editor();
  EXPECT_EQ(priorities(rig), "   |   |   |   |   |");
  EXPECT_EQ(e.editor_mode, PRIORITIZING);
  EXPECT_EQ(message(rig), "Begin Prioritizing first field: (A-Z)");
  EXPECT_EQ(e.current_task, 0);
  EXPECT_EQ(e.cursor_row, 5);
  EXPECT_EQ(rig.screen.hardware_column, 10);
  EXPECT_EQ(window_difference(rig), "");

  // Tasks 0 to 4 get E, A, E, blank and B. Sorted that is 1, 4, 0, 2, 3: the two E tasks keep
  // their order.
  rig.type("eaE b");  // the first characters, in list order
  EXPECT_EQ(priorities(rig), "A  |B  |E  |E  |   |");
  EXPECT_EQ(rig.description_order(), "1 4 0 2 3 ");  // the blank one sinks
  EXPECT_EQ(message(rig), "Prioritize next field: (0-9)");
  EXPECT_EQ(e.current_task, 0);
  EXPECT_EQ(e.cursor_column, 11);
  EXPECT_EQ(window_difference(rig), "");

  // The characters now follow the sorted list: task 0 gets 2 and task 2 gets 1, so E1 moves ahead
  // of E2 and the two change places.
  rig.type("5*21 ");
  EXPECT_EQ(priorities(rig), "A5 |B* |E1 |E2 |   |");
  EXPECT_EQ(rig.description_order(), "1 4 2 0 3 ");
  EXPECT_EQ(message(rig), "Prioritize last field: (a-z)");
  EXPECT_EQ(e.cursor_column, 12);

  // Task 3 ends as "  c" and still stays last, as its first character is blank.
  rig.type("bZ*ac");
  EXPECT_EQ(priorities(rig), "A5b|B*z|E1*|E2a|  c|");
  EXPECT_EQ(rig.description_order(), "1 4 2 0 3 ");
  EXPECT_EQ(e.editor_mode, EDITING);
  EXPECT_EQ(e.current_field, 3);
  EXPECT_EQ(e.cursor_column, 15);
  EXPECT_EQ(e.current_task, 0);
  EXPECT_EQ(rig.screen.hardware_column, 15);
  EXPECT_EQ(message(rig), "THINGS.2DO     5 Tasks      Press F1 for Help.");
  EXPECT_EQ(rig.beeps(), 0);
  EXPECT_EQ(window_difference(rig), "");
}

TEST_F(PrioritizeTest, OneTaskPassesThroughBothMessages) {
  // With a single task the first is also the last, so each key ends a whole pass.
  EditorRig one;
  one.press(F(4), {YES});
  one.press(ascii_key('B'));
  EXPECT_EQ(message(one), "Prioritize next field: (0-9)");
  one.press(ascii_key('2'));
  EXPECT_EQ(message(one), "Prioritize last field: (a-z)");
  one.press(ascii_key('c'));
  EXPECT_EQ(one.text_of(0, PRIORITY_OFFSET), "B2c");
  EXPECT_EQ(one.editor().editor_mode, EDITING);
  EXPECT_EQ(one.editor().cursor_column, 15);
  EXPECT_EQ(one.screen.hardware_column, 15);
}

TEST_F(PrioritizeTest, NoKeepsThePrioritiesAndThePassesOverwriteThem) {
  give_priorities({"C1a", "D2b", "E3c", "F4d", "G5e"});
  start(NO);
  EXPECT_EQ(priorities(rig), "C1a|D2b|E3c|F4d|G5e|");
  // Two characters for five tasks leave the pass unfinished, so Z stays above Y unsorted. Only the
  // first character of each priority is replaced.
  rig.type("ZY");
  EXPECT_EQ(priorities(rig), "Z1a|Y2b|E3c|F4d|G5e|");
}

TEST_F(PrioritizeTest, HeldTasksKeepTheirPriorities) {
  // Slot 99 of task_order lies far beyond the five listed tasks, so clearing the priorities must
  // stop at the end of the list.
  rig.editor().held_start = 99;
  std::memcpy(rig.editor().task_table[rig.editor().task_order[99]].text(PRIORITY_OFFSET), "A1*", 3);
  start(YES);
  EXPECT_EQ(std::string(rig.editor().task_table[rig.editor().task_order[99]].text(PRIORITY_OFFSET)),
            "A1*");
}

TEST_F(PrioritizeTest, EscInTheSecondPassKeepsTheFirstSort) {
  start(YES);
  // Five characters finish the first pass and reverse the list; the two that follow reach
  // positions 0 and 1 only, which leaves the cursor on position 2 when Esc comes.
  rig.type("EDCBA");
  rig.type("12");
  rig.press(ESC_KEY);
  const EditorState& e = rig.editor();
  EXPECT_EQ(priorities(rig), "A1 |B2 |C  |D  |E  |");
  EXPECT_EQ(rig.description_order(), "4 3 2 1 0 ");
  EXPECT_EQ(e.editor_mode, EDITING);
  EXPECT_EQ(e.current_field, 3);
  EXPECT_EQ(e.cursor_column, 15);
  EXPECT_EQ(e.current_task, 2);
  EXPECT_EQ(rig.screen.hardware_column, 15);
  EXPECT_EQ(message(rig), "THINGS.2DO     5 Tasks      Press F1 for Help.");
  EXPECT_TRUE(rig.kernel.calls.empty());  // still open: nothing handed back
}

TEST_F(PrioritizeTest, KeysOfTheModeBeepOrMoveWithTheColumnHeld) {
  start(YES);
  rig.type("A");
  // The rows depend on their order, as one rig takes all the keys: the refused ones stay on task
  // 1, then Up goes to 0, Enter to 1 and Down to 2.
  const struct {
    KeyStroke key;
    bool beep;
    int task;
  } cases[] = {
      {TAB, true, 1},       {SHIFT_TAB, true, 1}, {BKSP, true, 1},  {CTRL_ENTER, true, 1},
      {CTRL_BKSP, true, 1}, {F(2), true, 1},      {F(6), true, 1},  {F(10), true, 1},
      {SHIFT_F(3), true, 1}, {SHIFT_F(5), true, 1}, {SHIFT_F(9), true, 1},
      {SHIFT_F(10), true, 1}, {F(4), true, 1},    {UP, false, 0},   {ENTER_KEY, false, 1},
      {DOWN, false, 2},     {CTRL_HOME, false, 0}, {CTRL_END, false, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.word());
    // The beep count adds up over the whole test, so each key is judged by the difference.
    const int beeps = rig.beeps();
    const int tasks = rig.editor().task_count;
    rig.press(c.key);
    EXPECT_EQ(rig.beeps() - beeps, c.beep ? 1 : 0);
    EXPECT_EQ(rig.editor().current_task, c.task);
    EXPECT_EQ(rig.editor().task_count, tasks);
    EXPECT_EQ(rig.editor().editor_mode, PRIORITIZING);
    EXPECT_EQ(rig.editor().cursor_column, 10);
    EXPECT_EQ(rig.screen.hardware_column, 10);
  }
}

}  // namespace
}  // namespace velmo::testing
