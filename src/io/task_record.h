// One task as the list files and done files hold it, and where its texts sit.
#pragma once

#include <array>

namespace velmo {

inline constexpr int RECORD_SIZE = 71;

// Five zero-terminated fixed-length texts, byte for byte as in the list files.
struct TaskRecord {
  std::array<char, RECORD_SIZE> bytes{};
  char* text(int offset) { return bytes.data() + offset; }
  const char* text(int offset) const { return bytes.data() + offset; }
};

inline constexpr int ENTERED_DATE_OFFSET = 0;
inline constexpr int PRIORITY_OFFSET = 6;
inline constexpr int DESCRIPTION_OFFSET = 10;
inline constexpr int DESCRIPTION_LENGTH = 48;
inline constexpr int TIME_OFFSET = 59;
inline constexpr int DUE_DATE_OFFSET = 65;

// The eight fields the editor edits, in screen order. The state keeps the
// current one as its number (current_field); these name the numbers.
enum class TaskField : int {
  ENTERED_MONTH, ENTERED_DAY, PRIORITY, DESCRIPTION, HOURS, MINUTES, DUE_MONTH, DUE_DAY,
};
inline constexpr int TASK_FIELDS = 8;
constexpr int field_number(TaskField field) { return static_cast<int>(field); }
inline constexpr int FIRST_FIELD = field_number(TaskField::ENTERED_MONTH);
inline constexpr int DESCRIPTION_FIELD = field_number(TaskField::DESCRIPTION);
inline constexpr int LAST_FIELD = field_number(TaskField::DUE_DAY);

// Where each field's text starts in the record: the dates and the time are two
// texts of two digits each, month and day, hours and minutes.
inline constexpr std::array<int, TASK_FIELDS> field_offset{
    ENTERED_DATE_OFFSET, ENTERED_DATE_OFFSET + 3, PRIORITY_OFFSET, DESCRIPTION_OFFSET,
    TIME_OFFSET,         TIME_OFFSET + 3,         DUE_DATE_OFFSET, DUE_DATE_OFFSET + 3};

}  // namespace velmo
