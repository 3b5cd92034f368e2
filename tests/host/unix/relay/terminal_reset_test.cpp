// What velmo sends the outer terminal as it ends: COMMAND's modes undone.
#include "host/unix/relay/terminal_reset.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(OuterTerminalReset, UndoesWhatCommandLeftOnAndNothingElse) {
  CommandModes modes;
  EXPECT_EQ(outer_terminal_reset(modes, false), "");

  modes.alternate_screen = true;
  modes.alt_kitty.push(1);
  modes.main_kitty.push(3);
  modes.main_kitty.push(1);
  modes.modify_other_keys = 2;
  modes.cursor_visible = false;
  modes.cursor_style = 4;
  // The alternate screen's single kitty push has to be popped before 1049l leaves that screen, and
  // the main screen's two after it, since a terminal with this protocol keeps a separate stack for
  // each screen.
  EXPECT_EQ(outer_terminal_reset(modes, false),
            "\x1b[<1u\x1b[?1049l\x1b[<2u\x1b[>4m\x1b[0 q\x1b[?25h");

  // With true as the second argument, resets are expected even from modes never touched.
  const std::string running = outer_terminal_reset(CommandModes{}, true);
  for (const char* off : {"\x1b[?1000l", "\x1b[?1006l", "\x1b[?2004l", "\x1b[?1l", "\x1b>"})
    EXPECT_NE(running.find(off), std::string::npos) << off + 1;
  EXPECT_EQ(running.find("1049"), std::string::npos) << "the main screen is left alone";
  EXPECT_EQ(running.substr(running.size() - 2), "\r\n");
}

}  // namespace
}  // namespace velmo
