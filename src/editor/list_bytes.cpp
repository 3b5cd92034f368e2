#include "editor/list_bytes.h"

#include <algorithm>

namespace velmo {

void list_file_bytes(const EditorState& e, ListBytes& out) {
  out.size = 0;
  auto append = [&](int position) {
    if (out.size + LIST_RECORD_SIZE > LIST_BYTES_MAX) return;  // never more than the table holds
    record_from_task(e.task_at(position),
                     std::span<char, LIST_RECORD_SIZE>(out.bytes.data() + out.size, LIST_RECORD_SIZE));
    out.size += LIST_RECORD_SIZE;
  };
  for (int position = e.held_start; position < TABLE_ROWS; ++position) append(position);
  for (int position = 0; position < e.task_count; ++position) append(position);
}

bool list_unsaved(const EditorState& e, const ListBytes& on_file) {
  if (e.table_size == 0) return false;
  ListBytes now;
  list_file_bytes(e, now);
  return !std::ranges::equal(now.view(), on_file.view());
}

}  // namespace velmo
