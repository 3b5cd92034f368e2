#include "host/unix/relay/csi_filter.h"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
namespace {

std::string sixteen_parameters() {
  std::string params = "1";
  for (int k = 2; k <= 16; ++k) params += ";" + std::to_string(k);
  return params;
}

TEST(CsiFilter, LeavesOutOnlyWhatHasTooManyParameters) {
  const std::string most = sixteen_parameters();
  const struct {
    std::string in, out;
  } cases[] = {
      {"text \x1b[1;31mred\x1b[m", "text \x1b[1;31mred\x1b[m"},
      {"\x1b[" + most + "m", "\x1b[" + most + "m"},                  // as many as fit
      {"a\x1b[" + most + ";17mb", "ab"},                              // one too many
      {"a\x1b[1:2:3:4:5:6:7:8:9:10:11:12:13:14:15:16:17mb", "ab"},    // sub-parameters count too
      {"a\x1b[;;;;;;;;;;;;;;;;;;;;;;;;2mb", "ab"},                    // empty ones too
      {"a\x1b[" + most + ";17\x1b[1mb", "a\x1b[1mb"},                 // broken off by ESC
      {"a\x1b[" + most + ";17\x18" "b", "ab"},                        // by CAN
      {"a\x1b[1;2\r", "a\r"},                                         // waits for its end...
      {"a\x1b[1;2\r" "Hb", "a\r\x1b[1;2Hb"},                          // ...controls acting at once
      {"a\x1b[1;2\x1b" "7b", "a\x1b" "7b"},                            // broken off: left out
      {"a\x1b[1;2\x18" "b", "ab"},
      {"a\x1b[1;2\xc3\xa9" "b", "a\xc3\xa9" "b"},
      {"\x1b]0;title\x1b[" + most + ";17m\x07", "\x1b]0;title\x07"},  // also inside a string
      {"\x1b\r[" + most + ";17mb", "\rb"},                            // a control inside the ESC
      {"\x1b\r7", "\r\x1b" "7"},
      {"\x1b\x1b[" + most + ";17mb", "b"},                              // an ESC that began nothing
      {"\x1b\x1b" "7", "\x1b" "7"},
      {"\x1b\x7f[" + most + ";17m", "[" + most + ";17m"},
      {"\x1b([" + most + ";17mb", "b"},                                  // after intermediates too
      {"\x1b(0lq\x1b(B", "\x1b(0lq\x1b(B"},
      {"\x1b\xc3\xa9[" + most + ";17m", "\xc3\xa9[" + most + ";17m"},  // no ESC before other characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    CsiFilter whole;
    std::string out;
    whole.filter(c.in, out);
    EXPECT_EQ(out, c.out);
    for (std::size_t cut = 0; cut <= c.in.size(); ++cut) {
      CsiFilter pieces;
      std::string joined;
      pieces.filter(std::string_view(c.in).substr(0, cut), joined);
      pieces.filter(std::string_view(c.in).substr(cut), joined);
      EXPECT_EQ(joined, c.out) << "cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace velmo
