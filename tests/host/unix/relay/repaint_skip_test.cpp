#include "host/unix/relay/repaint_skip.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "host/unix/relay/emulator_input.h"
#include "host/unix/relay/output_lexer.h"

namespace velmo {
namespace {

// A libvterm set up as the emulated screen sets up its own.
class Emulator {
 public:
  Emulator(int rows, int columns) : vterm_(vterm_new(rows, columns)), rows_(rows), columns_(columns) {
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    write(" \r");
  }
  ~Emulator() { vterm_free(vterm_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  // As the emulated screen writes: ASCII after other characters starts a write
  // of its own, or libvterm reads it as UTF-8 past the character set.
  void write(std::string_view bytes) {
    auto high = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
    while (!bytes.empty()) {
      auto end = std::find_if_not(std::find_if(bytes.begin(), bytes.end(), high), bytes.end(), high);
      const auto length = static_cast<std::size_t>(end - bytes.begin());
      vterm_input_write(vterm_, bytes.data(), length);
      bytes.remove_prefix(length);
    }
  }

  // Every cell as the pop-up reads it, the cursor and the pen, in a form that
  // compares. libvterm leaves what a cell held before after the mark of a wide
  // character's right half, which shows nowhere.
  std::string state() const {
    std::string text;
    for (int row = 0; row < rows_; ++row) {
      for (int column = 0; column < columns_; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, {row, column}, &cell);
        const bool right_half = cell.chars[0] == static_cast<std::uint32_t>(-1);
        for (int k = 0; k < (right_half ? 1 : VTERM_MAX_CHARS_PER_CELL) && cell.chars[k] != 0; ++k)
          text += std::to_string(cell.chars[k]) + ",";
        const VTermScreenCellAttrs& a = cell.attrs;
        text += "w" + std::to_string(cell.width) + "a" +
                std::to_string(a.bold | a.underline << 1 | a.italic << 3 | a.blink << 4 |
                               a.reverse << 5 | a.strike << 6 | a.font << 7 | a.dwl << 11 | a.dhl << 12) +
                colour(cell.fg) + colour(cell.bg) + " ";
      }
      text += "\n";
    }
    VTermState* state = vterm_obtain_state(vterm_);
    VTermPos cursor;
    vterm_state_get_cursorpos(state, &cursor);
    text += "cursor " + std::to_string(cursor.row) + "," + std::to_string(cursor.col) + " pen";
    for (VTermAttr attr : {VTERM_ATTR_BOLD, VTERM_ATTR_UNDERLINE, VTERM_ATTR_ITALIC, VTERM_ATTR_REVERSE,
                           VTERM_ATTR_STRIKE, VTERM_ATTR_BLINK}) {
      VTermValue value;
      vterm_state_get_penattr(state, attr, &value);
      text += " " + std::to_string(value.number);
    }
    VTermValue value;
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
    text += colour(value.color);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
    return text + colour(value.color);
  }

 private:
  static std::string colour(const VTermColor& c) {
    if (VTERM_COLOR_IS_INDEXED(&c)) return "i" + std::to_string(c.indexed.idx) + "t" + std::to_string(c.type);
    return "r" + std::to_string(c.rgb.red) + "." + std::to_string(c.rgb.green) + "." +
           std::to_string(c.rgb.blue) + "t" + std::to_string(c.type);
  }

  VTerm* vterm_;
  VTermScreen* screen_ = nullptr;
  int rows_, columns_;
};

// The repaint skip as the emulated screen runs it: a stage of the pass over
// the output, each write handed over whole (nothing kept back for the next).
class Condenser {
 public:
  Condenser(int rows, int columns) : rows_(rows), columns_(columns) { input_.reset(rows, columns); }
  std::string operator()(std::string_view bytes) {
    lexer_.lex(bytes, modes_, stage_);
    std::string out(input_.end_write());
    return out += input_.take_kept();
  }
  void forget_modes() { input_.resized(rows_, columns_); }

