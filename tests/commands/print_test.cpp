// PRINT on in-memory parts: whole printouts byte for byte, Esc between task
// lines, and a printer that fails.
#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/commands.h"
#include "editor/key_loop.h"
#include "commands/print.h"
#include "console/window.h"
#include "editor/popup.h"
#include "editor/task_fixture.h"
#include "io/dos_path.h"
#include "io/printer_test_sinks.h"
#include "support/fake_kernel.h"
#include "support/memory_console.h"
#include "support/screen_text.h"

namespace velmo::testing {
namespace {

// Report lines end in CR LF while blank lines and the gap before the summary are bare LFs, so the
// two must stay distinct in expected texts: line_ends and the key timings count the pairs.
const std::string CRLF = "\r\n";
const std::string DESCRIPTION_HEADING = "          T A S K   D E S C R I P T I O N           ";
// The rule spans the 79 columns of a report line: 5 for the entry date, 8 for the status, 48 for
// the description, 5 for the time and 5 for the due date, with two blanks between neighbours.
const std::string RULE =
    "-----  --------  ------------------------------------------------  -----  -----";
const std::string TODO_TITLE = "T H I N G S   T O   D O   V E L M O";
// The leading blank belongs to the expected bytes. Both titles stand behind 23 spaces, so without
// it the done title would be one column too far left.
const std::string DONE_TITLE = " T H I N G S   D O N E   V E L M O";
const std::string PRINTING = "Press <ESC> to cancel...";

std::string spaces(int count) { return std::string(count, ' '); }

// Steps two bytes past each pair found, and a bare LF does not count: "\r\n\n\n" gives 1. A search
// that starts behind the last byte returns npos and ends the loop.
int line_ends(const std::string& bytes) {
  int count = 0;
  for (std::size_t at = bytes.find(CRLF); at != std::string::npos; at = bytes.find(CRLF, at + 2))
    ++count;
  return count;
}

constexpr int HEADER_LINE_ENDS = 8;

// Keys that arrive while the report prints: each is there once the printer
// holds a number of line ends, so a test can type Esc "after the 10th task".
class ArrivingKeys final : public KeySource {
 public:
  // Both arguments are kept as references and read afresh on each call, so the screen and the
  // printed bytes must outlive this object.
  ArrivingKeys(Screen& screen, const std::string& printed) : screen_(screen), printed_(printed) {}
  void push(KeyStroke key, int after_line_ends = 0) { keys_.push_back({key, after_line_ends}); }
  // A key typed only once the command waits for it, as in the error box.
  void push_answer(KeyStroke key) { push(key, INT_MAX); }
  std::size_t remaining() const { return keys_.size(); }
  std::vector<Screen> seen;  // the screen at each key the command waited for

  // A blocking read takes the front key whatever number of line ends it waits for, which is how
  // the push_answer keys get through. The screen is saved first, even when the script is empty;
  // the exception then turns an unexpected wait into a failed test instead of a hang.
  KeyStroke next_key() override {
    seen.push_back(screen_);
    if (keys_.empty()) throw std::runtime_error("ArrivingKeys: the script ran out of keys");
    KeyStroke key = keys_.front().key;
    keys_.pop_front();
    return key;
  }
  // Leaves the key in the queue; an empty KeyStroke means that none is waiting. Just the front key
  // is looked at, so one that has not arrived yet also holds back those behind it, even if their
  // own number is already reached.
  KeyStroke peek_key() override {
    if (keys_.empty() || line_ends(printed_) < keys_.front().after_line_ends) return KeyStroke{};
    return keys_.front().key;
  }

 private:
  struct Arrival {
    KeyStroke key;
    int after_line_ends;
  };
  Screen& screen_;
  const std::string& printed_;
  std::deque<Arrival> keys_;
};

struct PrintRig {
  std::unique_ptr<VelmoState> v = std::make_unique<VelmoState>();
  Screen screen;
  FaultyPrinter printer;
  // Members are built in the order of declaration. The keys hold references to the screen and the
  // printer's bytes, and the popup is given the keys, clock and kernel, so those have to stay
  // above their users.
  ArrivingKeys keys{screen, printer.bytes};
  FixedClock clock;  // Sunday, December 21, 1986
  FakeKernel kernel;
  Popup popup{*v, screen, keys, clock, kernel, editor_hooks()};

