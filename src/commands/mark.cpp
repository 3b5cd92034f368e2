#include <array>
#include <cstring>

#include "commands/commands.h"
#include "commands/get_save.h"
#include "commands/prompt.h"
#include "console/drawing.h"
#include "editor/date_format.h"
#include "editor/field_editing.h"
#include "editor/list_screen.h"
#include "editor/popup.h"
#include "io/dos_path.h"
#include "io/file_store.h"
#include "io/find_file.h"
#include "io/list_file.h"
#include "io/list_record.h"

namespace velmo {

namespace {

constexpr std::uint8_t KEY_F5 = 0x3F;
constexpr char MARKING_MESSAGE[] = "MARK TASK:  [C]=cancel  [D]=done  <ESC>=Quit";
constexpr int MARK_ENTRY_COLUMN = 8;
constexpr char DONE_EXTENSION[] = ".DUN";

// The done file used before, else the list file's name up to its first full
// stop with ".DUN".
void build_done_default(VelmoState& v) {
  const Settings& s = v.settings;
  char* path = v.text_buffer;
  if (v.done_file_path[0] != '\0') {
    copy_within(path, sizeof v.text_buffer, v.done_file_path.data());
    return;
  }
  path[0] = '\0';
  if (s.list_directory[0] != '\0' && s.default_list_file[0] == '\0')
    copy_within(path, sizeof v.text_buffer, s.list_directory.data());
  // Both texts hold at most 40 characters, so the name and ".DUN" always fit.
  const char* name = s.default_list_file.data();
  const std::size_t used = std::strlen(path);
  const std::size_t length = std::strcspn(name, ".");
  std::memcpy(path + used, name, length);
  path[used + length] = '\0';
  if (name[0] != '\0') append_within(path, sizeof v.text_buffer, DONE_EXTENSION);
}

// Opens the done file named in text_buffer at its end, or creates it. The
// search takes names beginning with '.' too: on this host they are hidden,
// and a done file missed by the search would be emptied by the create. So
// would one behind a search that failed, so only a search that found nothing
// leads to the create.
bool open_done_file(Popup& p) {
  char* path = p.v.text_buffer;
  if (!add_default_extension(p, DONE_EXTENSION)) return false;
  if (!copy_within(p.v.done_file_path.data(), FILE_NAME_BUFFER, path)) return false;
  FindRecord& found = p.v.find_record;
  const int search =
      find_file(p.files, p.error_prompt, 0, path, found, SearchScope::WithHidden);
  // Each record goes to the end the opened file has when it is written,
  // whatever another process appended meanwhile.
  if (search == 0) return file_open(p.file_channel(), path) == 0;
  return search == FIND_NO_MORE_FILES && file_create_for_append(p.file_channel(), path) == 0;
}

void enter_marking(Popup& p) {
  EditorState& e = p.v.editor;
  e.editor_mode = MARKING;
  e.marked_screen_row = e.cursor_row;
  e.marked_task = e.current_task;
  e.cursor_column = 0;
  show_message(p, MARKING_MESSAGE);
  e.redraw_flags = 0;  // the marking message stays while marking
}

// The task as the done file keeps it: its status for the priority, the time
// of marking (or its estimate while the total time is shown) and the date of
// marking for the due date.
TaskRecord done_record(const VelmoState& v, Clock& clock_source, const char* status) {
  const EditorState& e = v.editor;
  TaskRecord done = e.task_at(e.current_task);
  std::memcpy(done.text(PRIORITY_OFFSET), status, 3);
  if (v.settings.total_time_mode == 0) {
    char clock[8];
    format_clock_time(clock_source, clock);
    if (clock[0] == ' ') clock[0] = '0';
    std::memcpy(done.text(TIME_OFFSET), clock, 5);
  }
  char date[16];
  format_date(DATE_MONTH_DAY, date, e.current_year, e.current_month, e.current_day);
  std::memcpy(done.text(DUE_DATE_OFFSET), date, 5);
  return done;
}

// A record that could not be appended leaves marking mode with the done file
// closed, as Esc would, and the task on the list. Esc then returns to the
// list; any other key offers MARK's prompt with the done file again, so that
// marking can go on into this file or another one.
void marking_failed(Popup& p) {
  EditorState& e = p.v.editor;
  unmark_description(p.screen, p.v);
  e.editor_mode = EDITING;
  e.current_field = DESCRIPTION_FIELD;
  e.cursor_column = field_first_column[DESCRIPTION_FIELD];
  file_close(p.file_channel());
  e.redraw_flags |= redraw_status;
  if (failure_ends_command(p, CANT_WRITE_MESSAGE)) return;
  e.last_key = KEY_F5;
  mark_command(p);
}

}  // namespace

void mark_command(Popup& p) {
  EditorState& e = p.v.editor;
  e.redraw_flags |= redraw_status;
  build_done_default(p.v);
  for (;;) {
    if (e.last_key == KEY_F5 &&
        read_prompt_entry(p, "MARK TO>", p.v.text_buffer, MARK_ENTRY_COLUMN) == ESC_CODE)
      return;
    if (open_done_file(p)) {
      enter_marking(p);
      return;
    }
    if (failure_ends_command(p, CANT_OPEN_MESSAGE)) return;
    e.last_key = KEY_F5;
  }
}

void marking_key(Popup& p) {
  const std::uint8_t key = p.v.editor.last_key;
  const char* status = (key == 'C' || key == 'c') ? "CAN" : (key == 'D' || key == 'd') ? "DUN" : nullptr;
  if (status == nullptr) {
    beep(p.screen);
    return;
  }
  std::array<char, LIST_RECORD_SIZE> record;
  record_from_task(done_record(p.v, p.clock, status), record);
  if (file_append(p.file_channel(), record.data(), LIST_RECORD_SIZE) != 0) {
    marking_failed(p);
    return;
  }
  delete_current_task(p);
}

void end_marking(Popup& p) { file_close(p.file_channel()); }

}  // namespace velmo
