/*
 * Checks the texts shown at startup: the banner's head and tail, the usage text and the version
 * line. The banner tests compare exact strings and then put them through a shared width check, so
 * a reworded line must also keep the box at 42 columns. Widths are counted in code points because
 * the box characters take several bytes each.
 */
#include "startup/startup.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace velmo {
namespace {

// Columns of a UTF-8 line: every code point of the banner and usage is one column wide.
std::size_t columns(const std::string& line) {
  std::size_t count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. The top left corner is E2 95
  // 94: only E2 is counted, so it makes one column.
  for (unsigned char byte : line) count += (byte & 0xC0) != 0x80;
  return count;
}

void expect_lines_of_width(const std::string& text, std::size_t width) {
  ASSERT_FALSE(text.empty());
  // getline also accepts a last line without a newline, so the loop below could not notice a
  // missing one.
  ASSERT_EQ(text.back(), '\n');
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) EXPECT_EQ(columns(line), width) << line;
}

TEST(Banner, HeadLines) {
  EXPECT_EQ(banner_head(),
            "╔══════════════ ZEF VELMO! ══════════════╗\n"
            "║                                        ║\n"
            "║                                        ║\n");
  expect_lines_of_width(banner_head(), 42);
}

TEST(Banner, LastLineTellsInstalledOrTheHotkey) {
  // 0x94 is 0x14 with the high bit set and must not pass for Alt-T. Once installed, the hotkey
  // makes no difference to the line.
  const struct {
    bool installed;
    std::uint8_t hotkey;
    const char* line;
  } cases[] = {
      {false, 0x14, "╚════════ Press ALT-T for Velmo ═════════╝\n"},
      {false, 59, "╚════ Invocation key is user defined ════╝\n"},
      {false, 0, "╚════ Invocation key is user defined ════╝\n"},
      {false, 0x94, "╚════ Invocation key is user defined ════╝\n"},
      {true, 0x14, "╚═══════ Velmo already installed. ═══════╝\n"},
      {true, 59, "╚═══════ Velmo already installed. ═══════╝\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string tail = banner_tail(c.installed, c.hotkey);
    EXPECT_EQ(tail, c.line);
    expect_lines_of_width(tail, 42);
  }
}

TEST(Usage, FitsAnEightyColumnTerminal) {
  std::istringstream lines(usage_text());
  for (std::string line; std::getline(lines, line);) EXPECT_LE(columns(line), 79u) << line;
  EXPECT_NE(usage_text().find("~/.local/state/velmo/"), std::string::npos) << "where rescued lists go";
}

TEST(Usage, NamesEverySwitchVariableAndExitStatus) {
  const std::string usage = usage_text();
  for (const char* word : {"T=T", "F=FILE", "D=DIR", "C=N", "I=N", "--add TEXT", "--list",
                           "--help", "--version", "-- COMMAND", "VELMO_PRINTER", "VELMO_DRIVE_X",
                           "XDG_RUNTIME_DIR", "XDG_STATE_HOME", "VELMO_KIT", "COLORTERM", "Alt-T",
                           "Exit status", "~/.bashrc"})
    EXPECT_NE(usage.find(word), std::string::npos) << word;
}

TEST(Version, IsTheProjectsOne) { EXPECT_EQ(version_text(), "velmo " VELMO_VERSION "\n"); }

}  // namespace
}  // namespace velmo