  explicit PrintRig(int tasks = 1) {
    popup.printer = &printer;
    EditorState& e = v->editor;
    // The date is copied into the editor state here, once. Tests that want another date in the
    // header set the editor's fields, since a later change of the clock does not reach the
    // printout.
    get_date(clock, e.current_year, e.current_month, e.current_day);
    set_up_first_use(e);
    swap_window(screen, v->screen_form, 0, 0);
    fill_tasks(e, tasks);
  }
  EditorState& editor() { return v->editor; }
  Settings& settings() { return v->settings; }
  void set_list_file(const char* path) {
    // Nothing checks the length: the path and its terminating zero must fit the array. Path and
    // offset have to change together, because the header shows the name without its directory.
    std::strcpy(settings().default_list_file.data(), path);
    settings().base_name_offset = base_name_offset(path);  // as GET and SAVE set it
  }
  // F8 answered Y, then whatever keys follow.
  const std::string& print() {
    // The answer goes to the back of the queue, so a test that pushes its own keys first cannot
    // use this helper. The reference returned is to bytes that keep growing over several
    // printouts.
    keys.push(ascii_key('y'));
    run_key_handler(popup, print_command);
    return printer.bytes;
  }
};

// The expected pads for a name of n characters fit 41 - n / 2 in whole numbers: 10 characters give
// 36, 7 give 38, 40 give 21. The date is fixed to the rig's clock, so a test with another date
// cannot use this header.
std::string todo_header(int name_pad, const std::string& name, bool total_time) {
  return CRLF + "\n\n" + spaces(23) + TODO_TITLE + CRLF + spaces(28) +
         "Sunday   December 21, 1986" + CRLF + spaces(name_pad) + name + CRLF + CRLF +
         "Date   Assigned" + spaces(52) + "Time   Date" + CRLF + "Ent'd  Priority" +
         DESCRIPTION_HEADING + (total_time ? "Est.   Due" : "Due    Due") + CRLF + RULE + CRLF;
}

// A task of fill_tasks as a report line, with its status columns given.
std::string task_line(const EditorState& e, int position, const std::string& status = "    B2      ") {
  // The position is a place in the display order, not a row of the table, so the same call gives
  // another line once task_order has changed.
  const TaskRecord& r = e.task_at(position);
  // The status argument must be 12 characters wide, its gaps included: 5 + 12 + 48 + 2 + 5 + 2 + 5
  // makes the 79 columns of the rule. A shorter one would move the description to the left.
  return std::string(r.text(ENTERED_DATE_OFFSET)) + status + r.text(DESCRIPTION_OFFSET) + "  " +
         r.text(TIME_OFFSET) + "  " + r.text(DUE_DATE_OFFSET) + CRLF;
}

// The end is exclusive: 0 to 51 gives the 51 lines of the first page, and 51 to 100 the remaining
// 49.
std::string task_lines(const EditorState& e, int first, int end) {
  std::string lines;
  for (int position = first; position < end; ++position) lines += task_line(e, position);
  return lines;
}

std::string summary(const std::string& text) { return "\n\n" + text + CRLF + "\f"; }

// ---------------------------------------------------------------- whole printouts

TEST(Print, OneTaskWithAndWithoutTheTotalTime) {
  struct Case {
    int total_time_mode;
    std::string heading3, summary;
  };
  for (const Case& c : {Case{0, "Due    Due", "1 Tasks"},
                        Case{1, "Est.   Due", "1 Tasks:  1 hrs 30 mins total time"}}) {
    SCOPED_TRACE(c.total_time_mode);
    PrintRig rig;
    rig.settings().total_time_mode = c.total_time_mode;
    TaskRecord& task = rig.editor().task_at(0);
    std::memcpy(task.text(ENTERED_DATE_OFFSET), "12/01", 5);
    std::memcpy(task.text(PRIORITY_OFFSET), "A1*", 3);
    std::string description = "Buy milk";
    // The copy below takes 48 bytes whatever the text's length, so the string is filled up with
    // blanks to that size first. Without this it would read past the end and leave the column
    // ragged.
    description.resize(48, ' ');
    std::memcpy(task.text(DESCRIPTION_OFFSET), description.data(), 48);
    std::memcpy(task.text(TIME_OFFSET), "01:30", 5);
    std::memcpy(task.text(DUE_DATE_OFFSET), "12/24", 5);
    // The header must still show December 21, 1986, the date stored when the rig was built.
    rig.clock.year = 1987, rig.clock.month = 1, rig.clock.day = 1;  // midnight has passed

    const std::string expected =
        "\r\n\n\n" + spaces(23) + "T H I N G S   T O   D O   V E L M O\r\n" + spaces(28) +
        "Sunday   December 21, 1986\r\n" + spaces(36) + "THINGS.2DO\r\n\r\n" +
        "Date   Assigned" + spaces(52) + "Time   Date\r\n" +
        "Ent'd  Priority          T A S K   D E S C R I P T I O N           " + c.heading3 +
        "\r\n" + RULE + "\r\n" +
        "12/01    A1*     Buy milk                                          01:30  12/24\r\n" +
        "\n\n" + c.summary + "\r\n\f";
    EXPECT_EQ(rig.print(), expected);
    EXPECT_EQ(rig.printer.ended, 1);
  }
}

TEST(Print, FiftyOneTasksEndThePageAfterTheLastTaskLine) {
  PrintRig rig(51);
  // The form feed comes right after the 51st line although no task follows, so the summary lands
  // on a page of its own and ends with a second form feed.
  const std::string expected = todo_header(36, "THINGS.2DO", false) +
                               task_lines(rig.editor(), 0, 51) + "\f" + summary("51 Tasks");
  EXPECT_EQ(rig.print(), expected);
}

TEST(Print, HundredTasksFillTwoPagesWithOneHeader) {
  PrintRig rig(100);
  // Page one takes 51 tasks and page two the other 49. The second page has no header, and as it is
  // not full, no form feed stands between its last task and the summary.
  const std::string expected = todo_header(36, "THINGS.2DO", false) +
                               task_lines(rig.editor(), 0, 51) + "\f" +
                               task_lines(rig.editor(), 51, 100) + summary("100 Tasks");
  EXPECT_EQ(rig.print(), expected);
}

// Tasks print in display order, not in the order of their rows.
TEST(Print, TasksFollowTheDisplayOrder) {
  PrintRig rig(3);
  EditorState& e = rig.editor();
  // These lines must be built before the swaps, while positions still match the original order.
  // The two swaps turn the order 0, 1, 2 into 2, 1, 0 and then 2, 0, 1, which is the order joined
  // here.
  const std::string lines = task_line(e, 2) + task_line(e, 0) + task_line(e, 1);
  std::swap(e.task_order[0], e.task_order[2]);
  std::swap(e.task_order[1], e.task_order[2]);
  EXPECT_EQ(rig.print(), todo_header(36, "THINGS.2DO", false) + lines + summary("3 Tasks"));
}

TEST(Print, DateLineAndNameAreCentred) {
  struct Case {
    int year, month, day;
    const char* list_file;
    std::string date_line, name_line;
  };
  // The cases keep a plain pointer into this string, so it has to live until the loop is over.
  const std::string forty(40, 'N');
  for (const Case& c : {
           Case{1987, 9, 30, "A", spaces(26) + "Wednesday   September 30, 1987", spaces(41) + "A"},
           Case{2024, 5, 1, "C:\\LISTS\\ERRANDS.2DO", spaces(29) + "Wednesday   May 1, 2024",
                spaces(36) + "ERRANDS.2DO"},
           Case{1986, 12, 21, forty.c_str(), spaces(28) + "Sunday   December 21, 1986",
                spaces(21) + forty},
           // A drive without a directory stays with the name.
           Case{1986, 12, 21, "A:X.2DO", spaces(28) + "Sunday   December 21, 1986", spaces(38) + "A:X.2DO"},
       }) {
    SCOPED_TRACE(c.list_file);
    PrintRig rig;
    rig.editor().current_year = c.year;
    rig.editor().current_month = c.month;
    rig.editor().current_day = c.day;
    rig.set_list_file(c.list_file);
    const std::string& bytes = rig.print();
    // The date line starts at byte 64: 4 for the CR LF and two LFs at the top, 23 spaces, 35 for
    // the title and 2 for its line end.
    std::size_t date_at = 4 + 23 + TODO_TITLE.size() + 2;
    // Four bytes more than the line are compared: the line end proves that nothing trails the
    // date, and two spaces show that the name's padding follows at once.
    EXPECT_EQ(bytes.substr(date_at, c.date_line.size() + 4), c.date_line + CRLF + spaces(2));
    std::size_t name_at = date_at + c.date_line.size() + 2;
    EXPECT_EQ(bytes.substr(name_at, c.name_line.size() + 4), c.name_line + CRLF + CRLF);
  }
}

TEST(Print, HeadingsFollowTheFirstFullStopOfTheListFileName) {
  struct Case {
    const char* list_file;
    HeadingSet set;
  };
  // The three characters after the first full stop of the whole path decide, in either case.
  // NAME.DUNE therefore counts as done, while NAME.D.UN does not, and a full stop in a directory,
  // as in OLD.LST\MAY.DUN, hides the one in the file name.
  for (const Case& c : {Case{"NAME.DUN", DONE_HEADINGS}, Case{"name.dun", DONE_HEADINGS},
                        Case{"NaMe.DuN", DONE_HEADINGS}, Case{"C:\\DONE\\MAY.DUN", DONE_HEADINGS},
                        Case{"NAME.DUNE", DONE_HEADINGS}, Case{"THINGS.2DO", TODO_HEADINGS},
                        Case{"NAME", TODO_HEADINGS}, Case{"NAME.DU", TODO_HEADINGS},
                        Case{"NAME.D.UN", TODO_HEADINGS}, Case{"OLD.LST\\MAY.DUN", TODO_HEADINGS},
                        Case{"old.d/may.dun", TODO_HEADINGS}, Case{"NAME.DUM", TODO_HEADINGS}}) {
    SCOPED_TRACE(c.list_file);
    EXPECT_EQ(heading_set_for(c.list_file), c.set);
  }
}

// A done list as MARK writes it: DUN and CAN in the priority field.
TEST(Print, DoneListGetsTheDoneHeadingsAndStatusWords) {
  for (int total_time_mode : {0, 1}) {
    SCOPED_TRACE(total_time_mode);
    PrintRig rig(2);
    rig.settings().total_time_mode = total_time_mode;
    rig.set_list_file("C:\\ARCHIVE\\May.Dun");
    EditorState& e = rig.editor();
    std::memcpy(e.task_at(0).text(PRIORITY_OFFSET), "DUN", 3);
    std::memcpy(e.task_at(1).text(PRIORITY_OFFSET), "CAN", 3);
    // The heading reads "Done   Done" in both modes, unlike the to-do list, where the total time
    // turns the first "Due" into "Est."; the mode shows in the summary alone. Canceled tasks are
    // counted there too.
    const std::string expected =
        CRLF + "\n\n" + spaces(23) + DONE_TITLE + CRLF + spaces(28) + "Sunday   December 21, 1986" +
        CRLF + spaces(38) + "May.Dun" + CRLF + CRLF + "Date     Task  " + spaces(52) +
        "Time   Date" + CRLF + "Ent'd   Status " + DESCRIPTION_HEADING + "Done   Done" + CRLF +
        RULE + CRLF + task_line(e, 0, "    DONE    ") + task_line(e, 1, "  CANCELED  ") +
        summary(total_time_mode ? "2 Tasks:  0 hrs 1 mins total time" : "2 Tasks");
    EXPECT_EQ(rig.print(), expected);
  }
}

// The status words need exact capitals, in a to-do list too.
TEST(Print, StatusWordsOnlyForCapitalCaAndDu) {
  struct Case {
    const char* priority;
    std::string status;
  };
  // The first two characters decide and the third is ignored, so CA1 and DU* become words.
  // Anything else is printed as it stands, between four blanks and five, which keeps the column 12
  // wide.
  for (const Case& c : {Case{"CA1", "  CANCELED  "}, Case{"CAN", "  CANCELED  "},
                        Case{"ca1", "    ca1     "}, Case{"Ca ", "    Ca      "},
                        Case{"DU*", "    DONE    "}, Case{"du ", "    du      "},
                        Case{"   ", "            "}}) {
    SCOPED_TRACE(c.priority);
    PrintRig rig;
    std::memcpy(rig.editor().task_at(0).text(PRIORITY_OFFSET), c.priority, 3);
    EXPECT_EQ(rig.print(), todo_header(36, "THINGS.2DO", false) +
                               task_line(rig.editor(), 0, c.status) + summary("1 Tasks"));
  }
}

// ---------------------------------------------------------------- the question and the screen

TEST(Print, NoSendsNothingAndLeavesTheList) {
  for (char answer : {'n', 'N'}) {
    PrintRig rig(3);
    rig.editor().list_modified = 1;
    rig.keys.push(ascii_key('x'));  // only beeps
    rig.keys.push(ascii_key(answer));
    run_key_handler(rig.popup, print_command);
    EXPECT_EQ(rig.printer.writes, 0);
    EXPECT_EQ(rig.printer.ended, 0);
    EXPECT_EQ(rig.screen.pending_beeps, 1);
    // The question has to be read from the screen saved at the first wait, because by the end the
    // status text has taken its place.
    EXPECT_EQ(row_text(rig.keys.seen.front(), MESSAGE_ROW, 14, 20), "Printer ready? [Y/N]");
    EXPECT_EQ(row_text(rig.screen, MESSAGE_ROW, 14, 46), "THINGS.2DO     3 Tasks      Press F1 for Help.");
    EXPECT_EQ(rig.editor().list_modified, 1);
  }
}

TEST(Print, MessageWhilePrintingAndStatusTextAfter) {
  PrintRig rig(2);
  std::vector<std::string> messages;
  // The message line is sampled on each write to the printer. It can't be checked afterwards, as
  // the status text is back by then.
  rig.printer.on_write = [&] { messages.push_back(row_text(rig.screen, MESSAGE_ROW, 14, 24)); };
  const EditorState before = rig.editor();
  rig.print();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), PRINTING);
  EXPECT_EQ(messages.back(), PRINTING);
  EXPECT_EQ(row_text(rig.screen, MESSAGE_ROW, 14, 46), "THINGS.2DO     2 Tasks      Press F1 for Help.");
  const EditorState& after = rig.editor();
  EXPECT_EQ(after.list_modified, before.list_modified);
  EXPECT_EQ(after.current_task, before.current_task);
  EXPECT_EQ(after.cursor_row, before.cursor_row);
  EXPECT_EQ(after.cursor_column, before.cursor_column);
  EXPECT_TRUE(after.task_order == before.task_order);
  // The hardware cursor must return to the editor's cell as well; comparing the editor's fields
  // would not notice one left on the message line.
  EXPECT_EQ(rig.screen.hardware_row, before.cursor_row);
  EXPECT_EQ(rig.screen.hardware_column, before.cursor_column);
}

