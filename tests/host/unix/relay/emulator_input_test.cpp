#include "host/unix/relay/emulator_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/unix/relay/output_lexer.h"

namespace velmo {
namespace {

// All that libvterm is handed of the pieces, each lexed as a read of its own.
std::string handed_over(const std::vector<std::string_view>& pieces) {
  OutputLexer lexer;
  OutputStage modes;
  EmulatorInput input;
  input.reset(25, 80);
  OutputStage* const stage = &input;
  std::string out;
  for (std::string_view piece : pieces) {
    lexer.lex(piece, modes, stage);
    out += input.end_write();
  }
  out += input.take_kept();
  return out;
}

std::string sixteen_parameters() {
  std::string params = "1";
  for (int k = 2; k <= 16; ++k) params += ";" + std::to_string(k);
  return params;
}

TEST(EmulatorInput, HandsOverWhatLibvtermCanTakeWhereverTheReadsAreCut) {
  const std::string most = sixteen_parameters();
  const struct {
    std::string in, out;
  } cases[] = {
      {"text \x1b[1;31mred\x1b[m", "text \x1b[1;31mred\x1b[m"},
      {"\x1b[" + most + "m", "\x1b[" + most + "m"},                  // as many parameters as fit
      {"a\x1b[" + most + ";17mb", "ab"},                              // one too many
      {"a\x1b[1:2:3:4:5:6:7:8:9:10:11:12:13:14:15:16:17mb", "ab"},    // sub-parameters count too
      {"a\x1b[;;;;;;;;;;;;;;;;;;;;;;;;2mb", "ab"},                    // empty ones too
      {"a\x1b[" + most + ";17\x1b[1mb", "a\x1b[1mb"},                 // broken off by ESC
      {"a\x1b[" + most + ";17\x18" "b", "ab"},                        // by CAN
      {"a\x1b[1;2\r", "a\r"},                                         // a CSI waits for its end...
      {"a\x1b[1;2\r" "Hb", "a\r\x1b[1;2Hb"},                          // ...controls acting at once
      {"a\x1b[1;2\x1b" "7b", "a\x1b" "7b"},                            // broken off: left out
      {"a\x1b[1;2\x18" "b", "ab"},
      {"a\x1b[1;2\xc3\xa9" "b", "a\xc3\xa9" "b"},                      // UTF-8 breaks it off and is text
      {"\x1b\r[" + most + ";17mb", "\rb"},                            // a control inside the ESC
      {"\x1b\r7", "\r\x1b" "7"},
      {"\x1b\x1b[" + most + ";17mb", "b"},                              // an ESC that began nothing
      {"\x1b\x1b" "7", "\x1b" "7"},
      {"\x1b\x7f[" + most + ";17m", ""},                                // DEL is ignored inside, as terminals do
      {"\x1b\x7f" "7", "\x1b" "7"},
      {"\x1b([" + most + ";17mb", most + ";17mb"},                      // ESC ( [ designates, and is left out:
      {"\x1b(0lq\x1b(B", "\x1b(0lq\x1b(B"},                            // libvterm would begin a CSI there
      {"\x1b\xc3\xa9[" + most + ";17m", "\xc3\xa9[" + most + ";17m"},  // no ESC before other characters
      // Strings change no cell, and libvterm would show SOS, PM and APC content as text.
      {"a\x1b_Gf=100;AAAA\x1b\\b", "a\x1b\\b"},
      {"a\x1b^pm\x07" "b", "ab"},
      {"a\x1bXsos\x18" "b", "ab"},
      {"a\x1b_apc\x1b[1mb", "a\x1b[1mb"},                               // ESC ends it and starts a sequence
      {"a\x1b_unfinished", "a"},
      {"\x1b]0;title\x1b[" + most + ";17m\x07", "\x07"},                // a CSI inside ends it too
      {"\x1b]0;osc\x07\x1bPqdcs\x1b\\" "b", "\x1b\\b"},
      // Whole, valid UTF-8 only: each broken sequence is one U+FFFD, C1 controls are left out.
      {"\xe4\xb8\xad\xc3\xa9", "\xe4\xb8\xad\xc3\xa9"},
      {"a\xe4\xb8" "b", "a\xef\xbf\xbd" "b"},
      {"a\xe4\xb8\r", "a\xef\xbf\xbd\r"},
      {"a\xe4\xb8\x1b[mb", "a\xef\xbf\xbd\x1b[mb"},
      {"a\xe4\x1b_apc\x1b\\\xb8\xad", "a\xef\xbf\xbd\x1b\\\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xff\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"a\xc2\x85" "b\xc2\xa0", "ab\xc2\xa0"},
      {"a\xe4\xb8", "a"},                                                // may yet be finished
      // A repeat of anything but plain ASCII goes as the character repeated, marks and all.
      {"x\x1b[3b", "x\x1b[3b"},
      {"\xe6\xb9\xb1\x1b[2b", "\xe6\xb9\xb1\xe6\xb9\xb1\xe6\xb9\xb1"},
      {"e\xcc\x81\x1b[m\x1b[b", "e\xcc\x81\x1b[me\xcc\x81"},
      {"\xe6\xb9\xb1x\x1b[2b", "\xe6\xb9\xb1x\x1b[2b"},
      {"\xe6\xb9\xb1\x7f\x1b[2b", "\xe6\xb9\xb1\x7f\xe6\xb9\xb1\xe6\xb9\xb1"},  // DEL prints nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    EXPECT_EQ(handed_over({c.in}), c.out);
    for (std::size_t cut = 0; cut <= c.in.size(); ++cut) {
      const std::string_view in(c.in);
      EXPECT_EQ(handed_over({in.substr(0, cut), in.substr(cut)}), c.out) << "cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace velmo
