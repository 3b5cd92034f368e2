// The list as a list file holds it: what SAVE writes,
// and what tells whether the list in memory is still the one on file.
#pragma once

#include <array>
#include <span>
#include <type_traits>

#include "console/resident_memory.h"
#include "editor/task_table.h"
#include "io/list_record.h"

namespace velmo {

inline constexpr int LIST_BYTES_MAX = TABLE_ROWS * LIST_RECORD_SIZE;

struct ListBytes {
  std::array<char, LIST_BYTES_MAX> bytes{};
  int size = 0;
  std::span<const char> view() const { return {bytes.data(), static_cast<std::size_t>(size)}; }
};

using ListRecordBytes = std::array<char, LIST_RECORD_SIZE>;

// Each record of the list file in turn, in the file's order: held tasks
// first, then the list in display order, each behind its separator.
template <typename Visit>
void for_each_list_record(const EditorState& e, Visit&& visit) {
  ListRecordBytes record;
  auto one = [&](int position) {
    record_from_task(e.task_at(position), record);
    visit(static_cast<const ListRecordBytes&>(record));
  };
  for (int position = e.held_start; position < TABLE_ROWS; ++position) one(position);
  for (int position = 0; position < e.task_count; ++position) one(position);
}

// The whole list file's bytes.
void list_file_bytes(const EditorState& e, ListBytes& out);

// Where the list as last loaded, saved or set up is kept: only a host that
// keeps an unsaved list across its processes compares with it. A small resident keeps none, and
// the core's updates of it cost nothing there.
struct NoListBytes {};
inline void list_file_bytes(const EditorState&, NoListBytes&) {}
using LastSavedList = std::conditional_t<small_resident, NoListBytes, ListBytes>;

// The list differs from the one last loaded, saved or set up. Answering N to
// "Save changes?" lowers list_modified but keeps such a difference. A table
// never set up holds no list at all.
bool list_unsaved(const EditorState& e, const ListBytes& on_file);

}  // namespace velmo
