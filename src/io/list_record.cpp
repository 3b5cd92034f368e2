/*
 * Converts between a task's bytes and the record in a list file, by plain copying behind the
 * separator.
 */
#include "io/list_record.h"

#include <algorithm>

namespace velmo {

void record_from_task(const TaskRecord& task, std::span<char, LIST_RECORD_SIZE> record) {
  std::copy(std::begin(record_separator), std::end(record_separator), record.begin());
  std::copy(task.bytes.begin(), task.bytes.end(), record.begin() + SEPARATOR_SIZE);
}

bool task_from_record(std::span<const char> record, TaskRecord& task) {
  if (record.size() < static_cast<std::size_t>(SEPARATOR_SIZE)) return false;
  const std::span<const char> bytes =
      record.subspan(SEPARATOR_SIZE).first(std::min<std::size_t>(record.size() - SEPARATOR_SIZE, RECORD_SIZE));
  std::copy(bytes.begin(), bytes.end(), task.bytes.begin());
  return true;
}

}  // namespace velmo
