// The kept state's format: what goes in comes back member for member, and a
// file that is not whole, of another version or out of range is refused whole.
#include "host/unix/kept/kept_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace velmo {
namespace {

// A state with something in every kept member that differs from a fresh one.
std::unique_ptr<VelmoState> busy_state() {
  auto v = std::make_unique<VelmoState>();
  set_up_first_use(v->editor);
  // The list on file is taken before the new task goes in, so the editor is one task ahead of its
  // file; list_unsaved at the end of the round trip needs that difference.
  list_file_bytes(v->editor, v->list_on_file);
  EditorState& e = v->editor;
  insert_new_task(e, 0);
  std::memcpy(e.task_at(0).text(DESCRIPTION_OFFSET), "Call the bank", 13);
  // A swap changes the order and still leaves each task in it once; copying one entry over another
  // would make the decoder refuse the state.
  std::swap(e.task_order[98], e.task_order[99]);
  e.held_start = 99;
  e.current_task = 1;
  // Row and task have to agree: task 1 one row below the top puts task 0 on the top row. Five rows
  // below would put task -4 there, which is refused.
  e.cursor_row = LIST_TOP_ROW + 1;
  e.current_field = 5;
  e.cursor_column = 68;
  e.editor_mode = PRIORITIZING;
  e.insert_mode = OVERWRITING;
  e.list_file_state = LIST_LOADED;
  e.cursor_direction = MOVED_LEFT;
  e.last_key = 0x3C;
  v->settings.normal_attribute = 0x17;
  v->settings.total_time_mode = 1;
  std::strcpy(v->settings.default_list_file.data(), "C:\\WORK.2DO");
  // The offset 3 skips C, the colon and the backslash, so base_name() starts at WORK.2DO.
  v->settings.base_name_offset = 3;
  v->screen_form.character(3, 7) = 'Q';
  v->help_image.attribute(2, 2) = 0x4E;
  std::strcpy(v->done_file_path.data(), "OLD.DUN");
  std::strcpy(v->dir_pattern.data(), "*.TXT");
  // Three of these numbers do not fit in 32 bits, one of them is negative and another has its top
  // bit set, so a member encoded too narrow or without its sign comes back different.
  v->list_file_seen = {true, 0x801, 0x1234567890ULL, 146, -5'000'000'000'000LL, 0xFEDCBA9876543210ULL};
  v->list_file_partly_read = true;
  return v;
}

struct Encoded {
  std::unique_ptr<KeptState> kept = std::make_unique<KeptState>();
  std::vector<char> file;
};

// The time goes into the file too, so it is fixed by default: two encodings of one state are equal
// only when their times are.
Encoded encoded(const VelmoState& v, std::time_t at = 1798884000) {
  Encoded out;
  kept_from_state(v, *out.kept);
  encode_kept_state(*out.kept, at, out.file);
  return out;
}

KeptDecoding decode(const std::vector<char>& file) {
  auto kept = std::make_unique<KeptState>();
  std::time_t at = 0;
  return decode_kept_state(file, *kept, at);
}

TEST(KeptFormat, EveryKeptMemberComesBack) {
  auto before = busy_state();
  Encoded file = encoded(*before, 1798884000);
  auto kept = std::make_unique<KeptState>();
  std::time_t at = 0;
  ASSERT_EQ(decode_kept_state(file.file, *kept, at), KeptDecoding::DECODED);
  EXPECT_EQ(at, 1798884000);
  auto after = std::make_unique<VelmoState>();
  state_from_kept(*kept, *after);

  // Compared through a second encoding: equal files, equal kept members.
  EXPECT_EQ(encoded(*after, 1798884000).file, file.file);
  // Comparing files alone would pass a member that kept_from_state leaves out, since it would be
  // missing from both encodings. These checks look at the restored state itself.
  EXPECT_EQ(std::string(after->editor.task_at(0).text(DESCRIPTION_OFFSET), 13), "Call the bank");
  EXPECT_EQ(after->editor.task_order, before->editor.task_order);
  EXPECT_EQ(after->editor.editor_mode, PRIORITIZING);
  EXPECT_EQ(after->editor.last_key, 0x3C);
  EXPECT_STREQ(after->settings.base_name(), "WORK.2DO");
  EXPECT_EQ(after->screen_form.bytes, before->screen_form.bytes);
  EXPECT_EQ(after->help_image.bytes, before->help_image.bytes);
  EXPECT_EQ(after->list_on_file.view().size(), before->list_on_file.view().size());
  EXPECT_STREQ(after->dir_pattern.data(), "*.TXT");
  EXPECT_EQ(after->list_file_seen, before->list_file_seen);
  EXPECT_TRUE(after->list_file_partly_read);
  EXPECT_TRUE(list_unsaved(after->editor, after->list_on_file));
}

TEST(KeptFormat, AStateNeverPoppedUpKeepsItsEmptyTable) {
  auto fresh = std::make_unique<VelmoState>();
  // No table has been set up in this state, and the range checks still have to let its table size
  // of 0 through.
  fresh->editor.list_file_state = LOAD_AT_FIRST_POPUP;
  auto kept = std::make_unique<KeptState>();
  std::time_t at = 0;
  ASSERT_EQ(decode_kept_state(encoded(*fresh).file, *kept, at), KeptDecoding::DECODED);
  EXPECT_EQ(kept->editor.table_size, 0);
  EXPECT_EQ(kept->editor.list_file_state, LOAD_AT_FIRST_POPUP);
}

// Offsets from the end of the header: the payload's first member, the table, the order.
constexpr std::size_t HEADER = 24;

TEST(KeptFormat, RefusesWhatIsNotWholeOrNotItsOwn) {
  auto v = busy_state();
  const std::vector<char> good = encoded(*v).file;
  // The checks have an order. In the version case byte 8, just after the eight letters that open
  // the file, becomes 2 while the sum stays as it was, and the answer is still OTHER_VERSION, not
  // DAMAGED.
  struct Case {
    const char* what;
    void (*spoil)(std::vector<char>&);
    KeptDecoding expected;
  } cases[] = {
      {"empty", [](std::vector<char>& f) { f.clear(); }, KeptDecoding::NOT_KEPT_STATE},
      {"a list file", [](std::vector<char>& f) { f.assign(73, ' '); }, KeptDecoding::NOT_KEPT_STATE},
      {"cut short", [](std::vector<char>& f) { f.resize(f.size() - 100); }, KeptDecoding::DAMAGED},
      {"a byte more", [](std::vector<char>& f) { f.push_back(0); }, KeptDecoding::DAMAGED},
      {"header only", [](std::vector<char>& f) { f.resize(HEADER + 4); }, KeptDecoding::DAMAGED},
      {"a flipped bit", [](std::vector<char>& f) { f[HEADER + 500] ^= 0x10; }, KeptDecoding::DAMAGED},
      {"a flipped sum", [](std::vector<char>& f) { f.back() ^= 1; }, KeptDecoding::DAMAGED},
      {"version 2", [](std::vector<char>& f) { f[8] = 2; }, KeptDecoding::OTHER_VERSION},
  };
  for (const Case& c : cases) {
    std::vector<char> file = good;
    c.spoil(file);
    EXPECT_EQ(decode(file), c.expected) << c.what;
  }
}

// A whole file with the right sum, but a value the editor would index past
// its tables with: written by no velmo, refused all the same.
TEST(KeptFormat, RefusesValuesOutOfRangeEvenWithTheRightSum) {
  // Some limits come from busy_state: it sets held_start to 99, so a task_count of 100 reaches one
  // into the held tasks. Others come from sizes: 100 bytes on file are one record of 73 and 27
  // bytes of a second.
  struct Case {
    const char* what;
    // The state is spoiled before it is encoded, so the sum is reckoned over the bad value and
    // matches; only the range checks are left to refuse it.
    void (*spoil)(VelmoState&);
  } cases[] = {
      {"order not a permutation", [](VelmoState& v) { v.editor.task_order[3] = v.editor.task_order[4]; }},
      {"order past the table", [](VelmoState& v) { v.editor.task_order[0] = 100; }},
      {"no tasks", [](VelmoState& v) { v.editor.task_count = 0; }},
      {"tasks among the held", [](VelmoState& v) { v.editor.task_count = 100; }},
      {"cursor past the list", [](VelmoState& v) { v.editor.current_task = 5; }},
      {"cursor above the top", [](VelmoState& v) { v.editor.cursor_row = LIST_TOP_ROW + 5; }},
      {"field 8", [](VelmoState& v) { v.editor.current_field = 8; }},
      {"mode 2", [](VelmoState& v) { v.editor.editor_mode = static_cast<EditorMode>(2); }},
      {"a field without its end", [](VelmoState& v) { v.editor.task_table[7].bytes[58] = 'x'; }},
      {"half a record on file", [](VelmoState& v) { v.list_on_file.size = 100; }},
      {"a name without its end", [](VelmoState& v) { v.dir_pattern.fill('A'); }},
      {"base name past the buffer", [](VelmoState& v) { v.settings.base_name_offset = 41; }},
  };
  for (const Case& c : cases) {
    auto v = busy_state();
    c.spoil(*v);
    EXPECT_EQ(decode(encoded(*v).file), KeptDecoding::DAMAGED) << c.what;
  }
}

}  // namespace
}  // namespace velmo
