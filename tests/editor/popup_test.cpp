// What the first and later pop-ups show, and what they leave behind.
#include <gtest/gtest.h>

#include "editor/list_screen.h"
#include "popup_rig.h"
#include "support/screen_text.h"

namespace velmo::testing {
namespace {

// The first pop-up's screen; row 1 and the dates of row 5 come from the case.
const char* const FIRST_SCREEN[25] = {
    "╔══════════════════════════════════════════════════════════════════════════════╗",
    "",  // the date line
    "╠═══════╤══════════════════════════════════════════════════════════════╤═══════╣",
    "║ ENT'D │ PRI           T A S K   D E S C R I P T I O N          HH:MM │  DUE  ║",
    "╟───────┼──────────────────────────────────────────────────────────────┼───────╢",
    "",  // the default task
    "║       │                                                              │       ║",
    "║       │                                                              │       ║",
    "║       │                                                              │       ║",
    "║       │                                                              │       ║",
    "║       │                                                              │       ║",
    "║       │                                                              │       ║",
    "║       │                                                              │       ║",
    "║       │                                                              │       ║",
    "║       │                                                              │       ║",
    "║       │                                                              │       ║",
    "║       │                                                              │       ║",
    "║       │                                                              │       ║",
    "║       │                                                              │       ║",
    "║       │                                                              │       ║",
    "╠═══════╧══╦════════════════════════════════════════════════════════╦══╧═══════╣",
    "║ F1=HELP  ║  THINGS.2DO     1 Tasks      Press F1 for Help.        ║ Esc=QUIT ║",
    "║ F2=TIME  ╚════════════════════════════════════════════════════════╝ F10=SAVE ║",
    "║ F3=DIR      F4=PRI    F5=MARK    F6=SORT    F7=CLEAR    F8=PRINT    F9 =GET  ║",
    "╚══════════════════════════════════════════════════════════════════════════════╝",
};

// Only the message line, columns 13-66, is highlighted.
const std::string MESSAGE_ROW_ATTRIBUTES =
    std::string(13, 'n') + std::string(54, 'h') + std::string(13, 'n');

// Takes rows 1 and 5 from the caller and the rest from FIRST_SCREEN, whose empty strings are
// therefore not compared. The colours are checked as a string of n and h, so the settings passed
// must be the ones the screen was drawn with. A text mismatch prints the whole screen.
void expect_screen(const Screen& screen, const char* date_line, const char* task_row,
                   const Settings& settings) {
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    SCOPED_TRACE(row);
    const char* expected = row == 1 ? date_line : row == 5 ? task_row : FIRST_SCREEN[row];
    EXPECT_EQ(row_text(screen, row), cp437_from_utf8(expected)) << screen_picture(screen);
    const std::string attributes =
        row == MESSAGE_ROW ? MESSAGE_ROW_ATTRIBUTES : std::string(80, 'n');
    EXPECT_EQ(attribute_row(screen, row, settings.normal_attribute, settings.highlight_attribute),
              attributes);
  }
}

TEST(ScreenForm, RowsAsStoredBeforeTheFirstPopup) {
  const ScreenForm form = make_screen_form(0x07);
  for (int row = 0; row < 25; ++row) {
    SCOPED_TRACE(row);
    // Three rows differ from the screen the user sees, because the first pop-up writes them: row 1
    // has the title but no weekday or date, row 5 is an empty list row like row 6, and row 21
    // holds a fixed hint that the status text replaces.
    const char* expected =
        row == 1 ? "║ Things To Do VELMO                                                           ║"
        : row == 5 ? FIRST_SCREEN[6]
        : row == 21
            ? "║ F1=HELP  ║  Press F1 for help.                                    ║ Esc=QUIT ║"
            : FIRST_SCREEN[row];
    std::string stored;
    for (int column = 0; column < 80; ++column)
      stored += static_cast<char>(form.character(row, column));
    EXPECT_EQ(stored, cp437_from_utf8(expected));
  }
}

TEST(FirstPopup, ShowsTheFormTheDefaultTaskTheDateAndTheStatus) {
  // The default task takes both its entered and its due date from the clock, as the date line
  // does, so each case changes two rows together.
  const struct {
    int year, month, day;
    const char* date_line;
    const char* task_row;
  } cases[] = {
      {1986, 5, 4,
       "║ Things To Do VELMO              S U N D A Y                      May 4, 1986 ║",
       "║ 05/04 │ A1*  Update Things-To-Do List                          00:15 │ 05/04 ║"},
      {1987, 9, 30,
       "║ Things To Do VELMO           W E D N E S D A Y            September 30, 1987 ║",
       "║ 09/30 │ A1*  Update Things-To-Do List                          00:15 │ 09/30 ║"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date_line);
    PopupRig rig;
    rig.clock.year = c.year, rig.clock.month = c.month, rig.clock.day = c.day;
    rig.keys.script.push(ESC_KEY);
    run_popup(rig.popup);

    // One key means one wait, and the picture taken at that wait is what gets checked; by the time
    // run_popup returns, the covered screen is back.
    ASSERT_EQ(rig.keys.seen.size(), 1u);
    const Screen& shown = rig.keys.seen[0];
    expect_screen(shown, c.date_line, c.task_row, rig.v->settings);
    // Row 5, column 15 is the first character of the default task's description.
    EXPECT_EQ(shown.hardware_row, 5);
    EXPECT_EQ(shown.hardware_column, 15);
    EXPECT_EQ(shown.cursor_shape, CursorShape::Insert);
  }
}

TEST(FirstPopup, UsesTheColoursOfTheSettings) {
  PopupRig rig;
  rig.v->settings.normal_attribute = 0x17;
  rig.v->settings.highlight_attribute = 0x71;
  // The images store an attribute for each cell, so changing the settings alone would leave the
  // form in its old colours.
  recolour_images(*rig.v, 0x17);
  rig.keys.script.push(ESC_KEY);
  run_popup(rig.popup);
  // The clock is left as the rig makes it, which gives December 21, 1986.
  expect_screen(rig.keys.seen[0],
                "║ Things To Do VELMO              S U N D A Y                December 21, 1986 ║",
                "║ 12/21 │ A1*  Update Things-To-Do List                          00:15 │ 12/21 ║",
                rig.v->settings);
}

TEST(LaterPopup, ShowsTheListAsLeftWithOnlyTheDateRedrawn) {
  PopupRig rig;
  rig.fill_interrupted_screen();
  const Screen interrupted = rig.screen;
  rig.keys.script.push(ESC_KEY);
  run_popup(rig.popup);
  EXPECT_EQ(rig.screen.cells, interrupted.cells);

  // What the user left on the list screen; a full redraw would wipe both marks.
  rig.v->screen_form.character(21, 40) = 'X';
  rig.v->screen_form.character(7, 30) = 'Y';
  const Screen first = rig.keys.seen[0];
  // The new date must reach row 1 alone. The default task keeps the dates it got at the first
  // pop-up, since row 5 is compared with the first picture.
  rig.clock.year = 1987, rig.clock.month = 9, rig.clock.day = 30;
  rig.keys.script.push(ESC_KEY);
  run_popup(rig.popup);
  EXPECT_EQ(rig.screen.cells, interrupted.cells);

  const Screen& second = rig.keys.seen[1];
  EXPECT_EQ(row_text(second, 1),
            cp437_from_utf8(
                "║ Things To Do VELMO           W E D N E S D A Y            September 30, 1987 ║"));
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    if (row == 1) continue;
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
      // The marks were written to the image's characters only, so a marked cell is expected with
      // its new character and the attribute from the first picture.
      const bool marked = (row == 21 && column == 40) || (row == 7 && column == 30);
      const Cell expected = marked ? Cell{static_cast<std::uint8_t>(row == 21 ? 'X' : 'Y'),
                                          first.at(row, column).attribute}
                                   : first.at(row, column);
      EXPECT_EQ(second.at(row, column), expected) << "row " << row << " column " << column;
    }
  }
  EXPECT_EQ(second.hardware_row, 5);
  EXPECT_EQ(second.hardware_column, 15);
}

