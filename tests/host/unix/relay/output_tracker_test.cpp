#include "host/unix/relay/output_tracker.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace velmo {
namespace {

struct Switches final : OutputTracker::Listener {
  std::vector<std::pair<bool, std::size_t>> seen;
  void alternate_screen_changed(bool on, std::size_t offset) override { seen.push_back({on, offset}); }
};

CommandModes modes_after(std::string_view output) {
  OutputTracker tracker;
  tracker.feed(output);
  return tracker.modes();
}

TEST(OutputTracker, FollowsTheModesThePopupTouches) {
  struct Case {
    const char* output;
    bool alternate;
    bool cursor_visible;
    int cursor_style;
    int modify_other_keys;
    int kitty;
  };
  const Case cases[] = {
      {"plain text\r\n", false, true, 0, 0, 0},
      {"\x1b[?1049h", true, true, 0, 0, 0},
      {"\x1b[?1049h\x1b[?1049l", false, true, 0, 0, 0},
      {"\x1b[?47h", true, true, 0, 0, 0},
      {"\x1b[?1047h", true, true, 0, 0, 0},
      {"\x1b[?1;1049;25l", false, false, 0, 0, 0},  // several modes in one sequence
      {"\x1b[?25l\x1b[?1049h", true, false, 0, 0, 0},
      {"\x1b[5 q", false, true, 5, 0, 0},
      {"\x1b[>4;2m", false, true, 0, 2, 0},
      {"\x1b[>4;2m\x1b[>4m", false, true, 0, 0, 0},
      {"\x1b[>1u", false, true, 0, 0, 1},
      {"\x1b[>1u\x1b[>3u\x1b[<u", false, true, 0, 0, 1},
      {"\x1b[>1u\x1b[>3u\x1b[<2u", false, true, 0, 0, 0},
      {"\x1b[=5;1u", false, true, 0, 0, 5},
      {"\x1b[=5;1u\x1b[=2;3u", false, true, 0, 0, 5 & ~2},
      {"\x1b[=1;1u\x1b[=8;2u", false, true, 0, 0, 9},
      {"\x1b[>1u\x1b[?1049h", true, true, 0, 0, 0},  // each screen has its own stack
      {"\x1b[?1049h\x1b[?25l\x1b[6 q\x1b[>4;1m\x1b[>1u\x1b" "c", false, true, 0, 0, 0},  // RIS
      {"\x1b[?25l\x1b[!p", false, true, 0, 0, 0},  // soft reset shows the cursor
      {"\x1b]0;?1049h\x07", false, true, 0, 0, 0},  // inside an OSC string
      {"\x1bP?1049h\x1b\\", false, true, 0, 0, 0},  // inside a DCS string
      {"\x1b]0;t\x1b\\\x1b[?1049h", true, true, 0, 0, 0},
      {"\x1b]0;title \x1b[?1049h\x07", true, true, 0, 0, 0},  // ESC ends the string
      {"\x1bP$q\x1b[?1049h\x1b\\", true, true, 0, 0, 0},
      {"\x1b[?10\x18" "49h", false, true, 0, 0, 0},  // CAN abandons the sequence
      {"\x1b[?10\n49h", true, true, 0, 0, 0},  // a control inside is carried out apart
      {"\x1b[?10\xc3\xa9" "49h", false, true, 0, 0, 0},  // UTF-8 is no part of a CSI
      {"\x1b[?1049h\x1b\xc3\xa9" "c", true, true, 0, 0, 0},  // nor of an escape: text, not RIS
      {"\x1b\x7f[?10\x7f" "49h", true, true, 0, 0, 0},  // DEL inside a sequence is nothing
      {"\x1b(0lqk\x1b(B", false, true, 0, 0, 0},
      {"\x1b[?25l\x1b(c", false, false, 0, 0, 0},  // a designation, not RIS
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.output)));
    CommandModes modes = modes_after(c.output);
    EXPECT_EQ(modes.alternate_screen, c.alternate);
    EXPECT_EQ(modes.cursor_visible, c.cursor_visible);
    EXPECT_EQ(modes.cursor_style, c.cursor_style);
    EXPECT_EQ(modes.modify_other_keys, c.modify_other_keys);
    EXPECT_EQ(modes.kitty_flags(), c.kitty);
  }
}

TEST(OutputTracker, SequencesSplitAcrossReadsAtEveryByte) {
  const std::string output = "abc\x1b[?1049h\x1b[>4;2m\x1b[3 q def";
  for (std::size_t cut = 0; cut <= output.size(); ++cut) {
    OutputTracker tracker;
    tracker.feed(std::string_view(output).substr(0, cut));
    tracker.feed(std::string_view(output).substr(cut));
    EXPECT_TRUE(tracker.modes().alternate_screen) << cut;
    EXPECT_EQ(tracker.modes().modify_other_keys, 2) << cut;
    EXPECT_EQ(tracker.modes().cursor_style, 3) << cut;
  }
}

