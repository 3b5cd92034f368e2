// What the soak expects the list to hold: the tasks it typed, in display
// order, and the bytes a list file of them must hold, built here from the
// file's layout rather than from velmo's own record code.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velmo::bench {

inline constexpr int DESCRIPTION_WIDTH = 48;

struct SoakTask {
  std::string entered;      // MM/DD
  std::string priority;     // 3 characters
  std::string description;  // 48 characters, blank padded
  std::string time;         // HH:MM
  std::string due;          // MM/DD
};

// A fresh list: the default task entered and due on `today`.
std::vector<SoakTask> default_list(const std::string& today);

// The tasks as SAVE writes them: a CR LF, then the five fields, each
// zero-terminated, 73 bytes a task.
std::string list_file_bytes(const std::vector<SoakTask>& tasks);

// The first record where two list files part, for a failure message.
std::string describe_file_difference(const std::string& expected, const std::string& actual);

// The description field as the keys typed into it leave it, with the cursor
// index inside it (0-47). Insert mode shifts the rest right and loses the
// 48th character; overwrite replaces. The soak keeps the cursor inside the
// field, so that no key carries it to a neighbouring field.
class DescriptionEdit {
 public:
  DescriptionEdit() : text_(DESCRIPTION_WIDTH, ' ') {}
  void type(char c);
  void left() { --index_; }
  void backspace() { --index_, del(); }
  void del();
  void toggle_insert() { insert_ = !insert_; }
  const std::string& text() const { return text_; }
  int index() const { return index_; }

 private:
  std::string text_;
  int index_ = 0;
  bool insert_ = true;
};

}  // namespace velmo::bench