TEST(LaterPopup, KeepsTheCursorAndStateOfTheLastOne) {
  PopupRig rig;
  rig.keys.script.push(ESC_KEY);
  run_popup(rig.popup);
  // Column and field are changed together, as column 65 is where field 4, the time, begins. All
  // three values differ from those of the first pop-up (column 15, field 3, inserting), so a reset
  // would show.
  rig.editor().cursor_column = 65;
  rig.editor().current_field = 4;
  rig.editor().insert_mode = OVERWRITING;
  rig.keys.script.push(ESC_KEY);
  run_popup(rig.popup);
  const Screen& second = rig.keys.seen[1];
  EXPECT_EQ(second.hardware_column, 65);
  EXPECT_EQ(second.cursor_shape, CursorShape::Underline);
  EXPECT_EQ(rig.editor().table_size, 100);
  // Still one: adding the default task at each pop-up would make two.
  EXPECT_EQ(rig.editor().task_count, 1);
}

// Each pop-up has the interrupted screen saved once, at its start: before the
// list covers it and before the error handler goes in; the hand-back puts it back.
TEST(Popup, SavesTheInterruptedScreenOnceAtItsStart) {
  PopupRig rig;
  rig.fill_interrupted_screen();
  // Read before the list covers it. The second round can expect the same corner only because the
  // first hand-back restored the screen.
  const Cell program_corner = rig.screen.at(0, 0);
  for (std::size_t popup = 1; popup <= 2; ++popup) {
    SCOPED_TRACE(popup);
    // Compared below with the number of calls recorded when the save was made. Equal numbers mean
    // that no recorded call of this pop-up, install_error_handler included, came before the save.
    const std::size_t calls_before = rig.kernel.calls.size();
    rig.keys.script.push(ESC_KEY);
    run_popup(rig.popup);
    // One save more per round: a second save within a pop-up, made after the list was drawn, would
    // hold the list instead of the interrupted program's screen.
    ASSERT_EQ(rig.kernel.saves.size(), popup);
    EXPECT_EQ(rig.kernel.saves.back().corner, program_corner);
    EXPECT_EQ(rig.kernel.saves.back().after_calls, calls_before);
    EXPECT_EQ(rig.kernel.calls.back(), "resume_interrupted");
  }
}

