/*
 * Checks which bytes encode_hotkey produces for a hotkey's scan code, given the keyboard modes
 * that COMMAND has set. The first test goes through scan codes and modes, the second checks which
 * screen's kitty flags apply.
 */
#include "host/unix/relay/hotkey_encoder.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(HotkeyEncoder, UnderCommandsOwnKeyboardModes) {
  CommandModes plain;
  CommandModes kitty;
  kitty.main_kitty.push(1);
  CommandModes other_keys;
  other_keys.modify_other_keys = 2;
  CommandModes level_one;
  level_one.modify_other_keys = 1;
  struct Case {
    std::uint8_t scan;
    const CommandModes* modes;
    const char* expected;
  };
  // In the kitty and modifyOtherKeys forms, 116 is 't' and 3 is the modifier: 1 plus 2 for Alt.
  // Function keys count alike, so Shift gives 2 and Ctrl 5. Level 1 leaves Alt-T as plain ESC t.
  const Case cases[] = {
      {0x14, &plain, "\x1bt"},
      {0x14, &kitty, "\x1b[116;3u"},
      {0x14, &other_keys, "\x1b[27;3;116~"},
      {0x14, &level_one, "\x1bt"},
      {0x1E, &plain, "\x1b" "a"},
      {0x32, &plain, "\x1bm"},
      {0x78, &plain, "\x1b" "1"},
      {0x83, &plain, "\x1b="},
      {0x3B, &plain, "\x1bOP"},   // F1
      {0x3F, &plain, "\x1b[15~"}, // F5
      {0x44, &plain, "\x1b[21~"}, // F10
      {0x54, &plain, "\x1b[1;2P"}, // Shift-F1
      {0x5D, &plain, "\x1b[21;2~"}, // Shift-F10
      {0x5E, &plain, "\x1b[1;5P"},  // Ctrl-F1
      {0x71, &plain, "\x1b[21;3~"}, // Alt-F10
      {0x48, &plain, ""},           // Up never arrives with ASCII 0 as a hotkey would
  };
  for (const Case& c : cases)
    EXPECT_EQ(encode_hotkey(c.scan, *c.modes), c.expected) << std::hex << int(c.scan);
}

TEST(HotkeyEncoder, TheKittyStackOfTheScreenInUseCounts) {
  CommandModes modes;
  modes.main_kitty.push(1);
  modes.alternate_screen = true;  // the alternate screen's stack is empty
  EXPECT_EQ(encode_hotkey(0x14, modes), "\x1bt");
}

}  // namespace
}  // namespace velmo
