/*
 * Checks how a terminal's replies to start-up queries are parsed and then used. Raw bytes go into
 * a TerminalReportReader through feed and finish, which leaves parsed answers in report() and
 * everything else, in order, in typed(). The last test fills a TerminalReport by hand and checks
 * what terminal_keeps_main_screen concludes from it together with the terminal's name and two
 * multiplexer variables.
 */
#include "host/unix/terminal/terminal_probe.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmo {
namespace {

// The answers come mixed with keys typed meanwhile and cut anywhere between reads.
TEST(TerminalReportReader, TakesTheAnswersOutAndKeepsTheKeys) {
  struct Case {
    std::string input;
    // The number after the semicolon in the reply about mode 1049; 0 means not recognised, while
    // nullopt means no such reply came. A reply about 1047 does not change it, as the second case
    // shows.
    std::optional<int> mode;
    // Counted from zero, while the reply counts from one: ESC[5;1R gives row 4, column 0.
    std::optional<int> row, column;
    // True in the cases whose input holds a device attributes reply (ESC[? ... c), whatever else
    // came.
    bool answered;
    // Bytes left for the keyboard, which include a second cursor report, since only the first is
    // taken.
    std::string typed;
  };
  const Case cases[] = {
      {"\x1b[?1049;2$y\x1b[5;1R\x1b[?62;22c", 2, 4, 0, true, ""},
      {"\x1b[?1049;0$y\x1b[?1047;2$y\x1b[1;1R\x1b[?1;2c", 0, 0, 0, true, ""},
      {"\x1b[?1049;0$y\x1b[1;1R\x1b[?1;2c", 0, 0, 0, true, ""},
      {"\x1b[7;12R\x1b[?1;2c", std::nullopt, 6, 11, true, ""},  // GNU screen: no DECRQM
      {"ab\x1b[5;3Rcd\x1b[A\x1b[?6c", std::nullopt, 4, 2, true, "abcd\x1b[A"},
      {"\x1b[?1000;1$y\x1b[?64c", std::nullopt, std::nullopt, std::nullopt, true,
       "\x1b[?1000;1$y"},  // about another mode: not ours
      {"\x1b[2;5R\x1b[9;9R\x1b[?1;2c", std::nullopt, 1, 4, true, "\x1b[9;9R"},
      {"typed only", std::nullopt, std::nullopt, std::nullopt, false, "typed only"},
      {"\x1bt\x1b", std::nullopt, std::nullopt, std::nullopt, false, "\x1bt\x1b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    // Both ends are included, so the whole input also arrives in one piece, with an empty feed
    // before or after it.
    for (std::size_t cut = 0; cut <= c.input.size(); ++cut) {
      TerminalReportReader reader;
      reader.feed(std::string_view(c.input).substr(0, cut));
      reader.feed(std::string_view(c.input).substr(cut));
      // Input may end inside a possible sequence, like the lone ESC closing the last case, so
      // typed() is compared only after this call.
      reader.finish();
      const TerminalReport& report = reader.report();
      EXPECT_EQ(report.alternate_screen_mode, c.mode) << "cut at " << cut;
      EXPECT_EQ(report.cursor_row, c.row) << "cut at " << cut;
      EXPECT_EQ(report.cursor_column, c.column) << "cut at " << cut;
      EXPECT_EQ(report.answered, c.answered) << "cut at " << cut;
      EXPECT_EQ(reader.typed(), c.typed) << "cut at " << cut;
    }
  }
}

// xterm's metaSendsEscape and altSendsEscape, reverse video and the cursor
// style (a DECRQSS status string) come among the same answers.
TEST(TerminalReportReader, TakesTheModesOfKeysScreenAndCursor) {
  const std::string input =
      "\x1b[?1049;1$y\x1b[?1036;2$y\x1b[?1039;4$yk\x1b[?5;1$y\x1bP1$r2 q\x1b\\\x1b[3;1R\x1b[?64c";
  for (std::size_t cut = 0; cut <= input.size(); ++cut) {
    SCOPED_TRACE(cut);
    TerminalReportReader reader;
    reader.feed(std::string_view(input).substr(0, cut));
    reader.feed(std::string_view(input).substr(cut));
    reader.finish();
    const TerminalReport& report = reader.report();
    EXPECT_EQ(report.meta_sends_escape_mode, 2);
    EXPECT_EQ(report.alt_sends_escape_mode, 4);
    EXPECT_TRUE(mode_is_set(report.reverse_video_mode));
    EXPECT_EQ(report.cursor_style, 2);
    EXPECT_EQ(reader.typed(), "k");
  }
  TerminalReportReader refused;
  // A status string starting with 0 instead of 1 is a refusal: it yields no style, yet is still
  // removed from the typed bytes.
  refused.feed("\x1bP0$r\x1b\\\x1b[?1;2c");
  EXPECT_EQ(refused.report().cursor_style, std::nullopt);
  EXPECT_EQ(refused.typed(), "");
}

TEST(TerminalKeepsMainScreen, AsTheTerminalSaysElseAsTerminfoSays) {
  struct Case {
    // Replies for modes 1049 and 1047; the second decides when the first is 0, so {0, 2} keeps the
    // screen even on a vt100.
    std::optional<int> mode, buffer_mode;
    const char* term;
    const char* sty;
    // Outranks sty: with both set, "screen" keeps the main screen, with sty alone it does not.
    const char* tmux;
    bool keeps;
  };
  const Case cases[] = {
      {1, {}, "vt100", nullptr, nullptr, true},  // the answer wins over terminfo
      {2, {}, "xterm-256color", nullptr, nullptr, true},
      {0, 2, "vt100", nullptr, nullptr, true},   // libvterm knows only 1047 by DECRQM
      {4, {}, "xterm-256color", nullptr, nullptr, false},  // permanently off
      {0, 0, "xterm-256color", nullptr, nullptr, true},  // not recognised: as terminfo says
      {0, 0, "vt100", nullptr, nullptr, false},
      {{}, {}, "xterm-256color", nullptr, nullptr, true},
      {{}, {}, "vt100", nullptr, nullptr, false},  // no smcup
      {{}, {}, "linux", nullptr, nullptr, false},
      {{}, {}, "screen", "1234.pts-0.host", nullptr, false},  // GNU screen
      {{}, {}, "screen", "1234.pts-0.host", "/tmp/tmux-0/default,1,0", true},
      {{}, {}, "screen", nullptr, nullptr, true},
      {{}, {}, "no-such-terminal", nullptr, nullptr, false},
      {{}, {}, nullptr, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    TerminalReport report;
    report.alternate_screen_mode = c.mode;
    report.alternate_buffer_mode = c.buffer_mode;
    // Set for every row, so an empty mode stands for a terminal that replied without mentioning
    // it, not for a silent one.
    report.answered = true;
    EXPECT_EQ(terminal_keeps_main_screen(report, c.term, c.sty, c.tmux), c.keeps)
        << (c.term ? c.term : "(no TERM)") << " mode " << c.mode.value_or(-1)
        << (c.sty ? " in screen" : "") << (c.tmux ? " in tmux" : "");
  }
}

}  // namespace
}  // namespace velmo
