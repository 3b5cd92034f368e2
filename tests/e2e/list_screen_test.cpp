// The list as the hotkey brings it up on a real terminal: the form, the
// default task, the colours, its place on a larger terminal, and the notice on
// one too small for it.
#include <cctype>
#include <cstring>
#include <ctime>
#include <ostream>

#include <gtest/gtest.h>

#include "support/vterm_replay.h"
#include "velmo_session.h"

namespace velmo::testing {
namespace {

// A row of the list form, 80 glyphs, built by column as the layout gives it.
class FormRow {
 public:
  // fill is one whole glyph, however many bytes it has, so an index into cells_ is a screen
  // column.
  explicit FormRow(const char* fill = " ") : cells_(80, fill) {}
  // Overwrites cells from the given column, so in a chain a later call wins over an earlier one.
  // Text running past column 79 makes the bounds-checked access throw instead of quietly widening
  // the row.
  FormRow& at(int column, std::string_view text) {
    for (const std::string& glyph : glyphs(text)) cells_.at(column++) = glyph;
    return *this;
  }
  FormRow& repeat(int column, int count, const char* glyph) {
    for (int k = 0; k < count; ++k) cells_.at(column + k) = glyph;
    return *this;
  }
  std::string text() const {
    std::string out;
    for (const auto& glyph : cells_) out += glyph;
    return out;
  }

