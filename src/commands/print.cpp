#include "commands/print.h"

#include <array>
#include <cstring>

#include "commands/commands.h"
#include "console/keyboard.h"
#include "console/strings.h"
#include "editor/date_format.h"
#include "editor/key_loop.h"
#include "editor/list_screen.h"
#include "editor/popup.h"
#include "editor/status_text.h"
#include "io/printer_channel.h"

namespace velmo {

namespace {

constexpr char CR_LF[] = "\r\n";
constexpr char TWO_LINE_FEEDS[] = "\n\n";
constexpr char FORM_FEED[] = "\f";
constexpr std::uint8_t ESC = 0x1B;
constexpr int FIRST_PAGE_TASKS = 51;  // the form feed follows the 51st task line
constexpr int CENTRE = 41;
constexpr int TITLE_INDENT = 23;
constexpr int HEADING_GAP = 52;  // between heading 1 and "Time   Date"
constexpr int STATUS_COUNT_COLUMN = 15;  // where the task count starts in the status text

constexpr char TIME_DATE[] = "Time   Date";
constexpr char DESCRIPTION_HEADING[] = "          T A S K   D E S C R I P T I O N           ";
constexpr char RULE[] =
    "-----  --------  ------------------------------------------------  -----  -----";
constexpr char CANCELED[] = "  CANCELED  ";
constexpr char DONE[] = "    DONE    ";
constexpr char TERMINATED[] = "terminated by user";

struct Headings {
  const char* title;
  const char* heading1;
  const char* heading2;
  const char* heading3;                // the last columns of the second heading line
  const char* heading3_with_total;     // the same while the total time is shown
};

constexpr std::array<Headings, 2> heading_sets{{
    {" T H I N G S   D O N E   V E L M O", "Date     Task  ", "Ent'd   Status ", "Done   Done",
     "Done   Done"},
    {"T H I N G S   T O   D O   V E L M O", "Date   Assigned", "Ent'd  Priority", "Due    Due",
     "Est.   Due"},
}};

// The report's sends. Once the user has answered Abort the printer is given up
// for the rest of the printout: every later send is skipped, so the box does
// not come back for each remaining text.
class Printout {
 public:
  explicit Printout(const PrinterChannel& channel) : channel_(channel) {}
  Printout& text(const char* text) {
    if (!aborted_) aborted_ = printer_write_text(channel_, text) != 0;
    return *this;
  }
  Printout& spaces(int count) {
    if (!aborted_) aborted_ = printer_write_repeated(channel_, ' ', count) != 0;
    return *this;
  }
  bool aborted() const { return aborted_; }

 private:
  PrinterChannel channel_;
  bool aborted_ = false;
};

void print_date_line(Printout& out, const EditorState& e) {
  char line[LONGEST_WEEKDAY + 3 + LONGEST_LONG_DATE + 1];
  int weekday = weekday_name(line, e.current_year, e.current_month, e.current_day);
  str_copy(line + weekday, "   ");
  int date = format_date(DATE_LONG, line + weekday + 3, e.current_year, e.current_month,
                         e.current_day);
  out.spaces(CENTRE - (weekday + date + 4) / 2).text(line).text(CR_LF);
}

void print_header(Printout& out, const VelmoState& v, const Headings& h) {
  const Settings& settings = v.settings;
  out.text(CR_LF).text(TWO_LINE_FEEDS);
  out.spaces(TITLE_INDENT).text(h.title).text(CR_LF);
  print_date_line(out, v.editor);
  out.spaces(CENTRE - str_length(settings.base_name()) / 2).text(settings.base_name()).text(CR_LF);
  out.text(CR_LF);
  out.text(h.heading1).spaces(HEADING_GAP).text(TIME_DATE).text(CR_LF);
  out.text(h.heading2).text(DESCRIPTION_HEADING);
  out.text(settings.total_time_mode == 1 ? h.heading3_with_total : h.heading3).text(CR_LF);
  out.text(RULE).text(CR_LF);
}

// The status words are told by exact capitals: a priority of "ca" is a priority.
void print_status(Printout& out, const char* priority) {
  if (priority[0] == 'C' && priority[1] == 'A')
    out.text(CANCELED);
  else if (priority[0] == 'D' && priority[1] == 'U')
    out.text(DONE);
  else
    out.spaces(4).text(priority).spaces(5);
}

void print_task_line(Printout& out, const TaskRecord& record) {
  out.text(record.text(ENTERED_DATE_OFFSET));
  print_status(out, record.text(PRIORITY_OFFSET));
  out.text(record.text(DESCRIPTION_OFFSET)).spaces(2);
  out.text(record.text(TIME_OFFSET)).spaces(2);
  out.text(record.text(DUE_DATE_OFFSET)).text(CR_LF);
}

// The task count and, when shown, the total time: the status text without the
// list name before them or the help hint after them.
void print_summary(Printout& out, const VelmoState& v) {
  char status[STATUS_TEXT_SIZE];
  build_status_text(v.settings, v.editor, status);
  char* summary = status + STATUS_COUNT_COLUMN;
  if (v.settings.total_time_mode != 1) {
    char* tasks = std::strstr(summary, " Tasks");
    if (tasks != nullptr) tasks[str_length(" Tasks")] = '\0';
  }
  out.text(TWO_LINE_FEEDS).text(summary).text(CR_LF).text(FORM_FEED);
}

// Esc is looked at once before each task line; any other waiting key is taken
// and has no effect. True when Esc stopped the printout.
bool esc_waiting(KeySource& keys, EditorState& e) {
  if (key_waiting(keys) == 0) return false;
  std::uint8_t code = 0;
  read_key(keys, code);
  e.last_key = code;
  return code == ESC;
}

// True when Esc stopped the printout before the last task.
bool print_tasks(Printout& out, KeySource& keys, EditorState& e) {
  for (int position = 0; position < e.task_count && !out.aborted(); ++position) {
    if (esc_waiting(keys, e)) return true;
    print_task_line(out, e.task_at(position));
    if (position == FIRST_PAGE_TASKS - 1) out.text(FORM_FEED);
  }
  return false;
}

void print_report(Popup& p) {
  Printout out(p.printer_channel());
  print_header(out, p.v, heading_sets[heading_set_for(p.v.settings.default_list_file.data())]);
  bool stopped = !out.aborted() && print_tasks(out, p.keys, p.v.editor);
  if (stopped)
    out.text(CR_LF).text(TERMINATED).text(CR_LF);
  else
    print_summary(out, p.v);
  printer_end_printout(p.printer_channel());
}

}  // namespace

HeadingSet heading_set_for(const char* list_file) {
  int stop = str_index(list_file, '.');
  if (stop == 0) return TODO_HEADINGS;
  const char* extension = list_file + stop;
  for (char letter : {'D', 'U', 'N'}) {
    if ((*extension & ~0x20) != letter) return TODO_HEADINGS;
    ++extension;
  }
  return DONE_HEADINGS;
}

void print_command(Popup& p) {
  EditorState& e = p.v.editor;
  if (e.editor_mode != EDITING) {
    refuse_key(p);
    return;
  }
  e.redraw_flags |= redraw_status;
  show_message(p, "Printer ready? [Y/N]");
  if (ask_yes_no(p.screen, p.keys) == 1) {
    show_message(p, "Press <ESC> to cancel...");
    print_report(p);
  }
}

}  // namespace velmo
