// Lists of recognisable tasks for drawing tests.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/task_table.h"

namespace velmo::testing {

// A description padded with blanks as the list stores it.
inline std::string padded_text(std::string text) {
  text.resize(DESCRIPTION_LENGTH, ' ');
  return text;
}

// The description that fill_tasks gives the task at a display position.
inline std::string task_description(int position) {
  return padded_text("Task number " + std::to_string(position));
}

// count tasks at positions 0 to count - 1, each marked with its position.
inline void fill_tasks(EditorState& e, int count) {
  for (int position = 0; position < count; ++position) {
    TaskRecord& record = e.task_at(position);
    record.bytes.fill('\0');
    std::snprintf(record.text(ENTERED_DATE_OFFSET), 6, "01/%02d", position % 100);
    std::memcpy(record.text(PRIORITY_OFFSET), "B2 ", 3);
    const std::string description = task_description(position);
    std::memcpy(record.text(DESCRIPTION_OFFSET), description.data(),
                std::min<std::size_t>(description.size(), DESCRIPTION_LENGTH));
    std::snprintf(record.text(TIME_OFFSET), 6, "00:%02d", position % 60);
    std::snprintf(record.text(DUE_DATE_OFFSET), 6, "12/%02d", position % 100);
  }
  e.task_count = count;
}

}  // namespace velmo::testing