TEST(Print, RefusedWhilePrioritizingOrMarking) {
  for (EditorMode mode : {PRIORITIZING, MARKING}) {
    PrintRig rig;
    rig.editor().editor_mode = mode;
    run_key_handler(rig.popup, print_command);
    EXPECT_EQ(rig.printer.writes, 0);
    EXPECT_EQ(rig.screen.pending_beeps, 1);
    // No wait was recorded, so the command was refused before its question. Had it asked, the
    // empty script would have thrown.
    EXPECT_TRUE(rig.keys.seen.empty());
  }
}

// ---------------------------------------------------------------- Esc between task lines

TEST(Print, EscStopsBeforeTheNextTaskLine) {
  struct Case {
    const char* name;
    std::vector<std::pair<KeyStroke, int>> keys;  // each key and the line ends it waits for
    int lines_printed;
  };
  // The header's 8 line ends plus 10 task lines: a key with this number shows up once the tenth
  // task line is complete, in time for the check before the eleventh.
  const int tenth_line = HEADER_LINE_ENDS + 10;
  for (const Case& c : {
           Case{"Esc typed during the header", {{ESC_KEY, 0}}, 0},
           Case{"Esc after the 10th line", {{ESC_KEY, tenth_line}}, 10},
           Case{"another key first", {{ascii_key('x'), 0}, {ESC_KEY, 0}}, 1},
           Case{"Ctrl-C first", {{ascii_key('\x03'), tenth_line}, {ESC_KEY, tenth_line}}, 11},
       }) {
    SCOPED_TRACE(c.name);
    PrintRig rig(20);
    rig.keys.push(ascii_key('y'));
    for (auto [key, after] : c.keys) rig.keys.push(key, after);
    run_key_handler(rig.popup, print_command);
    // A stopped printout has neither summary nor form feed, just the notice on a line of its own.
    EXPECT_EQ(rig.printer.bytes, todo_header(36, "THINGS.2DO", false) +
                                     task_lines(rig.editor(), 0, c.lines_printed) + CRLF +
                                     "terminated by user" + CRLF);
    EXPECT_EQ(rig.keys.remaining(), 0u);
    // Esc is used up by the printout but recorded as the last key.
    EXPECT_EQ(rig.editor().last_key, 0x1B);
    EXPECT_EQ(rig.printer.ended, 1);
  }
}

