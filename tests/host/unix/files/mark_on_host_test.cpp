// MARK over real files in a scratch directory: twin done files that differ
// only in letter case, and random keys while marking.
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "commands/commands.h"
#include "commands/file_command_rig.h"
#include "host/unix/files/host_file_store.h"
#include "support/generated_keys.h"
#include "support/temp_dir.h"

namespace velmo::testing {
namespace {

// Names that differ only in letter case are two files on this host: MARK
// appends after the end of the one it opened, whatever the search came to
// first, and a failed append leaves that one as it was.
TEST(MarkRecords, TwinDoneFilesEachKeepTheirOwnRecords) {
  const struct {
    const char* typed;
    const char* opened;
    const char* other;
    bool disk_full;
  } cases[] = {
      {"THINGS.DUN", "THINGS.DUN", "things.dun", false},
      {"things.dun", "things.dun", "THINGS.DUN", false},
      {"Things.Dun", "THINGS.DUN", "things.dun", false},  // neither exact: the first in byte order
      {"things.dun", "things.dun", "THINGS.DUN", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.disk_full ? ", disk full" : ""));
    TempDir scratch;
    const std::map<std::string, std::string> old = {{"THINGS.DUN", numbered_record(7)},
                                                    {"things.dun", records(3)}};
    for (const auto& [name, bytes] : old) scratch.write_file(name, bytes);
    HostFileStore host([&] { return scratch.path(); });
    FaultyFileStore faulty(host);
    FileCommandRig rig(2);
    rig.popup.files = &faulty;
    const TaskRecord marked = rig.editor().task_at(0);
    rig.run(F(5), entry(c.typed));
    ASSERT_EQ(rig.editor().editor_mode, MARKING);
    if (c.disk_full) faulty.add({StoreCall::Write, FileError::NoSpace, 0, 1, 30});
    if (c.disk_full) {
      rig.run(ascii_key('D'), {ESC_KEY});  // Esc answers the failure message
    } else {
      rig.run(ascii_key('D'));
      rig.run(ESC_KEY);
    }
    EXPECT_EQ(rig.keys.script.remaining(), 0u);
    EXPECT_EQ(rig.editor().editor_mode, EDITING);
    const std::string added = c.disk_full ? "" : done_of(marked, "DUN");
    EXPECT_EQ(read_file_bytes(scratch / c.opened), old.at(c.opened) + added);
    EXPECT_EQ(read_file_bytes(scratch / c.other), old.at(c.other));
  }
}

// The bytes of a file in a directory, found as the store finds it: by the
// exact name, else by one that differs only in letter case.
std::string bytes_found(const TempDir& dir, const std::string& name) {
  if (name.empty()) return "";
  if (path_exists(dir / name)) return read_file_bytes(dir / name);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string found = entry.path().filename().string();
    if (found.size() == name.size() &&
        std::equal(found.begin(), found.end(), name.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        }))
      return read_file_bytes(entry.path().string());
  }
  return "";
}

// Random keys while marking, with real files: the done file holds one whole
// record for every task marked, each one a done record, and it is open
// exactly while marking lasts.
class MarkingKeys final : public GeneratedKeys {
 public:
  using GeneratedKeys::GeneratedKeys;

 private:
  KeyStroke make_key() override {
    static const KeyStroke keys[] = {
        ascii_key('C'), ascii_key('c'), ascii_key('D'), ascii_key('d'), ascii_key('x'), ENTER_KEY,
        UP, DOWN, PGUP, PGDN, CTRL_PGUP, CTRL_PGDN, CTRL_HOME, CTRL_END, HOME, END, LEFT, RIGHT,
        F(5), SHIFT_F5, F(3), TAB, BKSP, CTRL_BKSP, ESC_KEY, ALT_T, SHIFT_F10, INS, DEL,
    };
    const int pick = random_between(0, 99);
    if (pick < 12) return CTRL_ENTER;  // new tasks to mark
    if (pick < 14) return ascii_key('y');
    return keys[random_between(0, static_cast<int>(std::size(keys)) - 1)];
  }
};

TEST(MarkingMode, RandomKeysWithRealFiles) {
  TempDir scratch;
  HostFileStore store([&] { return scratch.path(); });
  int marking_keys = 0, records_written = 0;
  for (unsigned seed : {11u, 12u, 13u}) {
    SCOPED_TRACE(seed);
    auto v = std::make_unique<VelmoState>();
    Screen screen;
    MarkingKeys keys(seed);
    FixedClock clock;
    FakeKernel kernel;
    Popup popup(*v, screen, keys, clock, kernel, editor_hooks());
    popup.files = &store;
    start_popup(popup);
    for (int k = 0; k < 3000; ++k) {
      const KeyStroke key = keys.peek_key();
      const bool was_marking = v->editor.editor_mode == MARKING;
      const int count_before = v->editor.task_count;
      // While marking, the done file is the one named last.
      const std::string done_name = v->done_file_path.data();
      const std::size_t done_before = bytes_found(scratch, done_name).size();
      handle_next_key(popup);
      if (popup.ended) start_popup(popup);
      const EditorState& e = v->editor;
      ASSERT_TRUE(order_is_permutation(e)) << k;
      ASSERT_EQ(v->file_access.open_file_count, e.editor_mode == MARKING ? 1 : 0) << "key " << k;
      const std::string done = bytes_found(scratch, done_name);
      ASSERT_EQ(done.size() % 73, 0u) << "key " << k;
      const bool marks = was_marking && std::strchr("CcDd", key.ascii) != nullptr && key.ascii != 0;
      if (was_marking) {
        ASSERT_EQ(done.size(), done_before + (marks ? 73u : 0u)) << "key " << k;
      }
      if (marks) {
        const std::string record = done.substr(done.size() - 73);
        ASSERT_TRUE(record.substr(8, 3) == "DUN" || record.substr(8, 3) == "CAN");
        ASSERT_EQ(record.substr(61, 5), "09:05");
        ASSERT_EQ(record.substr(67, 5), "12/21");
        ASSERT_TRUE(e.task_count == count_before - 1 || count_before == 1);
        ++records_written;
      }
      if (e.editor_mode == MARKING) ++marking_keys;
      ASSERT_EQ(window_difference(*v, screen), "") << "key " << k << "\n" << screen_picture(screen);
    }
  }
  EXPECT_GT(marking_keys, 1000);
  EXPECT_GT(records_written, 100);
}

}  // namespace
}  // namespace velmo::testing