// What a terminal is inside of when the output stops, and the bytes that put it
// back there, whichever way the output was cut into reads.
TEST(OutputTracker, KnowsTheSequenceOrStringTheOutputEndsIn) {
  struct Case {
    std::string output;
    std::string open;
  };
  const Case cases[] = {
      {"plain text", ""},
      {"text\x1bPqdata", "\x1bPqdata"},
      {"\x1b]0;half a tit", "\x1b]0;half a tit"},
      {"\x1b_Gf=100;AAAA", "\x1b_Gf=100;AAAA"},
      {"\x1b^private", "\x1b^private"},
      {"\x1bXstring", "\x1bXstring"},
      {"\x1b]0;tit\xc3\xa9", "\x1b]0;tit\xc3\xa9"},  // UTF-8 in a string is content
      {"\x1b]0;a\nb", "\x1b]0;ab"},             // a control is not part of the string
      {"\x1b]0;title\x07", ""},                  // BEL ends it
      {"\x1bPqdata\x1b\\", ""},                 // ST ends it
      {"\x1b_data\x07more", ""},
      {"\x1bPqdata\x18", ""},                    // CAN abandons it
      {"\x1b]0;title\x1b", "\x1b"},              // ESC ended it; what follows is open
      {"\x1b", "\x1b"},
      {"\x1b[3", "\x1b[3"},
      {"\x1b[?10", "\x1b[?10"},
      {"\x1b[3\r8;5;2", "\x1b[38;5;2"},          // CR was carried out already
      {"\x1b[31m", ""},
      {"\x1b(", "\x1b("},
      {"\x1b(0", ""},
      {"\x1b[1\x1b[2", "\x1b[2"},                // ESC starts afresh
      {"\x1b[1\x1a", ""},                         // SUB abandons it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.output));
    for (std::size_t cut = 0; cut <= c.output.size(); ++cut) {
      OutputTracker tracker;
      tracker.feed(std::string_view(c.output).substr(0, cut));
      tracker.feed(std::string_view(c.output).substr(cut));
      EXPECT_EQ(tracker.open_sequence(), c.open) << "cut at " << cut;
    }
  }
}

// A string's content is passed over many bytes at a time: whatever ends or
// interrupts it must be found at every place, and DEL and the bytes from 0x80
// must not be taken for a control.
TEST(OutputTracker, ALongStringEndsWhereverItsEndStands) {
  const std::string content = "ab\xc3\xa9\x7f\xff\x80 ~" + std::string(20, 'x');
  const struct {
    char byte;
    bool ends;  // else it is left out of the string, which goes on
  } stops[] = {{'\x07', true}, {'\x18', true}, {'\x1a', true}, {'\n', false}, {'\x00', false}, {'\x7f', false}};
  for (const auto& stop : stops) {
    for (std::size_t at = 0; at <= content.size(); ++at) {
      SCOPED_TRACE(::testing::Message() << "byte " << int(stop.byte) << " at " << at);
      std::string string = "\x1bP" + content.substr(0, at) + stop.byte + content.substr(at) + "tail";
      OutputTracker tracker;
      tracker.feed(string);
      std::string kept = "\x1bP" + content.substr(0, at) + content.substr(at) + "tail";
      kept.erase(std::remove(kept.begin(), kept.end(), '\x7f'), kept.end());
      EXPECT_EQ(tracker.open_sequence(), stop.ends ? "" : kept);
    }
  }
}

TEST(OutputTracker, AnOpenStringIsKeptOnlyUpToItsBound) {
  OutputTracker tracker;
  const std::string data(OutputTracker::OPEN_KEEP, 'x');
  tracker.feed("\x1bPq");
  for (int k = 0; k < 3; ++k) tracker.feed(data);
  EXPECT_EQ(tracker.open_sequence().size(), OutputTracker::OPEN_KEEP);
  EXPECT_EQ(tracker.open_sequence().substr(0, 5), "\x1bPqxx");
  tracker.feed("\x1b\\\x1b[?1049h");  // and it still ends where it ends
  EXPECT_EQ(tracker.open_sequence(), "");
  EXPECT_TRUE(tracker.modes().alternate_screen);
}

TEST(OutputTracker, ReportsWhereTheScreenSwitched) {
  Switches switches;
  OutputTracker tracker(&switches);
  tracker.feed("ab\x1b[?1049hcd\x1b[?1049l");
  tracker.feed("\x1b[?1049h\x1b[?1049h");  // a second switch on is no change
  ASSERT_EQ(switches.seen.size(), 3u);
  EXPECT_EQ(switches.seen[0], std::make_pair(true, std::size_t{10}));
  EXPECT_EQ(switches.seen[1], std::make_pair(false, std::size_t{20}));
  EXPECT_EQ(switches.seen[2], std::make_pair(true, std::size_t{8}));
}

