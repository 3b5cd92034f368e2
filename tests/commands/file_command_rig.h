// The editor with files: an in-memory store behind a fault injector, keys by
// name for the file commands, and list records built field by field.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "editor/editor_rig.h"
#include "io/list_record.h"
#include "support/faulty_file_store.h"
#include "support/memory_file_store.h"

namespace velmo::testing {

inline constexpr KeyStroke SHIFT_F3 = SHIFT_F(3), SHIFT_F5 = SHIFT_F(5), SHIFT_F9 = SHIFT_F(9),
                           SHIFT_F10 = SHIFT_F(10);

// One 73-byte record: the separator and the five zero-terminated fields.
inline std::string list_record(const std::string& entered, const std::string& priority,
                               const std::string& description, const std::string& time,
                               const std::string& due) {
  std::string record = "\r\n";
  for (const std::string* field : {&entered, &priority, &description, &time, &due}) {
    record += *field;
    record += '\0';
  }
  return record;
}

// A record whose description tells it apart.
inline std::string numbered_record(int n) {
  return list_record("01/02", "B2 ", padded_text("Filed task " + std::to_string(n)), "00:10", "03/04");
}

inline std::string records(int count) {
  std::string bytes;
  for (int n = 0; n < count; ++n) bytes += numbered_record(n);
  return bytes;
}

// The file record of a task as it stands in the table.
inline std::string record_of(const TaskRecord& task) {
  std::array<char, LIST_RECORD_SIZE> bytes;
  record_from_task(task, bytes);
  return std::string(bytes.data(), bytes.size());
}

// Keys that type a text.
// The done record of fill_tasks' task n as marked at 09:05 on 12/21.
inline std::string done_of(const TaskRecord& task, const char* status, const char* time = "09:05") {
  TaskRecord done = task;
  std::memcpy(done.text(PRIORITY_OFFSET), status, 3);
  if (time != nullptr) std::memcpy(done.text(TIME_OFFSET), time, 5);
  std::memcpy(done.text(DUE_DATE_OFFSET), "12/21", 5);
  return record_of(done);
}

inline std::vector<KeyStroke> typed(const char* text) {
  std::vector<KeyStroke> keys;
  for (; *text != '\0'; ++text) keys.push_back(ascii_key(*text));
  return keys;
}

inline std::vector<KeyStroke> operator+(std::vector<KeyStroke> a, const std::vector<KeyStroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The keys that replace a prompt's default with a text and accept it.
inline std::vector<KeyStroke> entry(const char* text) {
  return std::vector<KeyStroke>{CTRL_BKSP} + typed(text) + std::vector<KeyStroke>{ENTER_KEY};
}

struct FileCommandRig : EditorRig {
  MemoryFileStore store;
  FaultyFileStore faulty{store};

  explicit FileCommandRig(int tasks = 1) : EditorRig(tasks) { popup.files = &faulty; }

  std::string file(const std::string& name) { return store.files.count(name) ? store.files[name] : "<none>"; }
  // The message line as the user saw it when key k was read (-1: now).
  std::string message(int k = -1) const {
    const Screen& s = k < 0 ? screen : keys.seen.at(k);
    std::string text = row_text(s, MESSAGE_ROW, 14, 53);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // Every message line the user saw while waiting for a key, in order.
  std::vector<std::string> messages() const {
    std::vector<std::string> seen;
    for (std::size_t k = 0; k < keys.seen.size(); ++k) seen.push_back(message(static_cast<int>(k)));
    return seen;
  }
  std::string box_title(int k) const { return row_text(keys.seen.at(k), 9, 27, 16); }
  std::string box_message(int k) const { return row_text(keys.seen.at(k), 10, 28, 23); }
  // A command key and the keys that its prompts and questions read.
  void run(KeyStroke key, const std::vector<KeyStroke>& then = {}) {
    keys.script.push(key);
    for (KeyStroke k : then) keys.script.push(k);
    handle_next_key(popup);
  }
  std::string list_file() const { return v->settings.default_list_file.data(); }
  // The file as the list last read or wrote it, so that SAVE replaces it unasked.
  void seen_by_the_list(const char* name) {
    ASSERT_TRUE(store.identify(name, v->list_file_seen).ok());
    v->list_file_partly_read = false;
  }
};

}  // namespace velmo::testing
