/*
 * Checks that drop_scrolled_off shortens a flood of output without changing what the terminal ends
 * up showing. Each case replays the prior output with the full bytes, then with the condensed
 * ones, through an emulated terminal of 25 rows and compares the two results as strings.
 */
#include "host/unix/relay/scrolled_off.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <string>

#include "support/vterm_replay.h"

namespace velmo {
namespace {

std::string lines(int from, int to, std::string_view colour = "") {
  std::string out;
  for (int n = from; n <= to; ++n) out += std::string(colour) + "line " + std::to_string(n) + "\r\n";
  return out;
}

// The screen a terminal shows after the bytes: rows' text and colours.
std::string shown(std::string_view bytes, int rows) {
  testing::VtermReplay term(rows, 80);
  term.feed(std::string(bytes));
  std::string out;
  for (int row = 0; row < rows; ++row) {
    // The bar ends the text, so a difference in trailing blanks shows; colour and bold are taken
    // from the first column alone.
    out += term.row_text(row) + "|";
    const testing::ReplayCell cell = term.cell(row, 0);
    out += std::to_string(cell.foreground.type) + ":" + std::to_string(cell.foreground.indexed.idx) +
           (cell.bold ? "b" : "") + "\n";
  }
  const int cursor_row = term.cursor_row(), cursor_column = term.cursor_column();
  return out + std::to_string(cursor_row) + "," + std::to_string(cursor_column);
}

// What is dropped never shows: the screen after the condensed output is the
// screen after all of it, from any cursor row on.
TEST(DropScrolledOff, TheScreenAfterwardsIsTheSameAndTheFloodIsGone) {
  struct Case {
    const char* name;
    std::string before;  // what the terminal had
    std::string pending;
    bool drops;
  };
  // The cases that must not drop have 41 line feeds, too few for 25 rows, no line feed at all, or
  // a first line feed inside an unfinished sequence or string, where starting after it would show
  // "1m" as text.
  const Case cases[] = {
      {"plain lines", "", "\x1b[5;3H" + std::string("x\r\n") + lines(1, 500), true},
      {"colours on the way", "\x1b[12H", "tail of a line\r\n" + lines(1, 200, "\x1b[31m") + "\x1b[1;32m" + lines(201, 400) + "partial", true},
      {"a cursor move in the flood", "", "\r\n" + lines(1, 100) + "\x1b[H" + lines(101, 130), true},
      {"too few lines", "\x1b[20H", "\r\n" + lines(1, 40), false},
      {"no line start", "", std::string(3000, 'x'), false},
      {"a sequence cut by the line", "", "\x1b[3\r\n1m" + lines(1, 200), false},
      {"a string cut by the line", "", "\x1b]0;title\r\n" + lines(1, 200) + "\a", false},
      {"a sequence ended before the line", "", "\x1b[31mred\r\n" + lines(1, 200), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string condensed;
    const bool dropped = drop_scrolled_off(c.pending, 25, condensed);
    EXPECT_EQ(dropped, c.drops);
    if (!dropped) continue;
    // The 500 plain lines make 4901 bytes with their prefix, so fewer than 4450 may remain.
    EXPECT_LT(condensed.size(), c.pending.size() / 2 + 2000);
    EXPECT_EQ(shown(c.before + condensed, 25), shown(c.before + c.pending, 25));
  }
}

}  // namespace
}  // namespace velmo
