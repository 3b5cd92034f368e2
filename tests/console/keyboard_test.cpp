/*
 * Feeds scripted keystrokes to the keyboard calls and checks what each call returns or stores and
 * how many keys it leaves in the queue. A key word carries the scan code in its high byte and the
 * character in its low byte, which is zero for a key with no character. The yes/no test also
 * passes in a screen, which records the beeps and the cursor's state.
 */
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/drawing.h"
#include "console/scan_codes.h"
#include "support/memory_console.h"

namespace velmo {
namespace {

using testing::ascii_key;
using testing::ENTER_KEY;
using testing::ESC_KEY;
using testing::extended_key;
using testing::ScriptedKeys;

TEST(ReadKey, AsciiKeysStoreTheCodeAndReturnTheScanOthersStoreTheScanAndReturnZero) {
  struct Case {
    KeyStroke key;
    std::uint16_t result;
    std::uint8_t code;
  };
  const Case cases[] = {
      {ascii_key('a'), 0x1E, 'a'},
      {ascii_key('A'), 0x1E, 'A'},
      {ENTER_KEY, 0x1C, 0x0D},
      {ESC_KEY, 0x01, 0x1B},
      {KeyStroke{0x0A, 0x1C}, 0x1C, 0x0A},   // Ctrl-Enter
      {KeyStroke{0xC9, 0x10}, 0x10, 0xC9},   // a high code keeps its byte
      {extended_key(SCAN_F1), 0, SCAN_F1},
      {extended_key(0x14), 0, 0x14},          // Alt-T
      {extended_key(SCAN_CTRL_PGUP), 0, SCAN_CTRL_PGUP},
  };
  for (const Case& c : cases) {
    ScriptedKeys keys{c.key, ascii_key('z')};
    // None of the rows expects this value, so a call that leaves the code unset fails.
    std::uint8_t code = 0xEE;
    EXPECT_EQ(read_key(keys, code), c.result) << "key word " << std::hex << c.key.word();
    EXPECT_EQ(code, c.code) << "key word " << std::hex << c.key.word();
    EXPECT_EQ(keys.remaining(), 1u) << "takes exactly one key";
  }
}

TEST(KeyWaiting, ReportsTheWaitingKeysWordWithoutTakingIt) {
  ScriptedKeys keys{extended_key(SCAN_F1), ascii_key('q')};
  EXPECT_EQ(key_waiting(keys), 0x3B00);
  // The second look would give the q's word if the first had taken F1.
  EXPECT_EQ(key_waiting(keys), 0x3B00);
  EXPECT_EQ(keys.remaining(), 2u);

  std::uint8_t code = 0;
  EXPECT_EQ(read_key(keys, code), 0);
  EXPECT_EQ(code, SCAN_F1);
  EXPECT_EQ(key_waiting(keys), 0x1071);  // q: scan 10h, ASCII 71h
  EXPECT_EQ(read_key(keys, code), 0x10);
  // Zero means that no key is waiting.
  EXPECT_EQ(key_waiting(keys), 0);
}

TEST(AskYesNo, OnlyYAndNAnswerEverythingElseBeeps) {
  struct Case {
    std::vector<KeyStroke> keys;
    int answer;
    int beeps;
  };
  // Alt-Y and Alt-N share scan codes with Y and N but carry no character, so an answer judged by
  // scan code would fail here. D9h is Y (59h) with the top bit set, so masking that bit would fail
  // too.
  const Case cases[] = {
      {{ascii_key('y')}, 1, 0},
      {{ascii_key('Y')}, 1, 0},
      {{ascii_key('n')}, 0, 0},
      {{ascii_key('N')}, 0, 0},
      {{ENTER_KEY, ESC_KEY, extended_key(SCAN_F1), ascii_key('y')}, 1, 3},
      {{extended_key(SCAN_F1 + 9), extended_key(SCAN_SHIFT_F1), ascii_key('n')}, 0, 2},
      {{extended_key(0x15), extended_key(0x31), ascii_key('N')}, 0, 2},  // Alt-Y, Alt-N
      {{ascii_key('x'), ascii_key(' '), ascii_key('1'), ascii_key('Y')}, 1, 3},
      {{KeyStroke{0xD9, 0x15}, ascii_key('y')}, 1, 1},  // a high code on the Y key
  };
  for (const Case& c : cases) {
    Screen screen;
    // A position away from the origin shows whether hiding the cursor also moves it.
    move_cursor(screen, 21, 40);
    ScriptedKeys keys;
    for (KeyStroke key : c.keys) keys.push(key);
    keys.push(ESC_KEY);  // must be left unread
    EXPECT_EQ(ask_yes_no(screen, keys), c.answer);
    EXPECT_EQ(screen.pending_beeps, c.beeps);
    EXPECT_EQ(keys.remaining(), 1u) << "reads no further than the answer";
    EXPECT_TRUE(screen.cursor_hidden());
    EXPECT_EQ(screen.cursor_row, 21);
    EXPECT_EQ(screen.cursor_column, 40);
  }
}

}  // namespace
}  // namespace velmo
