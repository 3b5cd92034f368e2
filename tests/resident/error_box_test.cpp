// The device-error box: what it shows, which keys answer it, and the flag and
// nesting that decide whether it is shown at all.
#include <gtest/gtest.h>

#include "console/drawing.h"
#include "editor/popup_rig.h"
#include "resident/error_box.h"
#include "support/screen_text.h"

namespace velmo::testing {
namespace {

// Opens one handler pair before the test body runs, so critical_error_handler can show its box at
// once. A test of the state before that has to start from a plain PopupRig.
struct BoxRig : PopupRig {
  BoxRig() {
    fill_interrupted_screen();
    install_error_handler(popup);
  }
  // The box as the user saw it while it waited for the first key.
  const Screen& shown() const { return keys.seen.at(0); }
};

// Titles are 16 characters and messages 23, padded to that width, so each row read from column 25
// comes to 30: 2 + 16 + 12 for the title, 3 + 23 + 4 for the message. The drive letter is shown in
// upper case ('b' gives B:), and code 9 gives the printer's text even when the error is flagged as
// a disk's.
TEST(ErrorBox, TitleAndMessageByDeviceAndCode) {
  const struct {
    DeviceError error;
    const char* title;
    const char* message;
  } cases[] = {
      {{true, 'A', 2}, "Disk error on A:", "No disk or unformatted "},
      {{true, 'C', 0}, "Disk error on C:", "Disk is write protected"},
      {{true, 'b', 10}, "Disk error on B:", "Disk error or bad disk "},
      {{true, 'C', 1}, "Disk error on C:", "No such drive on system"},
      {{false, 'C', 9}, "Printer error:  ", "Printer out of paper   "},
      {{false, 'C', 2}, "Printer error:  ", "Printer offline        "},
      {{false, 'C', 0}, "Printer error:  ", "Printer offline        "},
      {{true, 'C', 9}, "Printer error:  ", "Printer out of paper   "},  // code 9 is the printer's
      {{true, 'D', 15}, "Disk error on D:", "Unknown disk error     "},  // no message of its own
      {{true, 'D', 255}, "Disk error on D:", "Unknown disk error     "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title + std::string(" code ") + std::to_string(c.error.code));
    // A fresh rig for each case keeps shown() on this case's box, as it reads the first photograph
    // taken.
    BoxRig rig;
    rig.keys.script.push(ascii_key('r'));
    EXPECT_TRUE(rig.popup.error_prompt.critical_error_handler(c.error));
    const Screen& s = rig.shown();
    EXPECT_EQ(row_text(s, 8, 25, 30), cp437_from_utf8("╔════════════════════════════╗"));
    EXPECT_EQ(row_text(s, 9, 25, 30), cp437_from_utf8("║ ") + c.title + cp437_from_utf8("           ║"));
    EXPECT_EQ(row_text(s, 10, 25, 30), cp437_from_utf8("║  ") + c.message + cp437_from_utf8("   ║"));
    EXPECT_EQ(row_text(s, 11, 25, 30), cp437_from_utf8("║                            ║"));
    EXPECT_EQ(row_text(s, 12, 25, 30), cp437_from_utf8("║     Retry or Abort ?       ║"));
    EXPECT_EQ(row_text(s, 13, 25, 30), cp437_from_utf8("╚════════════════════════════╝"));
  }
}

TEST(ErrorBox, BlackOnGreyWithTheTwoAnswersInverted) {
  BoxRig rig;
  rig.v->settings.normal_attribute = 0x1E;  // the colour settings do not reach the box
  rig.keys.script.push(ascii_key('R'));
  rig.popup.error_prompt.critical_error_handler(DeviceError{});
  for (int row = 8; row <= 13; ++row) {
    for (int column = 25; column <= 54; ++column) {
      // Row 12 starts with the frame at column 25 and five blanks, which puts the R of Retry at 31
      // and the A of Abort, nine characters on, at 40. Their attribute is 0x70 with its halves
      // swapped.
      const bool answer = row == 12 && (column == 31 || column == 40);
      EXPECT_EQ(rig.shown().at(row, column).attribute, answer ? 0x07 : 0x70)
          << "row " << row << " column " << column;
    }
  }
}

TEST(ErrorBox, OnlyRAndAAnswerAndTheScreenComesBack) {
  const KeyStroke ignored[] = {
      ENTER_KEY, ESC_KEY, extended_key(0x3B),  // F1
      extended_key(0x52),                      // Ins: its scan code is the code of 'R'
      extended_key(0x41),                      // F7: its scan code is the code of 'A'
      ascii_key('x'),
  };
  for (char answer : {'R', 'r', 'A', 'a'}) {
    SCOPED_TRACE(answer);
    BoxRig rig;
    // Copied before the handler runs, as the reference for what must stand on the screen once the
    // box is gone.
    const Screen under = rig.screen;
    // The refused keys come first, so the handler has to pass over all six in one call before it
    // reaches the answer.
    for (const KeyStroke& key : ignored) rig.keys.script.push(key);
    rig.keys.script.push(ascii_key(answer));
    const bool retry = rig.popup.error_prompt.critical_error_handler(DeviceError{true, 'A', 2});
    EXPECT_EQ(retry, answer == 'R' || answer == 'r');
    EXPECT_EQ(rig.popup.errors.error_abort_flag, retry ? 0 : 1);
    // One beep for each refused key and none for the answer, which makes six.
    EXPECT_EQ(rig.screen.pending_beeps, static_cast<int>(std::size(ignored)));
    EXPECT_EQ(rig.screen.cells, under.cells);
  }
}

TEST(ErrorBox, AfterAbortTheOperationsFurtherFailuresAskNothing) {
  BoxRig rig;
  rig.keys.script.push(ascii_key('a'));
  EXPECT_FALSE(rig.popup.error_prompt.critical_error_handler(DeviceError{true, 'C', 10}));
  // No key is left in the script, so a second box would run it dry. The printer failure after this
  // one shows that the abort flag holds for other devices too, not just for the drive that was
  // given up.
  EXPECT_FALSE(rig.popup.error_prompt.critical_error_handler(DeviceError{true, 'C', 10}));
  EXPECT_FALSE(rig.popup.error_prompt.critical_error_handler(DeviceError{false, 'C', 9}));
  EXPECT_EQ(rig.keys.seen.size(), 1u);  // one box, one key
  // The next operation starts afresh.
  install_error_handler(rig.popup);
  // The rig's own pair is still open here, so opening a nested pair is enough to clear the flag.
  EXPECT_EQ(rig.popup.errors.error_abort_flag, 0);
  rig.keys.script.push(ascii_key('r'));
  EXPECT_TRUE(rig.popup.error_prompt.critical_error_handler(DeviceError{true, 'C', 10}));
}

TEST(ErrorBox, AShorterTitleLeavesNothingOfTheLongerOne) {
  BoxRig rig;
  rig.keys.script.push(ascii_key('r'));
  rig.keys.script.push(ascii_key('r'));
  rig.popup.error_prompt.critical_error_handler(DeviceError{true, 'A', 2});
  rig.popup.error_prompt.critical_error_handler(DeviceError{false, 'C', 9});
  // The second photograph is read inside the frame, columns 26 to 53. "Printer error:" is two
  // characters shorter than "Disk error on A:", so its padding has to blank columns 41 and 42,
  // where the drive letter and colon stood.
  EXPECT_EQ(row_text(rig.keys.seen.at(1), 9, 26, 28), " Printer error:             ");
}

TEST(ErrorBox, InForceOnlyWhileAPairIsOpen) {
  PopupRig rig;
  rig.fill_interrupted_screen();
  const Screen under = rig.screen;
  // With no pair open the handler returns false, the same value as an abort, without asking for a
  // key.
  EXPECT_FALSE(rig.popup.error_prompt.critical_error_handler(DeviceError{}));  // nothing installed
  EXPECT_TRUE(rig.keys.seen.empty());

  install_error_handler(rig.popup);  // the pop-up's pair
  install_error_handler(rig.popup);  // an operation's pair inside it
  remove_error_handler(rig.popup);
  // Pairs nest: two installs and one removal leave the handler in force, and it takes the second
  // removal to end it.
  EXPECT_TRUE(error_handler_installed(rig.popup.errors));  // still the pop-up's
  rig.keys.script.push(ascii_key('r'));
  EXPECT_TRUE(rig.popup.error_prompt.critical_error_handler(DeviceError{}));
  remove_error_handler(rig.popup);
  EXPECT_FALSE(error_handler_installed(rig.popup.errors));
  EXPECT_FALSE(rig.popup.error_prompt.critical_error_handler(DeviceError{}));
  // Of the three calls, the one made while a pair was open asked for a key.
  EXPECT_EQ(rig.keys.seen.size(), 1u);
  EXPECT_EQ(rig.screen.cells, under.cells);
}

// The box's message row has 3 columns before the text and 4 after it, so 23 characters are what
// brings it to 30.
TEST(ErrorBox, EveryMessageFillsItsField) {
  for (std::size_t code = 0; code < error_message_table.size(); ++code)
    EXPECT_EQ(std::string(error_message_table[code]).size(), 23u) << code;
  EXPECT_EQ(std::string(error_message(14)).size(), 23u);
}

}  // namespace
}  // namespace velmo::testing
