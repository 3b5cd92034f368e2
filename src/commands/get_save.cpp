#include "commands/get_save.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "commands/commands.h"
#include "commands/prompt.h"
#include "console/drawing.h"
#include "console/keyboard.h"
#include "editor/list_bytes.h"
#include "editor/list_screen.h"
#include "editor/popup.h"
#include "io/dos_path.h"
#include "io/dos_pattern.h"
#include "io/list_file.h"
#include "io/list_record.h"

namespace velmo {

namespace {

constexpr char LIST_EXTENSION[] = ".2DO";
constexpr char GET_HINT[] = "<ENTER> to get";
constexpr char SAVE_HINT[] = "<ENTER> to save";
constexpr int GET_HINT_GAP = 34, SAVE_HINT_GAP = 32;
constexpr int GET_ENTRY_COLUMN = 4, SAVE_ENTRY_COLUMN = 5;
constexpr char SAVING_TO[] = "Saving to ";
constexpr char ELLIPSIS[] = "...";

enum class LoadResult { Loaded, CantOpen, ReadError };
enum class SaveResult { Saved, Failed, Declined };

// The base name of the file goes in front of each question.
constexpr char NOT_READ_QUESTION[] = " exists: replace it? [Y/N]";
constexpr char CHANGED_QUESTION[] = " changed on disk: replace it? [Y/N]";
constexpr char PARTLY_READ_QUESTION[] = " has over 100 tasks: replace it? [Y/N]";
constexpr char FIRST_100_LOADED[] = "Only the first 100 tasks were loaded";

char* text_buffer(Popup& p) { return p.v.text_buffer; }

// The path becomes the list file's name, which the status text and the next
// defaults show; a path longer than the name's buffer cannot.
bool fits_list_file_name(const char* path) {
  return std::strlen(path) < static_cast<std::size_t>(FILE_NAME_BUFFER);
}

void take_list_file_name(Settings& s, const char* path) {
  copy_within(s.default_list_file.data(), FILE_NAME_BUFFER, path);
  s.base_name_offset = base_name_offset(s.default_list_file.data());
}

// D= enters only when F= gave an empty name: the user then types the name
// behind the directory.
void build_default_path(VelmoState& v) {
  const Settings& s = v.settings;
  char* path = v.text_buffer;
  path[0] = '\0';
  if (s.list_directory[0] != '\0' && s.default_list_file[0] == '\0')
    copy_within(path, sizeof v.text_buffer, s.list_directory.data());
  append_within(path, sizeof v.text_buffer, s.default_list_file.data());
}

// The prompt word and, when there is a default to accept, the hint to its right.
void build_prompt(VelmoState& v, const char* word, int gap, const char* hint) {
  char* line = v.line_buffer;
  copy_within(line, sizeof v.line_buffer, word);
  if (v.text_buffer[0] == '\0') return;
  const std::size_t length = std::strlen(line);
  std::memset(line + length, ' ', gap);
  line[length + gap] = '\0';
  append_within(line, sizeof v.line_buffer, hint);
}

// "Saving to PATH...", the path shortened only in the message when it is too
// long for the line.
void show_saving_message(Popup& p) {
  char* line = p.v.line_buffer;
  const std::size_t room = sizeof p.v.line_buffer - sizeof SAVING_TO - sizeof ELLIPSIS + 1;
  const std::size_t shown = std::min(std::strlen(text_buffer(p)), room);
  copy_within(line, sizeof p.v.line_buffer, SAVING_TO);
  std::memcpy(line + sizeof SAVING_TO - 1, text_buffer(p), shown);
  line[sizeof SAVING_TO - 1 + shown] = '\0';
  append_within(line, sizeof p.v.line_buffer, ELLIPSIS);
  show_message(p, line);
  p.v.editor.redraw_flags |= redraw_status;
}

// The records go to a scratch table first, so that a read error leaves the
// list, the cursor, the held tasks and the list file's name as they were.
// Records that do not fit in rows all go to its last row.
LoadResult read_list_file(const FileChannel& file, std::span<TaskRecord> rows, int& count, bool& more) {
  count = 0;
  more = false;
  std::array<char, LIST_RECORD_SIZE> record;
  for (; count < TABLE_ROWS; ++count) {
    const int got = file_read(file, record.data(), LIST_RECORD_SIZE);
    if (got < 0) {
      file_close(file);
      return LoadResult::ReadError;
    }
    TaskRecord& row = rows[std::min<std::size_t>(static_cast<std::size_t>(count), rows.size() - 1)];
    if (!task_from_record(std::span<const char>(record.data(), got), row)) break;
  }
  // Two bytes more would be one more task: the list cannot hold it.
  if (count == TABLE_ROWS)
    more = file_read(file, record.data(), SEPARATOR_SIZE) == SEPARATOR_SIZE;
  file_close(file);
  return LoadResult::Loaded;
}

// What the file at path is now; unknown where the host cannot tell or there
// is no such file.
FileIdentity identify_path(FileStore* files, const char* path) {
  FileIdentity identity;
  if constexpr (small_resident) return identity;  // DOS cannot tell
  if (files == nullptr || !files->identify(path, identity).ok()) identity = FileIdentity{};
  return identity;
}

// A file without a single task (empty, or one byte) loads as a fresh list of
// the default task: the editor always needs one.
void take_loaded_list(VelmoState& v, const std::array<TaskRecord, TABLE_ROWS>& records, int count) {
  EditorState& e = v.editor;
  take_list_file_name(v.settings, v.text_buffer);
  e.table_size = TABLE_ROWS;
  e.held_start = TABLE_ROWS;
  if (&records != &e.task_table) e.task_table = records;
  for (int position = 0; position < TABLE_ROWS; ++position)
    e.task_order[position] = static_cast<std::int16_t>(position);
  e.task_count = count;
  if (count == 0) reset_list(e);
  e.cursor_row = LIST_TOP_ROW;
  e.current_task = 0;
  e.current_field = DESCRIPTION_FIELD;
  e.cursor_column = field_first_column[DESCRIPTION_FIELD];
  e.redraw_flags |= redraw_list | redraw_status;
  e.list_file_state = LIST_LOADED;
  list_file_bytes(e, v.list_on_file);
}

bool open_path(Popup& p) {
  return fits_list_file_name(text_buffer(p)) && file_open(p.file_channel(), text_buffer(p)) == 0;
}

template <class Scratch>
LoadResult load_records(Popup& p, Scratch& scratch, bool& more) {
  std::array<TaskRecord, TABLE_ROWS>& records = take_loaded_table(scratch, p.v.editor.task_table);
  int count = 0;
  const LoadResult result = read_list_file(p.file_channel(), records, count, more);
  if (result == LoadResult::Loaded) take_loaded_list(p.v, records, count);
  return result;
}

// Without a second table the file is read once to learn that all of it can
// be, then again into the table. Only a failure between the two reads costs
// the list, which GET has saved or been told to give up by then; the records
// read before it stay as a list of their own.
[[maybe_unused]] LoadResult load_records(Popup& p, NoScratch&, bool& more) {
  TaskRecord ignored{};
  int count = 0;
  LoadResult result = read_list_file(p.file_channel(), std::span<TaskRecord>(&ignored, 1), count, more);
  if (result != LoadResult::Loaded) return result;
  if (!open_path(p)) return LoadResult::CantOpen;
  EditorState& e = p.v.editor;
  result = read_list_file(p.file_channel(), e.task_table, count, more);
  take_loaded_list(p.v, e.task_table, count);
  if (result != LoadResult::Loaded) e.list_file_state = LIST_NOT_FILED;
  return result;
}

// The file's identity is taken before it is read: should it change in
// between, the next SAVE finds it changed and asks, which is the safe way.
LoadResult load_path(Popup& p) {
  const FileIdentity identity = identify_path(p.files, text_buffer(p));
  if (!open_path(p)) return LoadResult::CantOpen;
  bool more = false;
  const LoadResult result = load_records(p, p.v.scratch, more);
  if (result != LoadResult::Loaded) return result;
  p.v.list_file_seen = identity;
  p.v.list_file_partly_read = more;
  if (more) {
    // Until the next rebuild of the status text.
    show_message(p, FIRST_100_LOADED);
    p.v.editor.redraw_flags &= static_cast<std::uint8_t>(~redraw_status);
  }
  return result;
}

// GET from its prompt on, with the path in text_buffer; a path that cannot be
// used at all starts at the failure message.
void get_from_path(Popup& p, bool refused) {
  EditorState& e = p.v.editor;
  for (;;) {
    LoadResult result = LoadResult::CantOpen;
    if (!refused) {
      build_prompt(p.v, "GET>", GET_HINT_GAP, GET_HINT);
      for (;;) {
        if (e.last_key == KEY_F9 &&
            (read_prompt_entry(p, p.v.line_buffer, text_buffer(p), GET_ENTRY_COLUMN) == ESC_CODE ||
             text_buffer(p)[0] == '\0'))
          return;
        result = load_path(p);
        if (result == LoadResult::Loaded) return;
        if (result != LoadResult::CantOpen || !lacks_full_stop(text_buffer(p)) ||
            !add_default_extension(p, LIST_EXTENSION))
          break;
      }
    }
    refused = false;
    e.list_file_state = LIST_NOT_FILED;
    if (failure_ends_command(p, result == LoadResult::ReadError ? READ_ERROR_MESSAGE : CANT_OPEN_MESSAGE))
      return;
    e.last_key = KEY_F9;
  }
}

static_assert(small_resident || FILE_BUFFER_SIZE >= LIST_BYTES_MAX);

// The base name of the path in text_buffer, then the question's own text.
void build_replace_question(Popup& p, const char* question) {
  char* line = p.v.line_buffer;
  const char* path = text_buffer(p);
  const char* name = path;
  for (const char* c = path; *c != '\0'; ++c)
    if (*c == '\\' || *c == '/' || *c == ':') name = c + 1;
  copy_within(line, sizeof p.v.line_buffer, name);
  // A name too long for the line leaves the question alone.
  if (!append_within(line, sizeof p.v.line_buffer, question))
    copy_within(line, sizeof p.v.line_buffer, question + 1);
}

// A file that exists and is not the one the list last read or wrote, as it
// was then, holds tasks this list never showed: SAVE asks before it replaces
// them. True to go on.
bool replace_wanted(Popup& p) {
  if constexpr (small_resident) return true;
  const FileIdentity now = identify_path(p.files, text_buffer(p));
  if (!now.known) return true;  // a new file, or a host that cannot tell
  const FileIdentity& seen = p.v.list_file_seen;
  // Another SAVE replaces a file by a new one, so the list's own file can
  // come back under its name as another file.
  const bool same_inode = seen.device == now.device && seen.inode == now.inode;
  const bool same_file =
      seen.known && (same_inode || same_name_ignoring_case(text_buffer(p), p.v.settings.default_list_file.data()));
  const char* question = nullptr;
  if (!same_file)
    question = NOT_READ_QUESTION;
  else if (!(seen == now))
    question = CHANGED_QUESTION;
  else if (p.v.list_file_partly_read)
    question = PARTLY_READ_QUESTION;
  if (question == nullptr) return true;
  build_replace_question(p, question);
  show_message(p, p.v.line_buffer);
  p.v.editor.redraw_flags |= redraw_status;
  return ask_yes_no(p.screen, p.keys) == 1;
}

// The records are gathered in the file's buffer, which holds a whole list, so
// the list still goes to the host at the close, in one piece (a small
// resident's replacement is a file of its own, written in pieces).
SaveResult write_list_file(Popup& p) {
  const char* path = text_buffer(p);
  if (!add_default_extension(p, LIST_EXTENSION) || !fits_list_file_name(path)) return SaveResult::Failed;
  if (!replace_wanted(p)) return SaveResult::Declined;
  if (file_replace(p.file_channel(), path) != 0) return SaveResult::Failed;
  bool written = true;
  for_each_list_record(p.v.editor, [&](const ListRecordBytes& record) {
    written = written && file_write(p.file_channel(), record.data(), LIST_RECORD_SIZE) == 0;
  });
  if (!written) {
    file_discard(p.file_channel());
    return SaveResult::Failed;
  }
  if (file_close(p.file_channel()) != 0) return SaveResult::Failed;
  list_file_bytes(p.v.editor, p.v.list_on_file);
  p.v.list_file_seen = identify_path(p.files, text_buffer(p));
  p.v.list_file_partly_read = false;
  return SaveResult::Saved;
}

bool from_leaving(const VelmoState& v) {
  const std::uint8_t key = v.editor.last_key;
  return key == KEY_ESC || key == v.settings.hotkey_scan_code;
}

}  // namespace

bool failure_ends_command(Popup& p, const char* message) {
  show_message(p, message);
  hide_cursor(p.screen);
  std::uint8_t code = 0;
  const bool has_ascii = read_key(p.keys, code) != 0;
  return has_ascii && code == KEY_ESC;
}

bool add_default_extension(Popup& p, const char* extension) {
  if (!lacks_full_stop(text_buffer(p))) return true;
  return append_within(text_buffer(p), sizeof p.v.text_buffer, extension);
}

bool save_list(Popup& p) {
  EditorState& e = p.v.editor;
  build_default_path(p.v);
  // After a failure the path that failed is offered for correction, also
  // after Shift-F10: trying it again unasked would only fail again.
  for (bool failed = false;; failed = true) {
    build_prompt(p.v, "SAVE>", SAVE_HINT_GAP, SAVE_HINT);
    const bool prompting = failed || e.last_key == KEY_F10 ||
                           (e.last_key != KEY_SHIFT_F10 && e.list_file_state == LIST_NOT_FILED);
    if (prompting) {
      if (read_prompt_entry(p, p.v.line_buffer, text_buffer(p), SAVE_ENTRY_COLUMN) == ESC_CODE ||
          text_buffer(p)[0] == '\0')
        return false;
    } else {
      show_saving_message(p);
    }
    const SaveResult result = write_list_file(p);
    if (result == SaveResult::Declined) return false;  // the file as it was, the list unsaved
    if (result == SaveResult::Saved) {
      e.list_modified = 0;
      take_list_file_name(p.v.settings, text_buffer(p));
      e.list_file_state = LIST_LOADED;
      return true;
    }
    e.list_file_state = LIST_NOT_FILED;
    if (failure_ends_command(p, CANT_WRITE_MESSAGE)) return false;
  }
}

void save_command(Popup& p) {
  if (save_list(p) && from_leaving(p.v)) leave_popup(p);
}

void get_command(Popup& p) {
  EditorState& e = p.v.editor;
  if (e.list_modified != 0) {
    show_message(p, "Save changes? [Y/N]");
    if (ask_yes_no(p.screen, p.keys) == 1) {
      if (!save_list(p)) return;
    } else {
      e.redraw_flags |= redraw_status;
    }
  }
  build_default_path(p.v);
  get_from_path(p, false);
}

// The F= file behind the D= directory, without a prompt. A path too long for
// the buffer is not cut into another name: the failure is shown at once and
// the prompt then offers the list file's name alone.
void load_list_file(Popup& p) {
  const Settings& s = p.v.settings;
  char* path = text_buffer(p);
  p.v.editor.last_key = KEY_SHIFT_F9;
  const bool fits = copy_within(path, sizeof p.v.text_buffer, s.list_directory.data()) &&
                    append_within(path, sizeof p.v.text_buffer, s.default_list_file.data());
  if (!fits) copy_within(path, sizeof p.v.text_buffer, s.default_list_file.data());
  get_from_path(p, !fits);
  refresh_step(p);
}

}  // namespace velmo
