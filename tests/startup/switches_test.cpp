/*
 * Checks how command-line words turn into settings, messages and a StartupPlan. Most tests go
 * through StartupRun, which feeds the words to read_arguments with a fresh VelmoState, and then
 * look at both results: what was written into the state and what the plan says to do. The large
 * table covers the switches, one row per input; the later tests cover the double-dash words, the
 * recolouring of the two stored images and the text of a new task. Tests that need a prepared
 * state, or read_switches_only in place of read_arguments, build their argv by hand.
 */
#include "startup/startup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmo {
namespace {

// A fresh resident copy and the plan read from "velmo ARGS...".
struct StartupRun {
  std::unique_ptr<VelmoState> v = std::make_unique<VelmoState>();
  StartupPlan plan;

  explicit StartupRun(const std::vector<std::string>& args) {
    // The first entry stands for the program's name, so argc is one more than the number of words.
    // The pointers borrow the characters of args, which outlives the call.
    std::vector<const char*> argv{"velmo"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    plan = read_arguments(static_cast<int>(argv.size()), argv.data(), *v);
  }
};

std::vector<std::string> repeated(int count, const std::string& word) {
  return std::vector<std::string>(count, word);
}

// Has to be declared here: for these operand types argument-dependent lookup searches std, which
// has no such operator for vectors. The left operand is taken by value, so extending it leaves the
// caller's list as it was.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Builds one long word where repeated() builds many: times(31, "T=off ") is a single argument that
// the reader splits into 31 switches.
std::string times(int count, const std::string& text) {
  std::string joined;
  for (int k = 0; k < count; ++k) joined += text;
  return joined;
}

// The longest values accepted for F= and D=. The directory is one shorter because its closing
// backslash needs a place too: 39 + 1 = 40.
const std::string NAME_40(40, 'N');
const std::string DIR_39(39, 'D');

// The defaults are what a run without switches leaves behind, so a row names just the fields its
// arguments change. A change to a start-up default has to be made here as well.
struct Case {
  const char* name;
  std::vector<std::string> args;
  std::uint8_t normal = 0x07;
  std::uint8_t highlight = 0x70;
  std::uint8_t hotkey = 0x14;
  int total_time = 0;
  std::string list_file = "THINGS.2DO";
  // Becomes 2 once an F= has been accepted, even an empty one, and stays 0 otherwise.
  int list_file_state = 0;
  std::string directory = "";
  std::string messages = "";
};

// At most 31 switches are read, counted after words have been split at white space. Thirty T=off
// and I=59 make 31, so the C=23 behind them has no effect; an invalid switch in 32nd place is not
// reported either. Invalid switches met before the limit give a message, and reading goes on with
// the next word.
TEST(ReadArguments, SwitchesReadIntoTheSettings) {
  const Case cases[] = {
      {.name = "no switches", .args = {}},
      {.name = "empty argument", .args = {""}},

      {.name = "I=20", .args = {"I=20"}, .hotkey = 20},
      {.name = "I=59 is F1", .args = {"I=59"}, .hotkey = 59},
      {.name = "I=0", .args = {"I=0"}},
      {.name = "I=abc", .args = {"I=abc"}},
      {.name = "I= trailing digits", .args = {"I=2x3"}, .hotkey = 3},
      {.name = "I= low 8 bits", .args = {"I=276"}, .hotkey = 20},
      {.name = "I= modulo 65536", .args = {"I=65595"}, .hotkey = 59},

      {.name = "C=0", .args = {"C=0"}},
      {.name = "C=abc", .args = {"C=abc"}},
      {.name = "C= empty", .args = {"C="}},
      {.name = "C=23", .args = {"C=23"}, .normal = 0x17, .highlight = 0x71},
      {.name = "C=112", .args = {"C=112"}, .normal = 0x70, .highlight = 0x07},
      {.name = "C=143 blink cleared", .args = {"C=143"}, .normal = 0x0F, .highlight = 0x70},
      {.name = "C= trailing digits", .args = {"C=2x3"}, .normal = 0x03, .highlight = 0x30},
      {.name = "C= modulo 65536", .args = {"C=65559"}, .normal = 0x17, .highlight = 0x71},
      {.name = "C=65536 is 0", .args = {"C=65536"}},

      {.name = "D= appends backslash", .args = {"D=C:\\LISTS"}, .directory = "C:\\LISTS\\"},
      {.name = "D= keeps backslash", .args = {"D=C:\\LISTS\\"}, .directory = "C:\\LISTS\\"},
      {.name = "D= empty is root", .args = {"D="}, .directory = "\\"},

      {.name = "T=t", .args = {"T=t"}, .total_time = 1},
      {.name = "T=T", .args = {"T=Total"}, .total_time = 1},
      {.name = "T=off", .args = {"T=off"}},
      {.name = "T=1", .args = {"T=1"}},
      {.name = "T= empty", .args = {"T="}},

      {.name = "F= copied unchanged, the word split at its blank",
       .args = {"F=c:\\Work\\a b.2do"},
       .list_file = "c:\\Work\\a",
       .list_file_state = 2,
       .messages = "Invalid switch: b.2do\n"},
      {.name = "F= empty", .args = {"F="}, .list_file = "", .list_file_state = 2},

      {.name = "lower-case letters",
       .args = {"c=23", "i=59", "t=t", "f=x.2do", "d=lists"},
       .normal = 0x17,
       .highlight = 0x71,
       .hotkey = 59,
       .total_time = 1,
       .list_file = "x.2do",
       .list_file_state = 2,
       .directory = "lists\\"},
      {.name = "later switches override",
       .args = {"C=23", "I=59", "F=A", "D=A", "C=112", "I=20", "F=B", "D=B"},
       .normal = 0x70,
       .highlight = 0x07,
       .hotkey = 20,
       .list_file = "B",
       .list_file_state = 2,
       .directory = "B\\"},

      {.name = "X=1", .args = {"X=1"}, .messages = "Invalid switch: X=1\n"},
      {.name = "T1", .args = {"T1"}, .messages = "Invalid switch: T1\n"},
      {.name = "=5", .args = {"=5"}, .messages = "Invalid switch: =5\n"},
      {.name = "stack option is left out", .args = {"=512"}, .messages = "Invalid switch: =512\n"},
      {.name = "letter alone", .args = {"C"}, .messages = "Invalid switch: C\n"},
      {.name = "equals sign as letter", .args = {"==5"}, .messages = "Invalid switch: ==5\n"},
      {.name = "other double-dash word",
       .args = {"--helpme", "-h"},
       .messages = "Invalid switch: --helpme\nInvalid switch: -h\n"},
      {.name = "invalid skipped, the rest still read",
       .args = {"X=1", "C=23"},
       .normal = 0x17,
       .highlight = 0x71,
       .messages = "Invalid switch: X=1\n"},

      {.name = "31st switch counts",
       .args = repeated(30, "T=off") + std::vector<std::string>{"I=59", "C=23"},
       .hotkey = 59},
      {.name = "32nd invalid switch not even reported",
       .args = repeated(31, "T=off") + std::vector<std::string>{"X=1"}},
      {.name = "split words count towards 31",
       .args = {times(31, "T=off ") + "C=23"}},

      {.name = "blanks, tabs and 0Ah-0Dh split a word",
       .args = {"C=23 I=59\tT=t\nF=A.2DO\vD=X\fX=1\rY"},
       .normal = 0x17,
       .highlight = 0x71,
       .hotkey = 59,
       .total_time = 1,
       .list_file = "A.2DO",
       .list_file_state = 2,
       .directory = "X\\",
       .messages = "Invalid switch: X=1\nInvalid switch: Y\n"},

      {.name = "F= 40 characters", .args = {"F=" + NAME_40}, .list_file = NAME_40, .list_file_state = 2},
      {.name = "F= 41 characters refused",
       .args = {"F=KEPT", "F=" + NAME_40 + "X"},
       .list_file = "KEPT",
       .list_file_state = 2,
       .messages = "File name too long: F=" + NAME_40 + "X\n"},
      {.name = "F= message cut to 79 columns",
       .args = {"F=" + std::string(70, 'L')},
       .messages = "File name too long: F=" + std::string(57, 'L') + "\n"},
      {.name = "D= 39 characters", .args = {"D=" + DIR_39}, .directory = DIR_39 + "\\"},
      {.name = "D= 40 characters refused",
       .args = {"D=KEPT", "D=" + DIR_39 + "X"},
       .directory = "KEPT\\",
       .messages = "Directory too long: D=" + DIR_39 + "X\n"},
      {.name = "D= 40 with backslash", .args = {"D=" + DIR_39 + "\\"}, .directory = DIR_39 + "\\"},
      {.name = "D= 41 with backslash refused",
       .args = {"D=" + DIR_39 + "X\\"},
       .messages = "Directory too long: D=" + DIR_39 + "X\\\n"},

      {.name = "invalid argument of 63 characters shown whole",
       .args = {"Q=" + std::string(61, 'q')},
       .messages = "Invalid switch: Q=" + std::string(61, 'q') + "\n"},
      {.name = "invalid argument of 64 characters cut to 63",
       .args = {"Q=" + std::string(62, 'q')},
       .messages = "Invalid switch: Q=" + std::string(61, 'q') + "\n"},
      {.name = "cut at 63 characters, not bytes",
       .args = {"Q=" + std::string(30, 'q') + times(40, "\u00e9")},
       .messages = "Invalid switch: Q=" + std::string(30, 'q') + times(31, "\u00e9") + "\n"},
      {.name = "control characters shown as ?",
       .args = {"X=\x1b]0;owned\x07\x1b[2J\x7f\x01", "Y=\xc2\x9b" "31m", "Z=\x9b" "31m\xe2\x82"},
       .messages = "Invalid switch: X=?]0;owned??[2J??\n"
                   "Invalid switch: Y=?31m\n"
                   "Invalid switch: Z=?31m??\n"},
      {.name = "printable UTF-8 kept",
       .args = {"Z=\u00c4pfel\u2192\U0001F600"},
       .messages = "Invalid switch: Z=\u00c4pfel\u2192\U0001F600\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own state, so no setting carries over from the row before.
    StartupRun run(c.args);
    const Settings& s = run.v->settings;
    // The number is taken modulo 65536 and bit 0x80, the blink bit, is cleared: 65559 gives 23,
    // which is 0x17, and 143 is 0x8F, which gives 0x0F. A result of 0, from "0", "abc" or 65536,
    // leaves the colours alone. In "2x3" the digits after the last other character count, so it
    // reads as 3.
    EXPECT_EQ(s.normal_attribute, c.normal);
    // The normal attribute with its halves swapped and the blink bit cleared again: 0x17 gives
    // 0x71, and 0x0F gives 0xF0, then 0x70.
    EXPECT_EQ(s.highlight_attribute, c.highlight);
    // Read like the colour number but cut to 8 bits: 276 - 256 = 20, and 65595 - 65536 = 59. Zero
    // or no digits keep the default 0x14.
    EXPECT_EQ(s.hotkey_scan_code, c.hotkey);
    // The first letter after the equals sign decides: "t" and "Total" turn the mode on, while
    // "off", "1" and an empty value leave it at 0.
    EXPECT_EQ(s.total_time_mode, c.total_time);
    // A name of 41 characters is refused whole, not cut, so the name from an earlier F= stays in
    // force.
    EXPECT_EQ(std::string(s.default_list_file.data()), c.list_file);
    // The last byte must still be the terminator after a name of full length, or reading the array
    // as a C string would run past its end.
    EXPECT_EQ(s.default_list_file.back(), '\0');
    EXPECT_EQ(run.v->editor.list_file_state, c.list_file_state);
    // A backslash is added unless the value already ends in one, so an empty D= becomes the root.
    // The limit of 40 includes it: 39 characters and a typed backslash fit, while 40 characters
    // without one are refused and keep the earlier directory.
    EXPECT_EQ(std::string(s.list_directory.data()), c.directory);
    EXPECT_EQ(s.list_directory.back(), '\0');
    // An invalid word is cut to 63 characters, which after the 16 of "Invalid switch: " makes 79
    // columns; the file-name message reaches 79 as 22 + 57. Characters are counted, not bytes, so
    // a two-byte letter counts once. Control characters become "?": C2 9B is one such character
    // and gives one, while the cut-off sequence E2 82 gives one for each byte.
    EXPECT_EQ(run.plan.messages, c.messages);
    // Bad switches never stop the start: a row with messages still ends in Install.
    EXPECT_EQ(run.plan.action, StartupPlan::Action::Install);
    EXPECT_TRUE(run.plan.program.empty());
  }
}

struct ActionCase {
  const char* name;
  std::vector<std::string> args;
  StartupPlan::Action action;
  std::vector<std::string> program;
};

// The first of the action words decides, and the search for them goes on past the 31st switch,
// where ordinary switches no longer count. A "--" that is an argument of its own ends the reading,
// and what follows is kept word for word: "--help", a word with a blank, a second "--" and an
// empty word all reach the program's list.
TEST(ReadArguments, HelpVersionAndTheProgramToWrap) {
  using A = StartupPlan::Action;
  const ActionCase cases[] = {
      {"--help", {"--help"}, A::ShowHelp, {}},
      {"--version", {"C=23", "--version"}, A::ShowVersion, {}},
      {"the first one decides", {"--version", "--help"}, A::ShowVersion, {}},
      {"the first one decides, help", {"--help", "C=23", "--version"}, A::ShowHelp, {}},
      {"inside a split word", {"T=t --help"}, A::ShowHelp, {}},
      {"beyond the 31st switch", repeated(40, "T=off") + std::vector<std::string>{"--help"},
       A::ShowHelp, {}},
      {"the program after --",
       {"C=23", "--", "vi", "--help", "X=1", "a b", "--", ""},
       A::Install,
       {"vi", "--help", "X=1", "a b", "--", ""}},
      {"-- with nothing after it", {"--"}, A::Install, {}},
      {"--list", {"I=59", "--list"}, A::ListTasks, {}},
      {"--add", {"--add", "a b"}, A::AddTask, {}},
      {"--add after --help", {"--help", "--add", "x"}, A::ShowHelp, {}},
      {"--add inside a COMMAND", {"--", "vi", "--add"}, A::Install, {"vi", "--add"}},
      {"-- beyond the 31st switch", repeated(40, "T=off") + std::vector<std::string>{"--", "ls"},
       A::Install, {"ls"}},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartupRun run(c.args);
    EXPECT_EQ(run.plan.action, c.action);
    EXPECT_EQ(run.plan.program, c.program);
    // The rows with 40 switches end here too: going over the limit is not reported.
    EXPECT_EQ(run.plan.messages, "");
  }
}

// DOS knows only the switches: the terminal's words are invalid switches
// there, and the program goes on to install.
TEST(ReadArguments, ReadAsSwitchesOnlyEveryWordIsASwitch) {
  VelmoState v;
  // The first argument is a whole command tail with blanks at both ends, which splits into eight
  // words. Six are invalid; since "--" does not end the reading here, the C=23 behind it and the
  // I=59 in the next argument still count.
  const char* argv[] = {"VELMO", " /? --help T=t --version --list -- --add C=23 ", "I=59"};
  const StartupPlan plan = read_switches_only(3, argv, v);
  EXPECT_EQ(plan.action, StartupPlan::Action::Install);
  EXPECT_TRUE(plan.program.empty());
  EXPECT_EQ(plan.messages,
            "Invalid switch: /?\nInvalid switch: --help\nInvalid switch: --version\n"
            "Invalid switch: --list\nInvalid switch: --\nInvalid switch: --add\n");
  EXPECT_EQ(v.settings.total_time_mode, 1);
  EXPECT_EQ(v.settings.normal_attribute, 0x17);
  EXPECT_EQ(v.settings.hotkey_scan_code, 59);
}

// Split out of a longer word, "--" is just another invalid switch, and so is the "ls" behind it.
// This differs from "--help", which is recognised inside a split word.
TEST(ReadArguments, DoubleDashInsideAWordWrapsNoProgram) {
  StartupRun run({"T=t -- ls"});
  EXPECT_TRUE(run.plan.program.empty());
  EXPECT_EQ(run.plan.messages, "Invalid switch: --\nInvalid switch: ls\n");
  EXPECT_EQ(run.v->settings.total_time_mode, 1);
}

// The dimensions are deduced from the image, so one check serves both the form and the help image.
template <int H, int W>
void expect_recoloured(const WindowImage<H, W>& image, const WindowImage<H, W>& before,
                       std::uint8_t attribute) {
  for (int row = 0; row < H; ++row)
    for (int column = 0; column < W; ++column) {
      // A failed ASSERT leaves just this function: one wrong cell is reported instead of a whole
      // image, and the caller goes on to the next image.
      ASSERT_EQ(image.attribute(row, column), attribute) << row << "," << column;
      ASSERT_EQ(image.character(row, column), before.character(row, column)) << row << "," << column;
    }
}

TEST(ReadArguments, ColourRewritesEveryAttributeOfBothImages) {
  const struct {
    const char* arg;
    std::uint8_t attribute;
  } cases[] = {{"C=23", 0x17}, {"C=143", 0x0F}, {"C=0", 0x07}, {"C=x", 0x07}};
  // The reference has to come from read_arguments as well, because that call also changes a
  // character of the help image. A freshly made image would differ there.
  const StartupRun plain({});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    StartupRun run({c.arg});
    expect_recoloured(run.v->screen_form, plain.v->screen_form, c.attribute);
    expect_recoloured(run.v->help_image, plain.v->help_image, c.attribute);
  }
}

TEST(ReadArguments, StoresTheHelpArrowAndResetsTheBaseName) {
  VelmoState v;
  // Set to something other than 0 first, so that the reset can be seen.
  v.settings.base_name_offset = 3;
  // The help image as it is before read_arguments touches it; the loop compares characters and
  // leaves attributes aside.
  const HelpImage stored = make_help_image(0x07);
  const char* argv[] = {"velmo"};
  read_arguments(1, argv, v);

  EXPECT_EQ(v.settings.base_name_offset, 0);
  int changed = 0;
  for (int row = 0; row < HelpImage::rows; ++row)
    for (int column = 0; column < HelpImage::columns; ++column)
      if (v.help_image.character(row, column) != stored.character(row, column)) {
        ++changed;
        EXPECT_EQ(stored.character(row, column), '.');
        // 0x1A is the right arrow in code page 437. It takes the place of a full stop.
        EXPECT_EQ(v.help_image.character(row, column), 0x1A);
      }
  // Exactly one cell may differ; a second would mean that ordinary text had been overwritten.
  EXPECT_EQ(changed, 1);
}

// The task's text is the shell's arguments as they came, never split into switches.
TEST(ReadArguments, AddTakesTheRestAsTheTaskText) {
  const struct {
    std::vector<std::string> args;
    std::string text;
    std::uint8_t hotkey;
  } cases[] = {
      {{"--add", "buy  milk", "T=T", "--"}, "buy  milk T=T --", 0x14},
      {{"I=59", "--add", "x"}, "x", 59},
      {{"--add"}, "", 0x14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    StartupRun run(c.args);
    EXPECT_EQ(run.plan.action, StartupPlan::Action::AddTask);
    // The arguments are joined with one blank between them, while blanks inside an argument stay
    // as typed, hence the two in "buy  milk". With nothing after --add the action is still
    // AddTask, with an empty text.
    EXPECT_EQ(run.plan.task_text, c.text);
    EXPECT_EQ(run.v->settings.hotkey_scan_code, c.hotkey);
    // The T=T behind --add went into the text, so it must not have switched the mode on; the I=59
    // in front of --add does take effect.
    EXPECT_EQ(run.v->settings.total_time_mode, 0);
  }
}

}  // namespace
}  // namespace velmo
