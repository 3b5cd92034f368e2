// The search for DOS 1.x's stack save words at the start of its function handler.
#include <gtest/gtest.h>

#include <vector>

#include "host/dos/portable/stack_save_scan.h"

namespace velmo::testing {
namespace {

// Checks, on small blocks of code bytes, that the scan finds the two instructions storing SP and
// SS through CS and returns the offset SP goes to. These ten bytes are the pair: 2E 89 26 stores
// SP at 0123h, given low byte first, and 2E 8C 16 stores SS at 0125h, the next word. The tests
// plant them, whole or altered, among NOPs with handler_with and pass the block to
// find_sp_save_offset.
constexpr std::uint8_t SAVES_AT_0123[] = {0x2E, 0x89, 0x26, 0x23, 0x01, 0x2E, 0x8C, 0x16, 0x25, 0x01};

std::vector<std::uint8_t> handler_with(std::size_t at, const std::uint8_t* sequence, std::size_t length) {
  std::vector<std::uint8_t> code(SP_SAVE_SCAN_BYTES + SP_SAVE_SEQUENCE_BYTES - 1, 0x90);
  for (std::size_t i = 0; i < length && at + i < code.size(); ++i) code[at + i] = sequence[i];
  return code;
}

TEST(StackSaveScan, FindsTheStoresOfSpAndSsInTheFirst64Bytes) {
  const struct {
    const char* name;
    std::size_t at;
    std::optional<std::uint16_t> found;
  } cases[] = {
      {"at the entry", 0, 0x0123},
      {"in the last byte scanned", SP_SAVE_SCAN_BYTES - 1, 0x0123},
      {"after a false start", 7, 0x0123},
      {"beyond the scan", SP_SAVE_SCAN_BYTES, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> code = handler_with(c.at, SAVES_AT_0123, sizeof SAVES_AT_0123);
    // The lone prefix at 2 must not end the search, which has to go on to the real pair at 7.
    if (c.at == 7) code[2] = 0x2E;  // a 2Eh that begins nothing
    code.resize(SP_SAVE_SCAN_BYTES + SP_SAVE_SEQUENCE_BYTES, 0x90);
    EXPECT_EQ(find_sp_save_offset(code.data()), c.found);
  }
}

TEST(StackSaveScan, RefusesAnythingButTheTwoStoresIntoNeighbouringWords) {
  for (std::size_t changed = 0; changed < sizeof SAVES_AT_0123; ++changed) {
    if (changed == 3 || changed == 4) continue;  // x itself may be anything
    SCOPED_TRACE(changed);
    std::uint8_t sequence[sizeof SAVES_AT_0123];
    std::copy(std::begin(SAVES_AT_0123), std::end(SAVES_AT_0123), sequence);
    // One flipped bit is enough: with 25h turned into 24h, SS would go to 0124h, which is not
    // 0123h + 2.
    sequence[changed] ^= 0x01;
    const std::vector<std::uint8_t> code = handler_with(5, sequence, sizeof sequence);
    EXPECT_EQ(find_sp_save_offset(code.data()), std::nullopt);
  }
  // y = x + 2 also across a carry into the high byte.
  const std::uint8_t carried[] = {0x2E, 0x89, 0x26, 0xFF, 0x01, 0x2E, 0x8C, 0x16, 0x01, 0x02};
  // 01FFh + 2 is 0201h, stored as 01 02.
  EXPECT_EQ(find_sp_save_offset(handler_with(0, carried, sizeof carried).data()), 0x01FF);
}

}  // namespace
}  // namespace velmo::testing
