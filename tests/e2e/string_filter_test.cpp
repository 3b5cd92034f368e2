#include "support/string_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
namespace {

TEST(StringFilter, DropsSosPmAndApcStringsWhereverTheReadsAreCut) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain \x1b[1mtext\x1b[m", "plain \x1b[1mtext\x1b[m"},
      {"a\x1b_Gf=100;AAAA\x1b\\b", "a\x1b\\b"},  // the ST's ESC \ is nothing to libvterm
      {"a\x1b^pm\x07" "b", "ab"},
      {"a\x1bXsos\x18" "b", "ab"},
      {"a\x1bXsos\x1a" "b", "ab"},
      {"a\x1b_apc\x1b[1mb", "a\x1b[1mb"},        // ESC ends it and starts a sequence
      {"a\x1b_unfinished", "a"},
      {"\x1b]0;osc\x07\x1bPqdcs\x1b\\", "\x1b]0;osc\x07\x1bPqdcs\x1b\\"},  // libvterm's own
      {"\x1b\x1b_x\x07y", "\x1by"},
      {"\x1b(X", "\x1b(X"},                       // X as a final byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    for (std::size_t cut = 0; cut <= c.in.size(); ++cut) {
      StringFilter filter;
      std::string out;
      filter.filter(std::string_view(c.in).substr(0, cut), out);
      filter.filter(std::string_view(c.in).substr(cut), out);
      EXPECT_EQ(out, c.out) << "cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace velmo
