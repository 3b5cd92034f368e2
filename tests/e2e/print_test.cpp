// F8 on a real terminal: the printout reaching a file and a command, and a
// printer that fails shown in the box without harm to the list or the shell.
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "velmo_session.h"

namespace velmo::testing {
namespace {

std::string spaces(std::size_t count) { return std::string(count, ' '); }

// The report of the first pop-up's list (the default task alone), today.
std::string default_list_report() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char weekday_text[16], month[16];
  std::strftime(weekday_text, sizeof weekday_text, "%A", &local);  // the C locale's English names
  std::strftime(month, sizeof month, "%B", &local);
  const std::string weekday = weekday_text;
  const std::string date = std::string(month) + " " + std::to_string(local.tm_mday) + ", " +
                           std::to_string(local.tm_year + 1900);
  const std::string today = today_month_day();
  std::string description = "Update Things-To-Do List";
  description.resize(48, ' ');
  return "\r\n\n\n" + spaces(23) + "T H I N G S   T O   D O   V E L M O\r\n" +
         spaces(41 - (weekday.size() + date.size() + 4) / 2) + weekday + "   " + date + "\r\n" +
         spaces(36) + "THINGS.2DO\r\n\r\n" + "Date   Assigned" + spaces(52) + "Time   Date\r\n" +
         "Ent'd  Priority          T A S K   D E S C R I P T I O N           Due    Due\r\n" +
         "-----  --------  ------------------------------------------------  -----  -----\r\n" +
         today + "    A1*     " + description + "  00:15  " + today + "\r\n" +
         "\n\n1 Tasks\r\n\f";
}

PtyOptions with_printer(const VelmoSession& session, const std::string& printer) {
  PtyOptions options = session.options(bash_command());
  for (auto& [name, value] : options.environment)
    if (name == "VELMO_PRINTER") value = printer;
  return options;
}

bool message_is(const PtyHarness& h, std::string_view text) {
  return h.row_text(21, 14, static_cast<int>(text.size())) == text;
}

bool box_shown(const PtyHarness& h, std::string_view message) {
  return h.row_text(9, 27, 14) == "Printer error:" &&
         h.row_text(10, 28, static_cast<int>(message.size())) == message &&
         h.row_text(12, 27, 23) == "    Retry or Abort ?   ";
}

// Up to the list, with the shell's screen as it was before, for comparing later.
Snapshot open_list(PtyHarness& h) {
  EXPECT_TRUE(wait_for_prompt(h)) << h.screen_dump();
  Snapshot shell = h.snapshot();
  h.send(ALT_T);
  EXPECT_TRUE(h.wait_for([](const PtyHarness& p) { return list_shown(p); })) << h.screen_dump();
  return shell;
}

void print_list(PtyHarness& h) {
  h.send(F8);
  ASSERT_TRUE(h.wait_for([](const PtyHarness& p) { return message_is(p, "Printer ready? [Y/N]"); }))
      << h.screen_dump();
  h.send("y");
}

TEST(PrintEndToEnd, FileGetsTheReportAppended) {
  VelmoSession session;
  const std::string printer = session.dir().write_file("printer.out", "earlier\n");
  PtyHarness h(with_printer(session, printer));
  open_list(h);
  print_list(h);
  const std::string expected = "earlier\n" + default_list_report();
  EXPECT_TRUE(h.wait_for([&](const PtyHarness&) { return read_file_bytes(printer) == expected; }))
      << "got:\n" << read_file_bytes(printer);
  EXPECT_TRUE(h.wait_for([](const PtyHarness& p) { return list_shown(p); })) << h.screen_dump();
}

TEST(PrintEndToEnd, CommandGetsTheWholeJob) {
  VelmoSession session;
  const std::string out = session.dir() / "job";
  PtyHarness h(with_printer(session, "|cat > '" + out + "'"));
  open_list(h);
  print_list(h);
  EXPECT_TRUE(h.wait_for([&](const PtyHarness&) {
    return read_file_bytes(out) == default_list_report();
  })) << "got:\n" << read_file_bytes(out);
  EXPECT_TRUE(h.wait_for([](const PtyHarness& p) { return list_shown(p); })) << h.screen_dump();
}

// Every printer that cannot print ends in the box; Abort returns to the list
// as it was, and Esc brings the shell's screen back untouched.
TEST(PrintEndToEnd, FailingPrinterShowsTheBoxAndAbortLosesNothing) {
  struct Case {
    const char* name;
    std::string printer;
  };
  VelmoSession paths;  // only for the names below
  const std::string directory = paths.dir().make_dir("a-directory");
  for (const Case& c : {Case{"command that fails", "|false"},
                        Case{"command that complains", "|echo GARBAGE-OUT; echo GARBAGE-ERR >&2; exit 1"},
                        Case{"directory", directory},
                        Case{"path that cannot be created", paths.dir() / "missing/printer.out"}}) {
    SCOPED_TRACE(c.name);
    VelmoSession session;
    PtyHarness h(with_printer(session, c.printer));
    const Snapshot shell = open_list(h);
    const Snapshot list = h.snapshot();
    print_list(h);
    ASSERT_TRUE(h.wait_for([](const PtyHarness& p) { return box_shown(p, "Printer offline"); }))
        << h.screen_dump();
    EXPECT_FALSE(h.screen_contains("GARBAGE")) << h.screen_dump();
    h.send("a");
    EXPECT_TRUE(wait_for_snapshot(h, list)) << describe_difference(list, h.snapshot());
    h.send(ESC);
    EXPECT_TRUE(wait_for_snapshot(h, shell)) << describe_difference(shell, h.snapshot());
  }
}

// Retry hands the same job to the command once it works.
TEST(PrintEndToEnd, RetryPrintsOnceThePrinterWorks) {
  VelmoSession session;
  const std::string ready = session.dir() / "ready", out = session.dir() / "job";
  PtyHarness h(with_printer(session, "|[ -e '" + ready + "' ] && cat > '" + out + "'"));
  open_list(h);
  print_list(h);
  ASSERT_TRUE(h.wait_for([](const PtyHarness& p) { return box_shown(p, "Printer offline"); }))
      << h.screen_dump();
  session.dir().write_file("ready", "");
  h.send("r");
  EXPECT_TRUE(h.wait_for([&](const PtyHarness&) {
    return read_file_bytes(out) == default_list_report();
  })) << "got:\n" << read_file_bytes(out);
  EXPECT_TRUE(h.wait_for([](const PtyHarness& p) { return list_shown(p); })) << h.screen_dump();
}

}  // namespace
}  // namespace velmo::testing
