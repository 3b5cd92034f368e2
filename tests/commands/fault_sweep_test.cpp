// Every host call of a SAVE and of a MARK failed in turn, one per run: the
// old list file stays byte for byte unless the new one stands whole in its
// place, nothing else is left in the store, and no done record is lost, cut,
// doubled or taken from another process, nor any task lost from the list.
#include <gtest/gtest.h>

#include "file_command_rig.h"

namespace velmo::testing {
namespace {

// After a failure: Abort at the error box where one shows, then Esc at the
// message or at the prompt it leads to.
const std::vector<KeyStroke> THEN_GIVE_UP{ascii_key('a'), ESC_KEY, ESC_KEY};

int calls_of_a_clean_run(const std::function<void(FileCommandRig&)>& set_up,
                         const std::function<void(FileCommandRig&)>& run) {
  FileCommandRig rig(3);
  set_up(rig);
  const int before = rig.faulty.total_calls();
  run(rig);
  return rig.faulty.total_calls() - before;
}

TEST(FaultSweep, EveryCallOfASaveFailedInTurnCostsNoTask) {
  const std::string old = records(5);
  const auto set_up = [&](FileCommandRig& rig) {
    rig.store.files["THINGS.2DO"] = old;
    rig.seen_by_the_list("THINGS.2DO");
    rig.editor().list_modified = 1;
  };
  const auto save = [](FileCommandRig& rig) {
    rig.run(SHIFT_F10, THEN_GIVE_UP);
    rig.keys.script.clear();
  };
  const int calls = calls_of_a_clean_run(set_up, save);
  ASSERT_GE(calls, 5);
  for (int n = 1; n <= calls; ++n) {
    for (FileError error : {FileError::DeviceFault, FileError::NoSpace, FileError::Denied}) {
      SCOPED_TRACE("call " + std::to_string(n) + ", error " + std::to_string(static_cast<int>(error)));
      FileCommandRig rig(3);
      set_up(rig);
      const std::string list = record_of(rig.editor().task_at(0)) + record_of(rig.editor().task_at(1)) +
                               record_of(rig.editor().task_at(2));
      rig.faulty.fail_call(rig.faulty.total_calls() + n, error);
      save(rig);
      const std::string now = rig.file("THINGS.2DO");
      EXPECT_TRUE(now == old || now == list) << static_cast<int>(rig.faulty.failed_kind());
      EXPECT_EQ(rig.store.files.size(), 1u);
      EXPECT_EQ(rig.editor().list_modified, now == list ? 0 : 1);
      EXPECT_EQ(rig.editor().task_count, 3);
    }
  }
}

// Three tasks marked done into a done file that holds two records, as
// another process left it.
TEST(FaultSweep, EveryCallOfAMarkFailedInTurnCostsNoRecord) {
  const std::string old = records(2);
  const auto set_up = [&](FileCommandRig& rig) { rig.store.files["THINGS.DUN"] = old; };
  const auto mark = [](FileCommandRig& rig) {
    rig.run(SHIFT_F5, THEN_GIVE_UP);
    rig.keys.script.clear();
    for (char key : {'d', 'd', 'd'}) {
      if (rig.editor().editor_mode != MARKING) break;
      rig.run(ascii_key(key), THEN_GIVE_UP);
      rig.keys.script.clear();  // what a failure did not need
    }
    if (rig.editor().editor_mode == MARKING) rig.press(ESC_KEY);
  };
  const int calls = calls_of_a_clean_run(set_up, mark);
  ASSERT_GE(calls, 6);
  for (int n = 1; n <= calls; ++n) {
    for (FileError error : {FileError::DeviceFault, FileError::NoSpace, FileError::TooLarge}) {
      SCOPED_TRACE("call " + std::to_string(n) + ", error " + std::to_string(static_cast<int>(error)));
      FileCommandRig rig(3);
      set_up(rig);
      std::vector<std::string> descriptions;
      for (int k = 0; k < 3; ++k) descriptions.push_back(rig.description(k));
      rig.faulty.fail_call(rig.faulty.total_calls() + n, error);
      mark(rig);
      const std::string done = rig.file("THINGS.DUN");
      ASSERT_EQ(done.substr(0, old.size()), old) << static_cast<int>(rig.faulty.failed_kind());
      ASSERT_EQ(done.size() % LIST_RECORD_SIZE, 0u);
      const int appended = static_cast<int>((done.size() - old.size()) / LIST_RECORD_SIZE);
      // Each task once: in the done file in the order marked, or still listed.
      const EditorState& e = rig.editor();
      const int listed = e.task_count == 1 && appended == 3 ? 0 : e.task_count;
      EXPECT_EQ(appended + listed, 3);
      for (int k = 0; k < appended; ++k)
        EXPECT_EQ(done.substr(old.size() + k * LIST_RECORD_SIZE + 12, DESCRIPTION_LENGTH), descriptions[k]);
      for (int k = 0; k < listed; ++k) EXPECT_EQ(rig.description(k), descriptions[appended + k]);
    }
  }
}

}  // namespace
}  // namespace velmo::testing