 private:
  // Splits by code point, not by byte: "║" is three bytes of UTF-8 but must fill one cell, or
  // every column after it would shift. This holds for glyphs one column wide, with no combining
  // marks.
  static std::vector<std::string> glyphs(std::string_view text) {
    std::vector<std::string> out;
    for (char32_t c : decode_utf8(text)) out.push_back(utf8_of(c));
    return out;
  }
  std::vector<std::string> cells_;
};

// The corners overwrite both ends of a full row of fill, leaving 78 fill glyphs between them.
std::string frame(const char* left, const char* fill, const char* right) {
  return FormRow(fill).at(0, left).at(79, right).text();
}

// Each letter is followed by a space, the last one too: "Monday" becomes "M O N D A Y ", twice the
// length of the name. title_row relies on that width to centre it.
std::string spaced_upper(const char* name) {
  std::string out;
  for (const char* p = name; *p != '\0'; ++p) (out += static_cast<char>(std::toupper(*p))) += ' ';
  return out;
}

// Row 1: the title, then the weekday spaced out and the long date ending at column 77.
std::string title_row() {
  // Indexed by tm_wday, which counts from Sunday as 0. Spelling the names out here keeps the
  // expected text independent of the locale.
  static const char* const weekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};
  static const char* const months[] = {"January", "February", "March",     "April",
                                       "May",     "June",     "July",      "August",
                                       "September", "October", "November", "December"};
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const char* weekday = weekdays[local.tm_wday];
  std::string date = std::string(months[local.tm_mon]) + " " + std::to_string(local.tm_mday) +
                     ", " + std::to_string(local.tm_year + 1900);
  // A weekday of n letters takes 2n columns once spaced, so starting at 40 - n centres it:
  // "Monday" starts at column 34 and its trailing space falls on 45. The date is set from its
  // right end: "May 5, 2024" has 11 characters and starts at 67.
  return FormRow()
      .at(0, "║")
      .at(1, LIST_TITLE)
      .at(40 - static_cast<int>(std::strlen(weekday)), spaced_upper(weekday))
      .at(78 - static_cast<int>(date.size()), date)
      .at(79, "║")
      .text();
}

std::vector<std::string> expected_form() {
  // Read once, so that the ENT'D and DUE columns of the default task show the same day.
  const std::string today = today_month_day();
  std::vector<std::string> rows(25);
  rows[0] = frame("╔", "═", "╗");
  rows[1] = title_row();
  rows[2] = FormRow("═").at(0, "╠").at(8, "╤").at(71, "╤").at(79, "╣").text();
  rows[3] = "║ ENT'D │ PRI           T A S K   D E S C R I P T I O N          HH:MM │  DUE  ║";
  rows[4] = FormRow("─").at(0, "╟").at(8, "┼").at(71, "┼").at(79, "╢").text();
  const std::string empty = FormRow().at(0, "║").at(8, "│").at(71, "│").at(79, "║").text();
  // Fifteen blank task rows; the first is then replaced by the default task.
  for (int row = 5; row <= 19; ++row) rows[row] = empty;
  rows[5] = FormRow()
                .at(0, "║").at(2, today).at(8, "│").at(10, "A1*")
                .at(15, "Update Things-To-Do List").at(65, "00:15").at(71, "│")
                .at(73, today).at(79, "║")
                .text();
  // Here the column rules at 8 and 71 end and the walls of the status box at 11 and 68 begin. The
  // literals of the next two rows are twelve glyphs wide, so their inner borders land on those
  // same columns, 0 to 11 and 68 to 79.
  rows[20] = FormRow("═").at(0, "╠").at(8, "╧").at(11, "╦").at(68, "╦").at(71, "╧").at(79, "╣").text();
  rows[21] = FormRow().at(0, "║ F1=HELP  ║").at(14, STATUS_TEXT).at(68, "║ Esc=QUIT ║").text();
  rows[22] = FormRow("═").at(0, "║ F2=TIME  ╚").at(68, "╝ F10=SAVE ║").text();
  rows[23] = "║ F3=DIR      F4=PRI    F5=MARK    F6=SORT    F7=CLEAR    F8=PRINT    F9 =GET  ║";
  rows[24] = frame("╚", "═", "╝");
  return rows;
}

// Both ends are inclusive: 54 highlighted cells, with one plain cell between them and each wall of
// the status box at 11 and 68. The status text starts at 14, one cell inside the highlight.
bool in_message_line(int row, int column) { return row == 21 && column >= 13 && column <= 66; }

struct Placement {
  int rows, columns;
  const char* colorterm;  // "" for the 16 ANSI colours
};

// GoogleTest finds this by argument-dependent lookup and prints the parameter readably instead of
// as raw bytes.
void PrintTo(const Placement& p, std::ostream* out) {
  *out << p.rows << "x" << p.columns << (p.colorterm[0] != '\0' ? " COLORTERM=" : " ") << p.colorterm;
}

class ListScreen : public ::testing::TestWithParam<Placement> {};

TEST_P(ListScreen, FormDefaultTaskAndColoursCentred) {
  const Placement& p = GetParam();
  // Integer division puts an odd spare row or column below or to the right: 31x120 gives top 3 and
  // left 20, 26x82 gives top 0 and left 1.
  const int top = (p.rows - 25) / 2, left = (p.columns - 80) / 2;
  VelmoSession session;
  PtyOptions options = session.options(bash_command(), p.rows, p.columns);
  if (p.colorterm[0] != '\0') options.environment.emplace_back("COLORTERM", p.colorterm);
  PtyHarness h(options);
  ASSERT_TRUE(wait_for_prompt(h)) << h.screen_dump();

  h.send(ALT_T);
  ASSERT_TRUE(h.wait_for([&](const PtyHarness& s) { return list_shown(s, top, left); }))
      << h.screen_dump();
  // The form can be complete before the cursor reaches its place, so this is waited for
  // separately. The place is the first character of the default task's description.
  ASSERT_TRUE(h.wait_for([&](const PtyHarness& s) {
    return s.cursor().row == top + 5 && s.cursor().column == left + 15;
  })) << h.screen_dump();

  const std::vector<std::string> form = expected_form();
  for (int row = 0; row < 25; ++row)
    EXPECT_EQ(h.row_text(top + row, left, 80), form[row]) << "list row " << row;

  const bool truecolor = p.colorterm[0] != '\0';
  // Both loops stop at five wrong cells, so a colour wrong everywhere does not report all 2000.
  int wrong = 0;
  for (int row = 0; row < 25 && wrong < 5; ++row) {
    for (int column = 0; column < 80 && wrong < 5; ++column) {
      CellInfo cell = h.cell(top + row, left + column);
      const bool lit = in_message_line(row, column);
      // Highlight black on light grey, the rest light grey on black; never
      // the terminal's own default colours.
      const int fg = lit ? 0 : 7, bg = lit ? 7 : 0;
      // The default flags are tested as well as the values, since a terminal's default colours may
      // look just like the expected ones. With COLORTERM set the exact RGB must match; without it
      // the palette index must, 0 for black and 7 for light grey.
      const bool right =
          !cell.foreground.is_default && !cell.background.is_default && !cell.blink &&
          (truecolor ? cell.foreground.rgb == rgb_of(lit ? 0x000000 : 0xAAAAAA) &&
                           cell.background.rgb == rgb_of(lit ? 0xAAAAAA : 0x000000)
                     : cell.foreground.index == fg && cell.background.index == bg);
      if (!right) {
        ++wrong;
        ADD_FAILURE() << "list cell (" << row << "," << column << ") '" << cell.glyph
                      << "' fg idx " << cell.foreground.index << " #"
                      << int(cell.foreground.rgb.red) << " bg idx " << cell.background.index
                      << " #" << int(cell.background.rgb.red)
                      << (cell.foreground.is_default ? " default fg" : "")
                      << (cell.background.is_default ? " default bg" : "");
      }
    }
  }

  CursorInfo cursor = h.cursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.shape, VTERM_PROP_CURSORSHAPE_BLOCK) << "insert mode shows a block";
}

