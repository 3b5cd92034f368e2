// 80x24, the default size of most terminal emulators: every screen the list
// draws shows all its rows but the frame's lower edge, exactly as on 80x25,
// and the screen underneath comes back whole.
#include <gtest/gtest.h>

#include "velmo_session.h"

namespace velmo::testing {
namespace {

struct Step {
  const char* name;
  const char* keys;
  const char* shown;  // text on the screen once the step is drawn
};

// The order matters: each step's keys act on the screen the step before left up. The last one's n
// first declines the clearing, so the list stays unchanged, and then F9 opens GET's prompt.
const Step STEPS[] = {
    {"the list", ALT_T, STATUS_TEXT},
    {"the help", "\x1bOP", "HELP: Press any key to continue"},
    {"the list again", " ", STATUS_TEXT},
    {"DIR's prompt", F3, "DIR>*.2DO"},
    {"DIR's window", ENTER, "2 files found - press key to continue..."},
    {"the list after DIR", " ", STATUS_TEXT},
    {"a question", "\x1b[18~", "Clear all tasks? [Y/N]"},
    {"GET's prompt", "n\x1b[20~", "GET>"},
};

// The search goes byte by byte, so the set is the UTF-8 bytes of these five characters; a blank or
// a letter between the corners fails, as does an empty row.
bool row_is_lower_edge(const std::string& row) {
  return row.starts_with("╚") && row.ends_with("╝") &&
         row.find_first_not_of("╚═╝╧╩") == std::string::npos;
}

// Each terminal has a session of its own, since within one session the second pop-up would take
// the list away from the first.
TEST(TwentyFourRows, EveryScreenOn80x24IsThe80x25OneWithoutItsLowerEdge) {
  VelmoSession tall_session, short_session;
  // DIR's step waits for a count of 2, which these two files make up in each session.
  for (const VelmoSession* session : {&tall_session, &short_session}) {
    session->dir().write_file("ALPHA.2DO", "");
    session->dir().write_file("BETA.2DO", "");
  }
  auto tall = tall_session.start_shell({}, 25, 80);
  auto small = short_session.start_shell({}, 24, 80);
  ASSERT_TRUE(wait_for_prompt(*tall));
  ASSERT_TRUE(wait_for_prompt(*small));
  // The quotes keep the echoed command line from reading as its output.
  small->send("echo under the li''st\r");
  ASSERT_TRUE(small->wait_for([](const PtyHarness& p) { return p.row_text(5) == "under the list"; }));
  ASSERT_TRUE(wait_for_prompt(*small));
  const Snapshot before = small->snapshot();

  for (const Step& step : STEPS) {
    SCOPED_TRACE(step.name);
    tall->send(step.keys);
    small->send(step.keys);
    ASSERT_TRUE(tall->wait_for_text(step.shown)) << tall->screen_dump();
    ASSERT_TRUE(small->wait_for_text(step.shown)) << small->screen_dump();
    // The awaited text can arrive before the rest of the screen, so rows are compared only once
    // output has paused.
    ASSERT_TRUE(tall->wait_quiet(100ms));
    ASSERT_TRUE(small->wait_quiet(100ms));
    EXPECT_TRUE(row_is_lower_edge(tall->row_text(24))) << tall->screen_dump();
    for (int row = 0; row < 24; ++row)
      EXPECT_EQ(small->row_text(row), tall->row_text(row)) << "row " << row;
    EXPECT_EQ(small->cursor().visible, tall->cursor().visible);
    if (tall->cursor().visible) {
      EXPECT_EQ(small->cursor().row, tall->cursor().row);
      EXPECT_EQ(small->cursor().column, tall->cursor().column);
    }
  }
  // The first Esc leaves GET's prompt, the second the list, with no changes to ask about.
  small->send(ESC);
  small->send(ESC);
  EXPECT_TRUE(wait_for_snapshot(*small, before)) << describe_difference(before, small->snapshot());
}

}  // namespace
}  // namespace velmo::testing
