// The status text: name field, task count, and the 16-bit total of estimated times.
#include "editor/status_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/strings.h"

namespace velmo {
namespace {

void set_time(TaskRecord& record, const char* hh_mm) { str_copy(record.text(TIME_OFFSET), hh_mm); }

struct Case {
  const char* list_file;
  int base_name_offset;
  int total_time_mode;
  std::vector<const char*> times;  // one per visible task
  int repeat;                      // the times given this many times over
  const char* expected;
};

TEST(StatusText, NameCountAndHintOrTotal) {
  const Case cases[] = {
      {"THINGS.2DO", 0, 0, {"00:15"}, 1, "THINGS.2DO     1 Tasks      Press F1 for Help."},
      {"THINGS.2DO", 0, 1, {"00:45", "01:30"}, 1,
       "THINGS.2DO     2 Tasks:  2 hrs 15 mins total time"},
      {"THINGS.2DO", 0, 1, {"00:30", "00:45", "00:30"}, 1,
       "THINGS.2DO     3 Tasks:  1 hrs 45 mins total time"},
      // Excess minutes of one task are carried, not shown.
      {"THINGS.2DO", 0, 1, {"00:90"}, 1, "THINGS.2DO     1 Tasks:  1 hrs 30 mins total time"},
      {"THINGS.2DO", 0, 1, {"00:00"}, 1, "THINGS.2DO     1 Tasks:  0 hrs 0 mins total time"},
      {"THINGS.2DO", 0, 1, {"99:99"}, 100, "THINGS.2DO     100 Tasks:  10065 hrs 0 mins total time"},
      // The base name after the directory, cut to its field of 15.
      {"C:\\LISTS\\ABCDEFGHIJKLMNOPQ.2DO", 9, 0, {"00:15"}, 1,
       "ABCDEFGHIJKLMNO1 Tasks      Press F1 for Help."},
      {"ABCDEFGHIJKLMNO", 0, 0, {"00:15"}, 1, "ABCDEFGHIJKLMNO1 Tasks      Press F1 for Help."},
      {"A.2DO", 0, 0, {"00:15"}, 1, "A.2DO          1 Tasks      Press F1 for Help."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Settings settings;
    str_copy(settings.default_list_file.data(), c.list_file);
    settings.base_name_offset = c.base_name_offset;
    settings.total_time_mode = c.total_time_mode;
    EditorState e;
    set_up_first_use(e);
    int position = 0;
    for (int r = 0; r < c.repeat; ++r)
      for (const char* time : c.times) set_time(e.task_at(position++), time);
    e.task_count = position;

    char text[STATUS_TEXT_SIZE];
    const int length = build_status_text(settings, e, text);
    EXPECT_STREQ(text, c.expected);
    EXPECT_EQ(length, static_cast<int>(std::string(c.expected).size()));
  }
}

TEST(StatusText, TotalCountsOnlyTheVisibleTasksInDisplayOrder) {
  EditorState e;
  set_up_first_use(e);
  // Rows reached through a shuffled order; the free and held rows carry times too.
  e.task_order[0] = 7;
  e.task_order[7] = 0;
  set_time(e.task_table[7], "01:50");
  set_time(e.task_table[1], "00:20");
  set_time(e.task_table[0], "50:00");   // position 7: free
  set_time(e.task_table[99], "40:00");  // position 99: held
  e.task_count = 2;
  e.held_start = 99;
  const TotalTime total = total_estimated_time(e);
  EXPECT_EQ(total.hours, 2);
  EXPECT_EQ(total.minutes, 10);
}

}  // namespace
}  // namespace velmo