TEST(OutputTracker, AnOverlongSequenceIsNotMistakenForAnother) {
  std::string output = "\x1b[?" + std::string(200, '1') + ";1049h";
  EXPECT_FALSE(modes_after(output).alternate_screen);
  EXPECT_TRUE(modes_after(output + "\x1b[?1049h").alternate_screen);
}

// The character sets, origin mode and scroll region: what the pop-up's drawing resets
// and must give back. Each output is also cut into two reads at every byte.
TEST(OutputTracker, FollowsCharacterSetsOriginModeAndTheScrollRegion) {
  struct Case {
    std::string output;
    std::string g0, g1;
    bool shifted_out;
    bool origin;
    int top, bottom;
  };
  const Case cases[] = {
      {"plain", "B", "B", false, false, 0, 0},
      {"\x1b(0lqqk", "0", "B", false, false, 0, 0},
      {"\x1b(0lqk\x1b(B", "B", "B", false, false, 0, 0},
      {"\x1b)0\x0eqqq", "B", "0", true, false, 0, 0},
      {"\x1b)0\x0eqqq\x0f" "abc", "B", "0", false, false, 0, 0},
      {"\x0e\x0f\x0e", "B", "B", true, false, 0, 0},
      {"\x1b(%5", "%5", "B", false, false, 0, 0},            // a set named by two bytes
      {"\x1b[?6h", "B", "B", false, true, 0, 0},
      {"\x1b[?6h\x1b[?6l", "B", "B", false, false, 0, 0},
      {"\x1b[5;20r", "B", "B", false, false, 5, 20},
      {"\x1b[5;20r\x1b[r", "B", "B", false, false, 0, 0},
      {"\x1b[;20r", "B", "B", false, false, 0, 20},
      {"\x1b[5r", "B", "B", false, false, 5, 0},
      {"\x1b[5;20r\x1b[20;5r", "B", "B", false, false, 5, 20},  // refused: top below bottom
      {"\x1b[5;20r\x1b[7;7r", "B", "B", false, false, 5, 20},
      {"\x1b[?25;6h", "B", "B", false, true, 0, 0},
      // DECSC and DECRC, on their own and as parts of 1048 and 1049
      {"\x1b(0\x1b" "7\x1b(B\x1b" "8", "0", "B", false, false, 0, 0},
      {"\x1b)0\x0e\x1b" "7\x0f\x1b[?6h\x1b" "8", "B", "0", true, false, 0, 0},
      {"\x0e\x1b" "8", "B", "B", false, false, 0, 0},  // restores the defaults when nothing was saved
      {"\x1b" "8\x0e", "B", "B", true, false, 0, 0},   // a later SO still counts
      {"\x1b(0\x1b[?1048h\x1b(B\x1b[?1048l", "0", "B", false, false, 0, 0},
      {"\x1b[?6h\x1b[?1049h\x1b[?6l\x1b(0\x1b[?1049l", "B", "B", false, true, 0, 0},
      // resets
      {"\x1b(0\x1b)0\x0e\x1b[?6h\x1b[3;9r\x1b" "c", "B", "B", false, false, 0, 0},
      {"\x1b(0\x0e\x1b[?6h\x1b[3;9r\x1b[!p", "B", "B", false, false, 0, 0},
      {"\x1b" "c\x0e", "B", "B", true, false, 0, 0},
      // not what they look like
      {"\x1b]0;\x0e\x07", "B", "B", true, false, 0, 0},  // (taken, though a terminal skips it)
      {"\x1b[?5;20r", "B", "B", false, false, 0, 0},
      {"\x1b[5;20 r", "B", "B", false, false, 0, 0},
      {"\x1b(\x18" "0", "B", "B", false, false, 0, 0},  // CAN before the final byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.output));
    for (std::size_t cut = 0; cut <= c.output.size(); ++cut) {
      OutputTracker tracker;
      tracker.feed(std::string_view(c.output).substr(0, cut));
      tracker.feed(std::string_view(c.output).substr(cut));
      const CommandModes& modes = tracker.modes();
      EXPECT_EQ(modes.g0.text(), c.g0) << "cut at " << cut;
      EXPECT_EQ(modes.g1.text(), c.g1) << "cut at " << cut;
      EXPECT_EQ(modes.shifted_out, c.shifted_out) << "cut at " << cut;
      EXPECT_EQ(modes.origin_mode, c.origin) << "cut at " << cut;
      EXPECT_EQ(modes.scroll_top, c.top) << "cut at " << cut;
      EXPECT_EQ(modes.scroll_bottom, c.bottom) << "cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace velmo
