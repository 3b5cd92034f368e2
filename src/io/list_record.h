// The 73-byte record of list files and done files: the separator 0Dh 0Ah and
// the 71 bytes of a task, as they stand.
#pragma once

#include <span>

#include "io/task_record.h"

namespace velmo {

inline constexpr int LIST_RECORD_SIZE = 73;
inline constexpr int SEPARATOR_SIZE = 2;
inline constexpr char record_separator[SEPARATOR_SIZE] = {'\x0D', '\x0A'};
static_assert(LIST_RECORD_SIZE == SEPARATOR_SIZE + RECORD_SIZE);

void record_from_task(const TaskRecord& task, std::span<char, LIST_RECORD_SIZE> record);
// A record as read: a whole one, or the last piece of a file, whose missing
// bytes are those of an empty row (blank fields); the separator's two bytes
// are taken as read. False, and the task untouched, for
// a piece shorter than the separator: that is no task.
bool task_from_record(std::span<const char> record, TaskRecord& task);

}  // namespace velmo