// One waiting key is read per task line; those still waiting after the check
// before the last line are the key loop's, Esc among them.
TEST(Print, KeysLeftAfterTheLastLineStayForTheKeyLoop) {
  PrintRig rig(3);
  rig.keys.push(ascii_key('y'));
  // Three tasks mean three checks, which read a, b and c. The d and the Esc behind it stay in the
  // queue, so this Esc does not cancel the report.
  for (char c : {'a', 'b', 'c', 'd'}) rig.keys.push(ascii_key(c));
  rig.keys.push(ESC_KEY);
  run_key_handler(rig.popup, print_command);
  EXPECT_EQ(rig.printer.bytes,
            todo_header(36, "THINGS.2DO", false) + task_lines(rig.editor(), 0, 3) + summary("3 Tasks"));
  EXPECT_EQ(rig.keys.remaining(), 2u);
  EXPECT_EQ(rig.keys.peek_key(), ascii_key('d'));
  EXPECT_EQ(rig.editor().last_key, 'c');
}

// ---------------------------------------------------------------- a failing printer

std::string clean_printout(int tasks) {
  // Uses a rig of its own, so the caller's printer and keys are untouched. The bytes are returned
  // as a copy because the rig is gone when the function ends.
  PrintRig rig(tasks);
  return rig.print();
}

