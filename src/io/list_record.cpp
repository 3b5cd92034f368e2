#include "io/list_record.h"

#include <algorithm>

namespace velmo {

void record_from_task(const TaskRecord& task, std::span<char, LIST_RECORD_SIZE> record) {
  std::copy(std::begin(record_separator), std::end(record_separator), record.begin());
  std::copy(task.bytes.begin(), task.bytes.end(), record.begin() + SEPARATOR_SIZE);
}

namespace {

// Each field blank, with its terminator: what an empty row of the list shows.
TaskRecord blank_task() {
  TaskRecord task;
  struct Field {
    int offset, length;
  };
  constexpr Field fields[] = {{ENTERED_DATE_OFFSET, 5}, {PRIORITY_OFFSET, 3},
                              {DESCRIPTION_OFFSET, DESCRIPTION_LENGTH}, {TIME_OFFSET, 5},
                              {DUE_DATE_OFFSET, 5}};
  for (const Field& f : fields) std::fill_n(task.text(f.offset), f.length, ' ');
  return task;
}

}  // namespace

bool task_from_record(std::span<const char> record, TaskRecord& task) {
  if (record.size() < static_cast<std::size_t>(SEPARATOR_SIZE)) return false;
  const std::span<const char> bytes =
      record.subspan(SEPARATOR_SIZE).first(std::min<std::size_t>(record.size() - SEPARATOR_SIZE, RECORD_SIZE));
  // A short last record must not show, nor save again, what the row held
  // before: bytes of another list.
  if (bytes.size() < static_cast<std::size_t>(RECORD_SIZE)) task = blank_task();
  std::copy(bytes.begin(), bytes.end(), task.bytes.begin());
  return true;
}

}  // namespace velmo
