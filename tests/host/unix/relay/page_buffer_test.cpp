// The fixed buffers of COMMAND's output: the tail kept while the list is open
// holds the most recent bytes within its room, whatever the pieces.
#include "host/unix/relay/page_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmo {
namespace {

TEST(TailBuffer, KeepsTheMostRecentBytesWithinItsRoom) {
  const struct {
    const char* name;
    std::vector<std::string> pieces;
    std::string kept;
    bool cut;
  } cases[] = {
      {"fits", {"ab", "cd"}, "abcd", false},
      {"fills exactly", {"abc", "defgh"}, "abcdefgh", false},
      {"one piece exactly its room", {"abcdefgh"}, "abcdefgh", false},
      {"spills over", {"abcdef", "ghij"}, "cdefghij", true},
      {"goes round more than once", {"abcdefg", "hijkl", "mnopqrstu"}, "nopqrstu", true},
      {"one piece beyond its room", {"ab", "0123456789"}, "23456789", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TailBuffer tail(8);
    for (const std::string& piece : c.pieces) tail.append(piece.data(), piece.size());
    EXPECT_EQ(tail.contents(), c.kept);
    EXPECT_EQ(tail.cut(), c.cut);
    // In order now, it stays so as more comes.
    tail.append("Z", 1);
    std::string after = c.kept + "Z";
    if (after.size() > 8) after.erase(0, after.size() - 8);
    EXPECT_EQ(tail.contents(), after);
    tail.release();
    EXPECT_EQ(tail.contents(), "");
    EXPECT_FALSE(tail.cut());
  }
}

TEST(PageBuffer, AReleaseEmptiesItAndItFillsAgain) {
  PageBuffer buffer(64 * 1024);
  std::string bytes(40 * 1024, 'x');
  buffer.append(bytes.data(), bytes.size());
  EXPECT_TRUE(buffer.worth_releasing());
  buffer.release();
  EXPECT_TRUE(buffer.empty());
  EXPECT_FALSE(buffer.worth_releasing());
  buffer.append("abc", 3);
  EXPECT_EQ(buffer.view(), "abc");
  EXPECT_FALSE(buffer.worth_releasing());  // a few bytes are no reason to wake up
}

}  // namespace
}  // namespace velmo
