// The status text of the message line: list name, task count, help hint or total time.
#pragma once

#include <cstdint>

#include "editor/settings.h"
#include "editor/task_table.h"

namespace velmo {

// Longest status text and its terminator: a 15-character name, 100 tasks and a
// five-digit total of hours with two-digit minutes.
inline constexpr int STATUS_TEXT_SIZE = 56;

struct TotalTime {
  std::uint16_t hours = 0;
  std::uint16_t minutes = 0;  // 0-59: excess minutes are carried into hours
};

// The estimated times of the visible tasks summed in 16-bit words, each time's
// characters taken as digits as they stand.
TotalTime total_estimated_time(const EditorState& e);
// Builds the status text into buffer (STATUS_TEXT_SIZE bytes); returns its length.
int build_status_text(const Settings& settings, const EditorState& e, char* buffer);

}  // namespace velmo
