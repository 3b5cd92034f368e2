// The printer channel on in-memory printers: the bytes, the handlers around
// each operation, and the error box for every failure.
#include <string>

#include <gtest/gtest.h>

#include "io/device_rig.h"
#include "io/printer_channel.h"
#include "io/printer_test_sinks.h"
#include "support/screen_text.h"

namespace velmo::testing {
namespace {

constexpr int BOX_TITLE_ROW = 9, BOX_MESSAGE_ROW = 10;

struct ChannelRig : DeviceRig {
  FaultyPrinter printer;
  PrinterSink* sink = &printer;
  PrinterChannel channel() { return {sink, error_box}; }
  // What the box said when it asked for its answer (the latest one shown).
  std::string box_title() const { return row_text(keys.seen.back(), BOX_TITLE_ROW, 27, 14); }
  std::string box_message() const { return row_text(keys.seen.back(), BOX_MESSAGE_ROW, 28, 23); }
};

TEST(PrinterChannel, SendsTextsAndRunsExactly) {
  ChannelRig rig;
  EXPECT_EQ(printer_write_text(rig.channel(), ""), 0);
  EXPECT_EQ(rig.printer.bytes, "");
  EXPECT_EQ(printer_write_text(rig.channel(), "Date\r\n"), 0);
  std::string expected = "Date\r\n";
  for (int count : {1, 127, 128, 129, 65535}) {
    EXPECT_EQ(printer_write_repeated(rig.channel(), '-', count), 0);
    expected += std::string(count, '-');
  }
  EXPECT_TRUE(rig.printer.bytes == expected);
  EXPECT_EQ(rig.printer.refused, 0);
}

// Each operation has the box in place for its own duration, starting with a
// cleared abort flag, and leaves it as it found it: inside a pop-up the
// pop-up's handler is still in force afterwards.
TEST(PrinterChannel, HandlersAreInPlaceForEachOperationOnly) {
  ChannelRig rig;
  install_error_handler(rig.errors);  // the pop-up's own
  const ErrorState before = rig.errors;
  std::vector<ErrorState> during;
  rig.printer.on_write = [&] { during.push_back(rig.errors); };
  rig.errors.error_abort_flag = 1;  // left over from an earlier operation
  printer_write_text(rig.channel(), "x");
  rig.errors.error_abort_flag = 1;
  printer_write_repeated(rig.channel(), ' ', 3);
  ASSERT_EQ(during.size(), 2u);
  for (const ErrorState& state : during) {
    EXPECT_EQ(state.error_abort_flag, 0);
    EXPECT_EQ(state.handler_depth, before.handler_depth + 1);
  }
  EXPECT_EQ(rig.errors.handler_depth, before.handler_depth);
  EXPECT_TRUE(error_handler_installed(rig.errors));
}

// The printer refuses the tenth byte of a text; Retry until it takes it.
TEST(PrinterChannel, RetryLosesAndDoublesNothing) {
  struct Case {
    PrinterStatus failure;
    int failures;
    const char* message;
  };
  for (const Case& c : {Case{PrinterStatus::OutOfPaper, 1, "Printer out of paper   "},
                        Case{PrinterStatus::Offline, 3, "Printer offline        "}}) {
    SCOPED_TRACE(c.message);
    ChannelRig rig;
    rig.printer.fail_at = 9;
    rig.printer.failures = c.failures;
    rig.printer.failure = c.failure;
    for (int k = 0; k < c.failures; ++k) rig.keys.script.push(ascii_key(k % 2 ? 'R' : 'r'));
    EXPECT_EQ(printer_write_text(rig.channel(), "0123456789abcdef"), 0);
    EXPECT_EQ(rig.printer.bytes, "0123456789abcdef");
    EXPECT_EQ(rig.printer.refused, c.failures);
    EXPECT_EQ(rig.box_title(), "Printer error:");
    EXPECT_EQ(rig.box_message(), c.message);
    EXPECT_EQ(rig.keys.script.remaining(), 0u);
  }
}

TEST(PrinterChannel, RetryInTheMiddleOfARun) {
  ChannelRig rig;
  rig.printer.fail_at = 200;
  rig.keys.script.push(ascii_key('r'));
  EXPECT_EQ(printer_write_repeated(rig.channel(), '=', 300), 0);
  EXPECT_EQ(rig.printer.bytes, std::string(300, '='));
}

// Abort on the tenth byte: nine bytes went out, the rest of the operation is
// not sent, the flag is taken back, and the next operation prints.
TEST(PrinterChannel, AbortEndsOnlyTheOperation) {
  ChannelRig rig;
  rig.printer.fail_at = 9;
  rig.printer.failures = -1;
  rig.keys.script.push(ascii_key('a'));
  EXPECT_EQ(printer_write_text(rig.channel(), "0123456789abcdef"), 1);
  EXPECT_EQ(rig.printer.bytes, "012345678");
  EXPECT_EQ(rig.errors.error_abort_flag, 0);

  rig.printer.failures = 0;  // the printer works again
  EXPECT_EQ(printer_write_text(rig.channel(), "9ab"), 0);
  EXPECT_EQ(printer_write_repeated(rig.channel(), '.', 2), 0);
  EXPECT_EQ(rig.printer.bytes, "0123456789ab..");
}

TEST(PrinterChannel, AbortInARunStopsTheRun) {
  ChannelRig rig;
  rig.printer.fail_at = 130;
  rig.printer.failures = -1;
  rig.keys.script.push(ascii_key('A'));
  EXPECT_EQ(printer_write_repeated(rig.channel(), ' ', 1000), 1);
  EXPECT_EQ(rig.printer.bytes, std::string(130, ' '));
  EXPECT_EQ(rig.keys.script.remaining(), 0u);  // one box, not one per piece
}

TEST(PrinterChannel, EndOfPrintoutRetriesUntilHandedOverAndAbortDropsTheJob) {
  ChannelRig rig;
  rig.printer.end_failures = 2;
  rig.keys.script.push(ascii_key('r'));
  rig.keys.script.push(ascii_key('r'));
  EXPECT_EQ(printer_end_printout(rig.channel()), 0);
  EXPECT_EQ(rig.printer.ended, 1);
  EXPECT_EQ(rig.box_message(), "Printer offline        ");

  rig.printer.end_failures = -1;
  rig.keys.script.push(ascii_key('a'));
  EXPECT_EQ(printer_end_printout(rig.channel()), 1);
  EXPECT_EQ(rig.printer.ended, 1);
  EXPECT_EQ(rig.printer.dropped, 1);
  EXPECT_EQ(rig.errors.error_abort_flag, 0);
  EXPECT_EQ(rig.errors.handler_depth, 0);
}

// Keys other than R and A only beep; Ctrl-C among them ends nothing.
TEST(PrinterChannel, BoxWaitsForRetryOrAbortOnly) {
  ChannelRig rig;
  rig.printer.fail_at = 0;
  for (KeyStroke key : {ascii_key('\x03'), ESC_KEY, ENTER_KEY, extended_key(0x42), ascii_key('r')})
    rig.keys.script.push(key);
  EXPECT_EQ(printer_write_text(rig.channel(), "ok"), 0);
  EXPECT_EQ(rig.printer.bytes, "ok");
  EXPECT_EQ(rig.screen.pending_beeps, 4);
}

// The box comes and goes over the pop-up's screen.
TEST(PrinterChannel, ScreenUnderTheBoxComesBack) {
  ChannelRig rig;
  const Screen before = rig.screen;
  rig.printer.fail_at = 0;
  rig.keys.script.push(ascii_key('r'));
  printer_write_text(rig.channel(), "ok");
  EXPECT_NE(row_text(rig.keys.seen.back(), BOX_TITLE_ROW), row_text(before, BOX_TITLE_ROW));
  EXPECT_TRUE(rig.screen.cells == before.cells);
}

TEST(PrinterChannel, APopupWithoutAPrinterHasAnOfflineOne) {
  ChannelRig rig;
  rig.sink = nullptr;
  rig.keys.script.push(ascii_key('a'));
  EXPECT_EQ(printer_write_text(rig.channel(), "text"), 1);
  EXPECT_EQ(rig.box_message(), "Printer offline        ");
  EXPECT_EQ(printer_end_printout(rig.channel()), 0);
}

}  // namespace
}  // namespace velmo::testing