INSTANTIATE_TEST_SUITE_P(Placements, ListScreen,
                         ::testing::Values(Placement{25, 80, "truecolor"},
                                           Placement{31, 120, ""},
                                           Placement{26, 82, "24bit"}),
                         [](const auto& info) {
                           // Gives names such as 25x80_truecolor and 31x120_ansi. GoogleTest needs
                           // them unique and made of letters, digits and underscores.
                           return std::to_string(info.param.rows) + "x" +
                                  std::to_string(info.param.columns) +
                                  (info.param.colorterm[0] != '\0' ? "_truecolor" : "_ansi");
                         });

// The list's title must be gone too, so a notice drawn over remains of the list does not count.
bool notice_shown(const PtyHarness& h) {
  return !h.screen_contains(LIST_TITLE) && !h.screen_contains(BANNER_TOP) &&
         h.screen_contains("at least 80x24");
}

// Two rows short of 80x25, or one column, is too small.
TEST(SmallTerminal, NoticeInsteadOfTheListUntilItGrows) {
  struct Size {
    int rows, columns;
  };
  // Each size falls one short of the notice's 80x24 in a single dimension, so height and width are
  // tested apart.
  for (Size small : {Size{23, 80}, Size{25, 79}}) {
    SCOPED_TRACE(std::to_string(small.rows) + "x" + std::to_string(small.columns));
    VelmoSession session;
    auto h = session.start_shell({}, small.rows, small.columns);
    ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();

    h->send(ALT_T);
    ASSERT_TRUE(h->wait_for(notice_shown)) << h->screen_dump();
    // Whatever follows the notice must not be the list squeezed in after all.
    h->wait_quiet(200ms);
    EXPECT_TRUE(notice_shown(*h)) << h->screen_dump();

    // No key is sent: growing the terminal must by itself turn the notice into the list.
    h->resize(25, 80);
    ASSERT_TRUE(h->wait_for([](const PtyHarness& p) { return list_shown(p); })) << h->screen_dump();
    EXPECT_EQ(h->row_text(5, 15, 24), "Update Things-To-Do List");

    // The other direction: a list already drawn has to give way to the notice.
    h->resize(small.rows, small.columns);
    ASSERT_TRUE(h->wait_for(notice_shown)) << h->screen_dump();

    h->resize(25, 80);
    ASSERT_TRUE(h->wait_for([](const PtyHarness& p) { return list_shown(p); })) << h->screen_dump();
    h->send(ESC);
    ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
    // The typed line echoes as the unevaluated sum, so ok-42 can come only from the shell having
    // run it. That shows keys reach the command again after Esc.
    h->send("echo ok-$((6*7))\r");
    EXPECT_TRUE(h->wait_for_text("ok-42")) << h->screen_dump();
  }
}

// The terminal resized under the open list: the list moves to the new centre,
// and the command learns the new size as it would have without velmo.
TEST(ListScreenResize, FollowsTheTerminalWhileOpen) {
  VelmoSession session;
  auto h = session.start_shell();
  ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  h->send(ALT_T);
  ASSERT_TRUE(h->wait_for([](const PtyHarness& p) { return list_shown(p); })) << h->screen_dump();

  h->resize(31, 100);
  // (31 - 25) / 2 is row 3 and (100 - 80) / 2 is column 10.
  ASSERT_TRUE(h->wait_for([](const PtyHarness& p) { return list_shown(p, 3, 10); }))
      << h->screen_dump();
  EXPECT_TRUE(h->wait_for([](const PtyHarness& p) {
    return p.cursor().row == 3 + 5 && p.cursor().column == 10 + 15;
  })) << h->screen_dump();

  h->send(ESC);
  // The list must be gone before the next line is typed, or its keys could go to the list instead
  // of the shell.
  ASSERT_TRUE(h->wait_for([](const PtyHarness& p) { return !p.screen_contains(LIST_TITLE); }))
      << h->screen_dump();
  // stty reports the size of the command's own terminal, rows first, so the answer shows that the
  // resize was passed on.
  h->send("stty size\r");
  EXPECT_TRUE(h->wait_for_text("31 100")) << h->screen_dump();
}

}  // namespace
}  // namespace velmo::testing