 private:
  int rows_, columns_;
  OutputLexer lexer_;
  OutputStage modes_;
  EmulatorInput input_;
  OutputStage* const stage_ = &input_;
};

// A 3x4 screen: "\x1b[H" and three rows of four cover it.
const std::string REPAINT = "\x1b[HabcD\r\nefgH\r\nijkL";

TEST(RepaintSkip, LeavesOutWhatAWholeRepaintOverwritesAndKeepsTheColours) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"old\x1b[31mtext\r\n\x1b[2;3Hx\x1b[K" + REPAINT, "\x1b[31m" + REPAINT},
      {"a\x1b[1mb" + REPAINT + "c\x1b[4m" + REPAINT + "d", "\x1b[1m\x1b[4m" + REPAINT + "d"},
      {"old\x1b[2J\x1b[Hx", "old\x1b[2J\x1b[Hx"},                 // covered, but from a known point only
      {"old\x1b[H\x1b[2Jx", "\x1b[H\x1b[2Jx"},                    // an erasure covers too
      {"old\x1b[H\x1b[2J", "old\x1b[H\x1b[2J"},                   // but nothing was printed after it
      {"old\x1b[1;2H\x1b[2Jx", "old\x1b[1;2H\x1b[2Jx"},           // not from the start of a row
      {"old\x1b[2;1H\x1b[J\x1b[H\x1b[Kx\r\n\x1b[K", "\x1b[2;1H\x1b[J\x1b[H\x1b[Kx\r\n\x1b[K"},
      {"old" + REPAINT.substr(0, REPAINT.size() - 1), "old" + REPAINT.substr(0, REPAINT.size() - 1)},
      {"old\x1b[A" + REPAINT, "old\x1b[A" + REPAINT},             // moves not followed end a stretch...
      {"\x1b[Aold" + REPAINT, "\x1b[A" + REPAINT},                // ...and start one after them
      {"\x1b[?7lold" + REPAINT, "\x1b[?7lold" + REPAINT},         // a mode that may differ: no more
      {"old\x1b[2;3r" + REPAINT, "old\x1b[2;3r" + REPAINT},
      {"old\x1b]0;a title" + REPAINT, REPAINT},  // strings never reach libvterm: nothing
      {"old\x1b]0;title\x07" + REPAINT, REPAINT},  // of them is left to end a stretch
      {"old\xc3\xa9" + REPAINT, "old\xc3\xa9" + REPAINT},
      // a move to the very cell past the margin: libvterm 0.1.4 leaves the margin, others not
      {"old\x1b[3;1HijkL\x1b[3;4HmnopqrstUVWX", "old\x1b[3;1HijkL\x1b[3;4HmnopqrstUVWX"},
      // LF at the margin: that repaint is given up, and the next begins at the next row's start
      {"\x1b[HabcD\r\nefgH\n\x1b[3;1HijkL" + REPAINT, "\x1b[3;1HijkL" + REPAINT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    Condenser condensed(3, 4);
    EXPECT_EQ(::testing::PrintToString(condensed(c.in)), ::testing::PrintToString(c.out));
  }
}

TEST(RepaintSkip, NothingAfterAModeThatMayDifferUntilTheEmulatorStartsAgain) {
  Condenser condensed(3, 4);
  EXPECT_EQ(condensed("\x1b[4h"), "\x1b[4h");
  EXPECT_EQ(condensed("\x1b[4lold" + REPAINT), "\x1b[4lold" + REPAINT);
  Condenser afresh(3, 4);
  EXPECT_EQ(afresh("old" + REPAINT), REPAINT);
  afresh.forget_modes();
  EXPECT_EQ(afresh("old" + REPAINT), "old" + REPAINT);
}

// Random output on small screens, fed to libvterm whole and condensed (in one
// write and cut in two), then the same continuation to both: the screens, the
// cursors and the pens must agree. "Whole" is the emulator's input with
// nothing left out: the same pass, with the modes unknown from the start.
TEST(RepaintSkip, LibvtermEndsTheSameWithAndWithoutWhatIsLeftOut) {
  std::mt19937 random(20261224);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::vector<std::string> others = {
      "\t", "\b", "\x07", "\x1b[A", "\x1b[2C", "\x1b[?7l", "\x1b[?7h", "\x1b[4h", "\x1b[4l",
      "\x1b[2;3r", "\x1b[r", "\x1b" "7", "\x1b" "8", "\x1b[?6h", "\x1b[?6l", "\x1b#8", "\x1b#6",
      "\xc3\xa9", "\xe4\xb8\xad", "\xcc\x81", "\x1b]0;title\x07", "\x1b]0;ti", "tle\x1b\\", "\x1b" "c",
      "\x1b[S", "\x1b[L", "\x1b(0", "\x1b(B", "\x0e", "\x0f", "\x1b[?25l", "\x1b[20h", "\x1b[3J",
      "\x1b[1;1;1H", "\x1bM", "\x1b[s", "\x1b[u", "\x1b[?1049h", "\x1b[?1049l", "\x1b[!p"};
  int condensed_cases = 0;
  for (int round = 0; round < 3000; ++round) {
    const int rows = 1 + pick(5), columns = 3 + pick(6);
    auto token = [&]() -> std::string {
      switch (pick(12)) {
        case 0: case 1: {
          std::string text(static_cast<std::size_t>(1 + pick(2 * columns)), 'a');
          for (char& c : text) c = static_cast<char>('!' + pick(94));
          return text;
        }
        case 2: return std::vector<std::string>{"\r", "\n", "\r\n"}[static_cast<std::size_t>(pick(3))];
        case 3: {
          const std::string row = pick(4) == 0 ? "" : std::to_string(pick(rows + 2));
          const std::string column = pick(3) == 0 ? "" : ";" + std::to_string(pick(columns + 2));
          return "\x1b[" + row + column + (pick(4) == 0 ? "f" : "H");
        }
        case 4: return "\x1b[" + std::vector<std::string>{"", "0", "1", "2"}[static_cast<std::size_t>(pick(4))] +
                       (pick(2) == 0 ? "J" : "K");
        case 5: {  // colours alone come down to the last of each kind: some that are not quite
          const std::vector<std::string> pens = {
              "31", "38;5;200", "1", "0", "", "7;4", "48;2;1;2;3", "22;44", "39;49", "97;104",
              "38;5;12;48;5;250", "38;5", "38;5;", "38;5;300", "48;2;1;2", "38:5:3", "31;", ";31",
              "38;2;10;20;30;41", "1;31", "38;5;1;1", "0031", "9;29"};
          return "\x1b[" + pens[static_cast<std::size_t>(pick(static_cast<int>(pens.size())))] + "m";
        }
        case 6: case 7: {  // a whole repaint, in one of the ways programs draw one
          std::string paint = pick(2) == 0 ? "\x1b[H" : "\x1b[1;1H";
          if (pick(3) == 0) paint += "\x1b[2J";
          for (int row = 0; row < rows; ++row) {
            if (pick(3) == 0) paint += "\x1b[" + std::to_string(row + 1) + "H";
            paint += std::string(static_cast<std::size_t>(pick(2) == 0 ? columns : 1 + pick(columns)),
                                 static_cast<char>('A' + pick(26)));
            if (pick(2) == 0) paint += "\x1b[K";
            if (row + 1 < rows) paint += pick(4) == 0 ? "\n" : "\r\n";
          }
          return paint;
        }
        default: return others[static_cast<std::size_t>(pick(static_cast<int>(others.size())))];
      }
    };
    std::string output, continuation;
    for (int k = pick(30); k >= 0; --k) output += token();
    for (int k = pick(4); k > 0; --k) continuation += token();
    SCOPED_TRACE(::testing::PrintToString(output) + " then " + ::testing::PrintToString(continuation) +
                 " on " + std::to_string(rows) + "x" + std::to_string(columns));

    Emulator whole(rows, columns), in_one(rows, columns), in_two(rows, columns);
    Condenser plain(rows, columns);
    plain.forget_modes();
    whole.write(plain(output));
    Condenser one(rows, columns), two(rows, columns);
    const std::string once = one(output);
    in_one.write(once);
    // Cut before an ASCII byte, as the emulated screen cuts its writes: libvterm
    // itself reads a character cut in two, or a combining mark that begins a
    // write, otherwise.
    std::size_t cut = static_cast<std::size_t>(pick(static_cast<int>(output.size()) + 1));
    while (cut < output.size() && static_cast<unsigned char>(output[cut]) >= 0x80) ++cut;
    in_two.write(two(std::string_view(output).substr(0, cut)));
    in_two.write(two(std::string_view(output).substr(cut)));
    condensed_cases += once != output;
    // The continuation goes the way of what came before it: a string that the
    // output ends in still swallows it.
    whole.write(plain(continuation));
    in_one.write(one(continuation));
    in_two.write(two(continuation));
    const std::string expected = whole.state();
    ASSERT_EQ(in_one.state(), expected) << "condensed to " << ::testing::PrintToString(once);
    ASSERT_EQ(in_two.state(), expected) << "cut at " << cut;
  }
  EXPECT_GT(condensed_cases, 300) << "the cases must leave something out to show anything";
}

}  // namespace
}  // namespace velmo
