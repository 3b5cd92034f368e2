// What counts as unsaved: the list differs from the one last loaded, saved or
// set up, whatever list_modified says; and the bytes compared are SAVE's own.
#include <gtest/gtest.h>

#include "commands/get_save.h"
#include "editor/list_bytes.h"
#include "file_command_rig.h"

namespace velmo::testing {
namespace {

bool unsaved(FileCommandRig& rig) { return list_unsaved(rig.editor(), rig.v->list_on_file); }

TEST(UnsavedList, FollowsTheListNotTheModifiedFlag) {
  FileCommandRig rig;
  EXPECT_FALSE(unsaved(rig)) << "the list as set up";

  rig.type("x");
  EXPECT_TRUE(unsaved(rig));
  rig.press(BKSP);
  EXPECT_FALSE(unsaved(rig)) << "changed back to the list as set up";
  EXPECT_EQ(rig.editor().list_modified, 1);

  rig.type("Buy milk");
  rig.press(ESC_KEY, {ascii_key('n')});
  EXPECT_EQ(rig.editor().list_modified, 0);
  EXPECT_TRUE(unsaved(rig)) << "N keeps the changes in memory only";
}

TEST(UnsavedList, ASuccessfulSaveOrGetIsTheNewPointOfComparison) {
  FileCommandRig rig(3);
  ASSERT_TRUE(unsaved(rig));
  rig.press(SHIFT_F10);
  EXPECT_FALSE(unsaved(rig));

  rig.store.files["OTHER.2DO"] = records(2);
  rig.type("x");
  rig.run(F(9), std::vector<KeyStroke>{ascii_key('n')} + entry("OTHER.2DO"));
  ASSERT_EQ(rig.editor().task_count, 2);
  EXPECT_FALSE(unsaved(rig)) << "the list just loaded";
  rig.press(CTRL_ENTER);
  EXPECT_TRUE(unsaved(rig));
}

TEST(UnsavedList, AFailedSaveOrGetKeepsTheChangesUnsaved) {
  FileCommandRig rig(3);
  rig.faulty.add({StoreCall::Write, FileError::NoSpace, 0, 1, 100});
  rig.run(SHIFT_F10, {ESC_KEY});
  ASSERT_EQ(rig.messages().back(), CANT_WRITE_MESSAGE);
  EXPECT_TRUE(unsaved(rig));

  rig.run(SHIFT_F9, {ascii_key('n'), ESC_KEY});  // THINGS.2DO is not there
  EXPECT_TRUE(unsaved(rig));
}

// The comparison goes record by record: a list that only begins like the
// file, or a file that only begins like the list, is still another list.
TEST(UnsavedList, ALongerOrShorterListIsUnsaved) {
  FileCommandRig rig(3);
  rig.press(SHIFT_F10);
  ASSERT_FALSE(unsaved(rig));
  EditorState& e = rig.editor();
  --e.task_count;
  EXPECT_TRUE(unsaved(rig)) << "the list is the file's first two records";
  ListBytes two_tasks;
  list_file_bytes(e, two_tasks);
  ++e.task_count;
  EXPECT_TRUE(list_unsaved(e, two_tasks)) << "the file is the list's first two records";
  EXPECT_FALSE(unsaved(rig));
}

TEST(ListFileBytes, AreTheBytesSaveWritesHeldTasksFirst) {
  FileCommandRig rig(3);
  std::memcpy(rig.editor().task_at(1).text(PRIORITY_OFFSET), "A*1", 3);
  rig.place(1, 6);
  rig.press(CTRL_BKSP);
  ASSERT_EQ(rig.editor().held_start, 99);
  ListBytes list;
  list_file_bytes(rig.editor(), list);
  rig.press(SHIFT_F10);
  EXPECT_EQ(std::string(list.bytes.data(), list.size), rig.file("THINGS.2DO"));
  EXPECT_EQ(list.size, 3 * LIST_RECORD_SIZE);
}

}  // namespace
}  // namespace velmo::testing