// Out of paper at the tenth byte of the title, more paper, Retry.
TEST(Print, RetryAfterOutOfPaperLosesAndDoublesNothing) {
  PrintRig rig(5);
  // Two bytes of CR LF, two LFs and 23 spaces come before the title, so it starts at offset 27 and
  // the failure is set at offset 36.
  const std::size_t title_at = 2 + 2 + 23;
  rig.printer.fail_at = title_at + 9;
  rig.printer.failure = PrinterStatus::OutOfPaper;
  rig.keys.push(ascii_key('y'));
  rig.keys.push_answer(ascii_key('r'));
  run_key_handler(rig.popup, print_command);
  EXPECT_EQ(rig.printer.refused, 1);
  EXPECT_EQ(rig.printer.bytes, clean_printout(5));
  EXPECT_EQ(rig.keys.remaining(), 0u);
}

// Abort gives the printer up for the rest of the printout: nothing more is
// sent and no box comes back; the list is as it was, and the next F8 prints
// the whole report once the printer works.
TEST(Print, AbortStopsThePrintoutAndTheNextOnePrints) {
  PrintRig rig(5);
  const std::string clean = clean_printout(5);
  // The place is searched for in a clean printout, so the failure stays in the middle of the third
  // task line even if the header changes its length.
  const std::size_t third_task_at = clean.find(task_line(rig.editor(), 2));
  rig.printer.fail_at = third_task_at + 20;
  rig.printer.failures = -1;
  // Values unlike those of a fresh list, so that an abort which reset them would be noticed.
  rig.editor().list_modified = 1;
  rig.editor().current_task = 2;
  rig.editor().cursor_row = 7;
  const EditorState before = rig.editor();
  const ErrorState errors_before = rig.popup.errors;
  rig.keys.push(ascii_key('y'));
  // With push instead of push_answer, the Esc check before the first task line would read this
  // key, and the error box would find no answer.
  rig.keys.push_answer(ascii_key('a'));  // the script ends here: a second box would fail the test
  run_key_handler(rig.popup, print_command);
  // The 20 bytes of the third line that went out before the failure stay out; the abort takes
  // nothing back.
  EXPECT_EQ(rig.printer.bytes, clean.substr(0, third_task_at + 20));
  EXPECT_EQ(rig.printer.refused, 1);
  // An aborted printout is still ended once, since here it was a write that failed and not the
  // hand-over.
  EXPECT_EQ(rig.printer.ended, 1);
  EXPECT_TRUE(rig.editor().task_order == before.task_order);
  EXPECT_EQ(std::memcmp(&rig.editor().task_table, &before.task_table, sizeof before.task_table), 0);
  EXPECT_EQ(rig.editor().list_modified, 1);
  EXPECT_EQ(rig.editor().current_task, 2);
  EXPECT_EQ(rig.editor().cursor_row, 7);
  // The abort must not outlast its printout: the handler depth is back to its old value and the
  // flag is cleared before the second F8.
  EXPECT_EQ(rig.popup.errors.handler_depth, errors_before.handler_depth);
  EXPECT_EQ(rig.popup.errors.error_abort_flag, 0);

  rig.printer.failures = 0;
  // The printer appends, so the torn first printout has to be removed before the second can be
  // compared with a clean one.
  rig.printer.bytes.clear();
  rig.print();
  EXPECT_EQ(rig.printer.bytes, clean);
}