// The list file named at start-up is loaded once, at the first pop-up; a file
// that cannot be opened leaves the default task and is not tried again.
TEST(Popup, AStartListFileThatCannotBeOpenedIsTriedOnce) {
  PopupRig rig;  // no file store: nothing can be opened
  rig.editor().list_file_state = LOAD_AT_FIRST_POPUP;
  rig.keys.script.push(ESC_KEY);  // ends the failure message
  rig.keys.script.push(ESC_KEY);  // leaves
  run_popup(rig.popup);
  ASSERT_TRUE(rig.popup.ended);
  // Cleared although the load failed, which is what keeps the next pop-up from trying again.
  EXPECT_EQ(rig.editor().list_file_state, 0);
  EXPECT_NE(row_text(rig.keys.seen[0], MESSAGE_ROW).find("Press key to continue..."),
            std::string::npos)
      << screen_picture(rig.keys.seen[0]);
  // The second picture was taken after the message was ended, with the editor waiting on the
  // default list.
  EXPECT_EQ(row_text(rig.keys.seen[1], 5, 15, 24), "Update Things-To-Do List");

  rig.keys.script.push(ESC_KEY);
  run_popup(rig.popup);
  // Two pictures come from the first pop-up, the message and the list, and one from the second. A
  // second try would have spent this Esc on its message and then waited for another key.
  EXPECT_EQ(rig.keys.seen.size(), 3u);  // only the Esc that left
}

}  // namespace
}  // namespace velmo::testing
