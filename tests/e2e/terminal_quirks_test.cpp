// What velmo sends to a terminal that answers its questions as an xterm with
// its default resources does (metaSendsEscape and altSendsEscape reset, a
// steady block cursor) and that shows reverse video: every mode the pop-up sets
// for itself is given back as the terminal had it.
#include <gtest/gtest.h>

#include "raw_terminal.h"
#include "velmo_session.h"

namespace velmo::testing {
namespace {

constexpr char XTERM_ANSWERS[] =
    "\x1b[?1049;2$y\x1b[?1047;2$y\x1b[?1036;2$y\x1b[?1039;2$y\x1b[?5;1$y"
    "\x1bP1$r2 q\x1b\\\x1b[1;1R\x1b[?64;1;2;6;9;15;18;21;22c";

TEST(TerminalQuirks, EveryModeThePopUpSetsComesBackAsTheTerminalHadIt) {
  VelmoSession session;
  RawTerminal terminal(session.options(bash_command()));
  ASSERT_TRUE(terminal.read_until("\x1b[c")) << "velmo asked nothing";
  const std::string queries = terminal.since_mark();
  EXPECT_NE(queries.find("\x1b[?1036$p"), std::string::npos);
  EXPECT_NE(queries.find("\x1bP$q q\x1b\\"), std::string::npos) << "the cursor style is not asked";
  terminal.mark();
  terminal.send(XTERM_ANSWERS);
  // Alt sends ESC, so that Alt-T reaches velmo as ESC t, not as an 8-bit ô.
  ASSERT_TRUE(terminal.read_until("\x1b[?1036h\x1b[?1039h")) << terminal.since_mark();
  ASSERT_TRUE(terminal.read_until("$ "));

  terminal.mark();
  terminal.send(ALT_T);
  ASSERT_TRUE(terminal.read_until(STATUS_TEXT));
  const std::string opening = terminal.since_mark();
  EXPECT_EQ(opening.find('\x18'), std::string::npos) << "CAN with no sequence open";
  EXPECT_NE(opening.find("\x1b[?1h\x1b="), std::string::npos) << "no keypad transmit";
  EXPECT_NE(opening.find("\x1b[?5l"), std::string::npos) << "reverse video stays on";

  // Asked again after the switch, the terminal says the alternate screen is on.
  EXPECT_NE(opening.find("\x1b[?1049h\x1b[?1049$p\x1b[c"), std::string::npos);
  terminal.send("\x1b[?1049;1$y\x1b[?64;1;2;6;9;15;18;21;22c");
  terminal.mark();
  terminal.send(ESC);
  ASSERT_TRUE(terminal.read_until("\x1b[?25h"));
  const std::string closing = terminal.since_mark();
  EXPECT_NE(closing.find("\x1b[?1l\x1b>"), std::string::npos) << "keypad transmit stays on";
  EXPECT_NE(closing.find("\x1b[?5h"), std::string::npos) << "reverse video is not back";
  EXPECT_NE(closing.find("\x1b[>4m"), std::string::npos);
  EXPECT_EQ(closing.find("\x1b[>4;0m"), std::string::npos) << "modifyOtherKeys forced to 0";
  EXPECT_NE(closing.find("\x1b[2 q"), std::string::npos) << "the cursor style is not the terminal's";
  EXPECT_EQ(closing.find("\x1b[0 q"), std::string::npos);

  // A cursor style COMMAND leaves set goes back to the terminal's own at the end.
  // The mark goes before the command: a busy machine may hand the test its echo
  // and velmo's last bytes in one read.
  terminal.mark();
  terminal.send("printf '\\033[5 q'; exit\r");
  EXPECT_EQ(terminal.wait_exit(), 0);
  terminal.read_until("\x1b[?1039l", 2s);
  const std::string ending = terminal.since_mark();
  EXPECT_NE(ending.find("\x1b[?1036l\x1b[?1039l"), std::string::npos)
      << "Alt sends ESC still after velmo";
  const std::size_t commands_style = ending.find("\x1b[5 q");
  ASSERT_NE(commands_style, std::string::npos) << ending;
  EXPECT_NE(ending.find("\x1b[2 q", commands_style), std::string::npos) << ending;
}

}  // namespace
}  // namespace velmo::testing
