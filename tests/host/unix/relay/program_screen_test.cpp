#include "host/unix/relay/program_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <vterm.h>

#include <string>

#include "support/child_process.h"

namespace velmo {
namespace {

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// What a terminal shows after these bytes, row by row (a fresh libvterm).
class Terminal {
 public:
  Terminal(int rows, int columns) : rows_(rows), columns_(columns) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~Terminal() { vterm_free(vt_); }
  void write(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  std::string row(int r) const {
    char text[1024];
    size_t n = vterm_screen_get_text(screen_, text, sizeof text, {r, r + 1, 0, columns_});
    return trimmed(std::string(text, n));
  }
  VTermScreenCell cell(int r, int c) const {
    VTermScreenCell result;
    vterm_screen_get_cell(screen_, {r, c}, &result);
    return result;
  }
  VTermPos cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  int rows() const { return rows_; }

 private:
  int rows_, columns_;
  VTerm* vt_;
  VTermScreen* screen_;
};

TEST(ProgramScreen, EmulatesTheAlternateScreenAndRepaintsItExactly) {
  const std::string output =
      "$ less file\r\n"
      "\x1b[?1049h\x1b[H\x1b[2J"
      "first line\r\n\x1b[1;31mred bold\x1b[0m and \x1b[38;5;200mindexed\x1b[0m\r\n"
      "\x1b[48;2;1;2;3mrgb background\x1b[0m \xe4\xb8\xad wide\r\n"
      "\x1b[7mreverse\x1b[m\x1b[5;3H";
  ProgramScreen screen(10, 40);
  screen.feed(output);
  ASSERT_TRUE(screen.modes().alternate_screen);
  EXPECT_EQ(trimmed(screen.alternate_row_text(0)), "first line");

  Terminal original(10, 40), repainted(10, 40);
  original.write(output);
  repainted.write("\x1b[?1049h");
  std::string redraw;
  screen.append_alternate_redraw(redraw);
  repainted.write(redraw);
  for (int r = 0; r < 10; ++r) {
    EXPECT_EQ(repainted.row(r), original.row(r)) << r;
    for (int c = 0; c < 40; ++c) {
      VTermScreenCell a = original.cell(r, c), b = repainted.cell(r, c);
      auto glyph = [](const VTermScreenCell& cell) { return cell.chars[0] == 0 ? U' ' : cell.chars[0]; };
      ASSERT_EQ(glyph(a), glyph(b)) << r << "," << c;
      ASSERT_EQ(a.attrs.bold, b.attrs.bold) << r << "," << c;
      ASSERT_EQ(a.attrs.reverse, b.attrs.reverse) << r << "," << c;
      ASSERT_TRUE(vterm_color_is_equal(&a.fg, &b.fg)) << r << "," << c;
      ASSERT_TRUE(vterm_color_is_equal(&a.bg, &b.bg)) << r << "," << c;
    }
  }
  EXPECT_EQ(repainted.cursor().row, 4);
  EXPECT_EQ(repainted.cursor().col, 2);
}

TEST(ProgramScreen, AProgramStartsWhereTheShellLeftTheCursor) {
  ProgramScreen screen(5, 20);
  screen.feed("one\r\ntwo\r\nab");
  screen.feed("\x1b[?1049h");  // clears, but leaves the cursor where it was
  screen.feed("X");
  EXPECT_EQ(trimmed(screen.alternate_row_text(2)), "  X");
}

// The banner and whatever was on the terminal before velmo are above the cursor
// at the start; COMMAND's output goes on from there.
TEST(ProgramScreen, StartsFromWhereTheTerminalHadItsCursor) {
  ProgramScreen screen(8, 20);
  screen.feed("$ ");
  screen.settle_terminal(true, {4, 0});  // the answer comes after the first output
  screen.feed("\x1b[?1049h" "Menu: 1) a\r\nchoice? ");
  EXPECT_EQ(trimmed(screen.alternate_row_text(4)), "  Menu: 1) a");
  EXPECT_EQ(trimmed(screen.alternate_row_text(5)), "choice?");
  EXPECT_EQ(screen.cursor_position().row, 5);
  EXPECT_EQ(screen.cursor_position().column, 8);

  // a program that switched before the answer came starts again from it
  ProgramScreen early(8, 20);
  early.feed("$ \x1b[?1049h" "Menu\r\n");
  early.feed("choice? ");
  early.settle_terminal(true, {4, 0});
  EXPECT_EQ(trimmed(early.alternate_row_text(4)), "  Menu");
  EXPECT_EQ(early.cursor_position().row, 5);
  early.feed("x");
  EXPECT_EQ(trimmed(early.alternate_row_text(5)), "choice? x");

  // once the start has scrolled out of what is kept, the tail is all there is
  ProgramScreen flooded(8, 20);
  flooded.settle_terminal(true, {4, 0});
  for (int k = 0; k < 10000; ++k) flooded.feed("line " + std::to_string(k) + "\r\n");
  flooded.feed("\x1b[?1049hX");
  EXPECT_EQ(flooded.cursor_position().row, 7);
}

// Without an alternate screen on the terminal there is one screen, from the start.
TEST(ProgramScreen, EmulatesTheMainScreenWhereTheTerminalHasOnlyThat) {
  const std::string output =
      "\x1b[1;32mgreen\x1b[0m\r\nplain\r\n\x1b[?1049hdrawn over\x1b(0qq\x1b(B end";
  ProgramScreen screen(6, 30);
  // what came before the terminal had answered counts as well
  const std::size_t answered_at = output.find("plain");
  screen.feed(output.substr(0, answered_at));
  EXPECT_FALSE(screen.emulates_main_screen());
  screen.settle_terminal(false, {2, 0});
  EXPECT_TRUE(screen.emulates_main_screen());
  screen.feed(output.substr(answered_at));

  Terminal repainted(6, 30);
  std::string redraw;
  screen.append_alternate_redraw(redraw);
  repainted.write(redraw);
  EXPECT_EQ(repainted.row(2), "green");
  EXPECT_EQ(repainted.row(3), "plain");
  EXPECT_EQ(repainted.row(4), "drawn over\u2500\u2500 end");
  EXPECT_TRUE(repainted.cell(2, 0).attrs.bold);
  EXPECT_EQ(repainted.cursor().row, 4);
}

TEST(ProgramScreen, SwitchesInsideOneChunkAndBackToTheMainScreen) {
  ProgramScreen screen(5, 20);
  screen.feed("main\x1b[?1049h\x1b[Halt\x1b[?1049lmain again");
  EXPECT_FALSE(screen.modes().alternate_screen);
  screen.feed("\x1b[?1049h\x1b[2J\x1b[Hnew");
  EXPECT_EQ(trimmed(screen.alternate_row_text(0)), "new");
}

// A read may end inside a UTF-8 sequence, whole or broken: the screen shows
// the same as when all the bytes came in one read, each broken sequence as
// one U+FFFD.
TEST(ProgramScreen, AUtf8SequenceCutBetweenReadsShowsAsInOneRead) {
  const struct {
    const char* first;
    const char* second;
    const char* shown;
  } cases[] = {
      {"A\xc3", "\xa9" "B", "A\xc3\xa9" "B"},           // a whole sequence
      {"A\xc2", "B", "A\xef\xbf\xbd" "B"},              // broken by ASCII
      {"A\xe2\x82", "\xc2\xa9", "A\xef\xbf\xbd\xc2\xa9"},  // broken by another sequence
      {"A\xf0\x90", "\x80\x80", "A\xf0\x90\x80\x80"},  // four bytes, cut in the middle
      {"A\xc2", "\x1b[1mB", "A\xef\xbf\xbd" "B"},          // broken by an escape sequence
      {"\xc2", "\x1b[1mB", "\xef\xbf\xbd" "B"},            // the same at the start of a read
      {"A\xe2\x82\xc2\xc2", " ", "A\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // one for each
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    ProgramScreen whole(5, 20), cut(5, 20);
    whole.feed(std::string("\x1b[?1049h") + c.first + c.second);
    cut.feed(std::string("\x1b[?1049h") + c.first);
    cut.feed(c.second);
    EXPECT_EQ(trimmed(cut.alternate_row_text(0)), c.shown);
    EXPECT_EQ(cut.alternate_row_text(0), whole.alternate_row_text(0));
  }
}

// Line drawing (ESC ( 0) right after other characters, in one read or cut
// anywhere: the letters show as lines.
TEST(ProgramScreen, LineDrawingAfterOtherCharactersShowsAsLines) {
  const std::string output = "\x1b[?1049h\x1b(0\xc3\xa9lqk\x1b(B\xc3\xa9q";
  const std::string shown = "\xc3\xa9\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90\xc3\xa9q";  // é┌─┐éq
  for (std::size_t cut = 0; cut <= output.size(); ++cut) {
    SCOPED_TRACE(cut);
    ProgramScreen screen(5, 20);
    screen.feed(output.substr(0, cut));
    screen.feed(output.substr(cut));
    EXPECT_EQ(trimmed(screen.alternate_row_text(0)), shown);
  }
}

// A repeat before any character (CSI b) returns, and what follows shows. Run
// in a child process, so that a screen that never returns fails at once.
TEST(ProgramScreen, ARepeatBeforeAnyCharacterReturns) {
  for (const char* output : {"\x1b[?1049h\x1b[3b", "\x1b[?1049h\x1b[2J\x1b[b", "\x1b[b\x1b[?1049h"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(output)));
    const int status = testing::in_child([&] {
      alarm(10);
      ProgramScreen screen(5, 20);
      screen.feed(output);
      screen.feed("X");
      return trimmed(screen.alternate_row_text(0)).ends_with("X") ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "status " << status;
  }
}

// A C1 control written as UTF-8, then a character in insert mode: libvterm
// crashes on this, so the emulation leaves the control out. In a child
// process, so that a crash fails this test alone.
TEST(ProgramScreen, AUtf8C1ControlInInsertModeIsLeftOut) {
  for (const char* control : {"\xc2\x80", "\xc2\x85", "\xc2\x8f", "\xc2\x9b", "\xc2\x9f"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(control)));
    const int status = testing::in_child([&] {
      alarm(10);
      ProgramScreen screen(5, 20);
      screen.feed(std::string("\x1b[?1049h\x1b[4h") + control + "m\xc2\xa0n");
      return trimmed(screen.alternate_row_text(0)) == "m\xc2\xa0n" ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "status " << status;
  }
}

// Terminals swallow these strings; the emulation must too, or the screen it
// puts back shows their content.
TEST(ProgramScreen, StringsAreNeverText) {
  for (const char* output : {"\x1b_Ga=T;AAAA\x1b\\", "\x1b^private\x1b\\", "\x1bXstring\x07",
                             "\x1bPqdata\x1b\\", "\x1b]0;title\x07"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(output)));
    ProgramScreen screen(5, 20);
    screen.feed("\x1b[?1049h\x1b[Hab");
    const std::string bytes = output;
    for (std::size_t k = 0; k < bytes.size(); ++k) screen.feed(bytes.substr(k, 1));
    screen.feed("cd");
    EXPECT_EQ(trimmed(screen.alternate_row_text(0)), "abcd");
  }
}

// Status requests (DECRQSS) that the emulator knows and does not know.
TEST(ProgramScreen, AStatusRequestIsAnsweredAndLeavesTheScreenAsItWas) {
  for (const char* request : {"1", " q", "m", ""}) {
    SCOPED_TRACE(request);
    ProgramScreen screen(5, 20);
    screen.feed(std::string("\x1b[?1049hA\x1bP$q") + request + "\x1b\\B");
    EXPECT_EQ(trimmed(screen.alternate_row_text(0)), "AB");
  }
}

// More parameters than the emulator has room for, on the alternate screen and
// in the main-screen output replayed when a program switches over.
TEST(ProgramScreen, ASequenceWithTooManyParametersIsLeftOut) {
  std::string overlong = "\x1b[1";
  for (int k = 2; k <= 40; ++k) overlong += ";" + std::to_string(k);
  overlong += "m";
  ProgramScreen screen(5, 20);
  screen.feed("shell " + overlong + "\x1b[?1049h\x1b[HA");
  screen.feed(overlong + "B");
  EXPECT_EQ(trimmed(screen.alternate_row_text(0)), "AB");
}

// A combining mark that a later read brings joins the character before it,
// also in the last column, as when both came in one read.
TEST(ProgramScreen, ACombiningMarkInALaterReadJoinsItsCharacter) {
  const std::string before = "\x1b[?1049h\x1b[Habcde", mark = "\xcc\x81";  // U+0301
  ProgramScreen whole(3, 5), cut(3, 5);
  whole.feed(before + mark + "x");
  cut.feed(before);
  cut.feed(mark);
  cut.feed("x");
  EXPECT_EQ(cut.alternate_row_text(0), "abcde" + mark);
  EXPECT_EQ(cut.alternate_row_text(1), "x    ");
  EXPECT_EQ(cut.alternate_row_text(1), whole.alternate_row_text(1));
  ProgramScreen last(3, 5);
  last.feed(before);
  EXPECT_EQ(last.alternate_row_text(0), "abcde");  // the last character is shown all the same
}

// Output that libvterm or the emulator's input once wrote outside their
// memory on: a scroll region that a resize leaves past the screen's end, a
// repeat of a wide character where it wraps, a line feed on a screen too
// small for the repaint skip to follow, a cursor that a resize leaves above
// the screen. Each runs in a child process, so
// that a crash fails this test alone; the screen must still show what comes
// after.
TEST(ProgramScreen, OutputThatOnceWroteOutsideTheScreenLeavesItStanding) {
  const struct {
    const char* name;
    int rows, columns;
    bool settled_without_alternate_screen;
    const char* before;
    int resized_rows, resized_columns;  // 0: no resize
    const char* after;
    const char* last_row_text;  // of row 0, or null
  } cases[] = {
      {"region past the end", 24, 80, false, "\x1b[?1049h\x1b[11;25r\x1b[17H[", 8, 20, "o> $list the t 12:00\x1b[Hz", "z"},
      {"region reset, then resize", 24, 80, true, "\xe4\x1b[r", 22, 81, "\x1b[K\x1b[Hz", "z"},
      {"repeat of a wide character", 5, 10, false, "\x1b[?1049hx\xe6\xb9\xb1\x1b[7b", 0, 0, "",
       "x\xe6\xb9\xb1 \xe6\xb9\xb1 \xe6\xb9\xb1 \xe6\xb9\xb1"},  // a right half reads as a blank
      {"huge repeat", 5, 10, false, "\x1b[?1049hx\xe6\xb9\xb1\x1b[99999999b", 0, 0, "",
       "\xe6\xb9\xb1 \xe6\xb9\xb1 \xe6\xb9\xb1 \xe6\xb9\xb1 \xe6\xb9\xb1"},
      {"repeat after a DEL", 5, 10, false, "\x1b[?1049hx\xe6\xb9\xb1\x7f\x1b[7b", 0, 0, "", nullptr},
      {"line feed on a tiny screen", 1, 2, false, "\n\x1b[?1049h\n", 0, 0, "ab", nullptr},
      {"cursor above a shrunk screen", 25, 80, true, "\x1b[46H\xbc\x1b[H", 24, 80, "z", "z"},
      {"cursor far above a shrunk screen", 25, 80, false, "\x1b[?47h\x1b[6f1\x1b[r", 3, 5, "t", "t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int status = testing::in_child([&] {
      alarm(10);
      ProgramScreen screen(c.rows, c.columns);
      if (c.settled_without_alternate_screen) screen.settle_terminal(false, {c.rows - 2, 0});
      screen.feed(c.before);
      if (c.resized_rows != 0) screen.resize(c.resized_rows, c.resized_columns);
      screen.feed(c.after);
      std::string redraw;
      screen.append_alternate_redraw(redraw);
      return c.last_row_text == nullptr || trimmed(screen.alternate_row_text(0)) == c.last_row_text ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "status " << status;
  }
}

TEST(ProgramScreen, FollowsAResize) {
  ProgramScreen screen(5, 20);
  screen.feed("\x1b[?1049h\x1b[H");
  screen.resize(8, 30);
  screen.feed("\x1b[8;30Hz");
  std::string redraw;
  screen.append_alternate_redraw(redraw);
  Terminal terminal(8, 30);
  terminal.write(redraw);
  EXPECT_EQ(terminal.row(7), std::string(29, ' ') + "z");
}

}  // namespace
}  // namespace velmo

namespace velmo {
namespace {

// Screens drawn over one another in one large read (where what each overwrites
// is left out of the emulation) and in reads too short to hold a screen must
// end in the same repaint, to the pen and the cursor.
TEST(ProgramScreen, AFloodOfRepaintsInOneReadEndsAsInSmallReads) {
  std::string output = "\x1b[?1049hbefore\x1b[1;4m";
  for (int screen = 0; screen < 30; ++screen) {
    output += "\x1b[H";
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; column += 10)
        output += "\x1b[38;5;" + std::to_string((screen + row + column) % 256) + ";48;5;" +
                  std::to_string((screen * 7 + column) % 256) + "m" +
                  std::string(10, static_cast<char>('a' + (screen + row) % 26));
      if (row < 24) output += "\r\n";
    }
    output += "\x1b[" + std::to_string(screen % 3) + "m\x1b[12;" + std::to_string(screen + 1) + "H";
  }
  ProgramScreen whole(25, 80), pieces(25, 80);
  whole.feed(output);
  for (std::size_t at = 0; at < output.size(); at += 7) pieces.feed(std::string_view(output).substr(at, 7));
  std::string expected, repainted;
  pieces.append_alternate_redraw(expected);
  whole.append_alternate_redraw(repainted);
  EXPECT_EQ(repainted, expected);
  EXPECT_EQ(whole.alternate_row_text(24).substr(0, 10), std::string(10, 'a' + (29 + 24) % 26));
}

}  // namespace
}  // namespace velmo

namespace velmo {
namespace {

// A deletion leaves the right half of a wide character in the first column,
// which libvterm marks with U+FFFFFFFF: the repaint shows a blank there.
TEST(ProgramScreen, TheRightHalfOfAWideCharacterAloneIsABlank) {
  ProgramScreen screen(25, 80);
  screen.feed("\x1b[?1049h\xe4\xb8\xad" "b\x1b[1;1H\x1b[P");
  EXPECT_EQ(trimmed(screen.alternate_row_text(0)), " b");
  std::string redraw;
  screen.append_alternate_redraw(redraw);
  EXPECT_NE(redraw.find("\x1b[1H\x1b[0m b"), std::string::npos) << ::testing::PrintToString(redraw);
}

}  // namespace
}  // namespace velmo