// A printer that only fails when the printout is handed over (a spooler):
// Retry hands it again, Abort drops it.
TEST(Print, HandOverAtTheEndIsRetriedOrDropped) {
  for (char answer : {'r', 'a'}) {
    PrintRig rig(2);
    rig.printer.end_failures = 1;
    rig.keys.push(ascii_key('y'));
    rig.keys.push_answer(ascii_key(answer));
    run_key_handler(rig.popup, print_command);
    EXPECT_EQ(rig.printer.bytes, clean_printout(2));
    // A refused hand-over does not count as ended: Retry leads to one successful end, Abort to
    // none and one drop. The bytes are complete either way, because the writing had already
    // succeeded.
    EXPECT_EQ(rig.printer.ended, answer == 'r' ? 1 : 0);
    EXPECT_EQ(rig.printer.dropped, answer == 'r' ? 0 : 1);
  }
}

// After a printout inside a pop-up, failures are still the pop-up's box's.
TEST(Print, PopupsHandlerStaysInPlace) {
  PrintRig rig(2);
  install_error_handler(rig.popup);  // as the pop-up does for its whole run
  rig.printer.fail_at = 30;
  rig.keys.push(ascii_key('y'));
  rig.keys.push_answer(ascii_key('a'));
  run_key_handler(rig.popup, print_command);
  // The one level left is the handler installed above; the printout must neither remove it nor
  // leave another on top.
  EXPECT_EQ(rig.popup.errors.handler_depth, 1);
  EXPECT_TRUE(error_handler_installed(rig.popup.errors));
  rig.keys.push_answer(ascii_key('r'));
  EXPECT_TRUE(rig.popup.error_prompt.critical_error_handler(DeviceError{}));  // the box, not a silent abort
}

}  // namespace
}  // namespace velmo::testing
