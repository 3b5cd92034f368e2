// A list typed, edited, sorted and prioritized through the real terminal, and
// kept exactly as it was across Esc, N and the next Alt-T.
#include <gtest/gtest.h>

#include "velmo_session.h"

namespace velmo::testing {
namespace {

// A task row as the list draws it.
std::string task_row(const std::string& entered, const char* priority, std::string description,
                     const char* time, const std::string& due) {
  description.resize(48, ' ');
  return "║ " + entered + " │ " + priority + "  " + description + "  " + time + " │ " + due + " ║";
}

// Columns a UTF-8 text takes on the terminal (one per character here).
int columns_of(const std::string& text) {
  int count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

std::string message_text(const PtyHarness& h) {
  std::string text = h.row_text(21, 14, 53);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct EditingSession : ::testing::Test {
  VelmoSession session;
  std::unique_ptr<PtyHarness> h = session.start_shell();

  // Sends keys and waits until the message line reads `message` (the whole
  // text), so that the next keys never run into these.
  void send_until_message(std::string_view keys, const std::string& message) {
    h->send(keys);
    ASSERT_TRUE(h->wait_for([&](const PtyHarness& p) { return message_text(p) == message; }))
        << "waiting for \"" << message << "\"\n" << h->screen_dump();
  }
  void send_until_row(std::string_view keys, int row, int column, const std::string& text) {
    h->send(keys);
    ASSERT_TRUE(h->wait_for([&](const PtyHarness& p) {
      return p.row_text(row, column, columns_of(text)) == text;
    })) << "waiting for row " << row << ": \"" << text << "\"\n" << h->screen_dump();
  }
  void wait_for_cursor(int row, int column) {
    ASSERT_TRUE(h->wait_for([&](const PtyHarness& p) {
      return p.cursor().row == row && p.cursor().column == column;
    })) << "waiting for the cursor at " << row << "," << column << "\n" << h->screen_dump();
  }
};

TEST_F(EditingSession, ATypedSortedPrioritizedListSurvivesLeavingWithoutSaving) {
  const std::string today = today_month_day();
  const std::string status_4 = "THINGS.2DO     4 Tasks      Press F1 for Help.";
  ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  h->send(ALT_T);
  ASSERT_TRUE(h->wait_for([](const PtyHarness& p) { return list_shown(p); })) << h->screen_dump();

  // Three new tasks, each above the one before.
  for (const char* text : {"Buy milk", "Call Alice", "Write report"}) {
    ASSERT_NO_FATAL_FAILURE(send_until_row(CTRL_ENTER, 5, 15, std::string(48, ' ')));
    ASSERT_NO_FATAL_FAILURE(send_until_row(text, 5, 15, text));
  }
  ASSERT_NO_FATAL_FAILURE(wait_for_cursor(5, 27));
  EXPECT_EQ(message_text(*h), status_4);

  // Edit the second task: its entered date, priority and time.
  ASSERT_NO_FATAL_FAILURE(send_until_row(std::string(DOWN) + HOME + "0315" + "B2a", 6, 0,
                                         task_row("03/15", "B2a", "Call Alice", "00:00", today)));
  ASSERT_NO_FATAL_FAILURE(send_until_row(std::string(TAB) + "0130", 6, 65, "01:30"));
  ASSERT_NO_FATAL_FAILURE(wait_for_cursor(6, 73));

  // Sort by description: F6, Tab from the priority to the description, Enter.
  ASSERT_NO_FATAL_FAILURE(send_until_message(F6, "SORT: Tab to field, then press <ENTER> to sort"));
  ASSERT_NO_FATAL_FAILURE(send_until_row(std::string(TAB) + "\r", 5, 15, "Buy milk"));
  ASSERT_NO_FATAL_FAILURE(wait_for_cursor(5, 73));
  EXPECT_EQ(h->row_text(6, 15, 10), "Call Alice");
  EXPECT_EQ(h->row_text(7, 15, 24), "Update Things-To-Do List");
  EXPECT_EQ(h->row_text(8, 15, 12), "Write report");

  // Prioritize, erasing the old priorities: three passes, a sort after each.
  ASSERT_NO_FATAL_FAILURE(
      send_until_message(F4, "PRIORITIZE: Erase current priorities? [Y/N]"));
  ASSERT_NO_FATAL_FAILURE(send_until_message("y", "Begin Prioritizing first field: (A-Z)"));
  ASSERT_NO_FATAL_FAILURE(wait_for_cursor(5, 10));
  ASSERT_NO_FATAL_FAILURE(send_until_message("cabA", "Prioritize next field: (0-9)"));
  EXPECT_EQ(h->row_text(5, 15, 10), "Call Alice");
  EXPECT_EQ(h->row_text(6, 15, 12), "Write report");
  ASSERT_NO_FATAL_FAILURE(send_until_message("2111", "Prioritize last field: (a-z)"));
  ASSERT_NO_FATAL_FAILURE(send_until_message("aaaB", status_4));
  ASSERT_NO_FATAL_FAILURE(wait_for_cursor(5, 15));
  const std::string rows[] = {
      task_row(today, "A1a", "Write report", "00:00", today),
      task_row("03/15", "A2a", "Call Alice", "01:30", today),
      task_row(today, "B1a", "Update Things-To-Do List", "00:15", today),
      task_row(today, "C1b", "Buy milk", "00:00", today),
  };
  for (int k = 0; k < 4; ++k) EXPECT_EQ(h->row_text(5 + k, 0, 80), rows[k]) << h->screen_dump();

  // White on blue, overwrite mode, the cursor inside the third description.
  ASSERT_NO_FATAL_FAILURE(send_until_message(
      std::string(CTRL_C) + "B", "COLOR:23     [F]=foregrnd  [B]=backqrnd  <ESC>=Quit"));
  ASSERT_NO_FATAL_FAILURE(send_until_message(ESC, status_4));
  h->send(std::string(DOWN) + DOWN + RIGHT + RIGHT + RIGHT + INS);
  ASSERT_TRUE(h->wait_for([](const PtyHarness& p) {
    return p.cursor().row == 7 && p.cursor().column == 18 &&
           p.cursor().shape == VTERM_PROP_CURSORSHAPE_UNDERLINE;
  })) << h->screen_dump();
  EXPECT_EQ(h->cell(7, 20).background.index, 4) << "blue, in ANSI order";
  EXPECT_EQ(h->cell(21, 20).foreground.index, 4);
  const Snapshot before = h->snapshot();

  ASSERT_NO_FATAL_FAILURE(send_until_message(ESC, "Save changes? [Y/N]"));
  h->send("n");
  ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  EXPECT_FALSE(h->screen_contains("Things To Do")) << h->screen_dump();

  h->send(ALT_T);
  EXPECT_TRUE(wait_for_snapshot(*h, before))
      << describe_difference(before, h->snapshot()) << h->screen_dump();

  // Nothing changed since the answer: Esc leaves at once.
  h->send(ESC);
  EXPECT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
}

}  // namespace
}  // namespace velmo::testing
