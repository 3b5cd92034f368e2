// Room for the few tables a command would otherwise build on the stack, which
// on a resident host is the pop-up's own small one. One command uses it at a
// time and none keeps anything in it from one use to the next: each takes the
// member it needs afresh.
#pragma once

#include <array>
#include <memory>
#include <type_traits>

#include "console/resident_memory.h"
#include "editor/task_table.h"

namespace velmo {

// A sort column's text, cut at the column's end and terminated.
using SortKeyText = std::array<char, DESCRIPTION_LENGTH + 1>;
// Every task's key for one sort, by table row.
using SortKeyTexts = std::array<SortKeyText, TABLE_ROWS>;

union TableScratch {
  std::array<TaskRecord, TABLE_ROWS> loaded_table{};  // GET: the records read, until they replace the list
  SortKeyTexts sort_keys;                             // SORT
};

// A small resident has no room for a second table: GET reads the file twice
// and SORT cuts each key as it compares.
struct NoScratch {};
using CommandScratch = std::conditional_t<small_resident, NoScratch, TableScratch>;

// The loaded table, starting as a copy of the table the list is in.
inline std::array<TaskRecord, TABLE_ROWS>& take_loaded_table(TableScratch& s,
                                                             const std::array<TaskRecord, TABLE_ROWS>& from) {
  return *std::construct_at(&s.loaded_table, from);
}

inline SortKeyTexts& take_sort_keys(TableScratch& s) { return *std::construct_at(&s.sort_keys); }

}  // namespace velmo
