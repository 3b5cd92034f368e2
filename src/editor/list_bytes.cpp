#include "editor/list_bytes.h"

#include <algorithm>
#include <cstring>

namespace velmo {

void list_file_bytes(const EditorState& e, ListBytes& out) {
  out.size = 0;
  for_each_list_record(e, [&](const ListRecordBytes& record) {
    if (out.size + LIST_RECORD_SIZE > LIST_BYTES_MAX) return;  // never more than the table holds
    std::copy(record.begin(), record.end(), out.bytes.begin() + out.size);
    out.size += LIST_RECORD_SIZE;
  });
}

// Record by record against the bytes on file, so that no second list is built.
bool list_unsaved(const EditorState& e, const ListBytes& on_file) {
  if (e.table_size == 0) return false;
  int size = 0;
  bool differs = false;
  for_each_list_record(e, [&](const ListRecordBytes& record) {
    if (differs || size + LIST_RECORD_SIZE > LIST_BYTES_MAX) return;
    differs = size + LIST_RECORD_SIZE > on_file.size ||
              std::memcmp(record.data(), on_file.bytes.data() + size, LIST_RECORD_SIZE) != 0;
    size += LIST_RECORD_SIZE;
  });
  return differs || size != on_file.size;
}

}  // namespace velmo
