// Output that stops inside a string or a sequence never swallows the list, and
// once the list is closed the program's next bytes finish what it started, so
// that the screen ends as it would have without velmo.
#include <gtest/gtest.h>

#include <algorithm>

#include "velmo_session.h"

namespace velmo::testing {
namespace {

struct Unfinished {
  const char* name;
  std::string start;   // what the program writes before the list opens
  std::string finish;  // what it writes afterwards; ends with AFTER somewhere
};

const Unfinished CASES[] = {
    {"DCS", "\x1bPqdata", "more\x1b\\AFTER"},
    {"OSC title", "\x1b]0;half a tit", "le\x07" "AFTER"},
    {"APC", "\x1b_Ga=T;AAAA", "AAAA\x1b\\AFTER"},
    {"PM", "\x1b^private", " message\x1b\\AFTER"},
    {"SOS", "\x1bXstring", " more\x1b\\AFTER"},
    {"string up to its ST's ESC", "\x1b]0;title\x1b", "\\AFTER"},
    {"ESC", "\x1b", "[1mAFTER\x1b[m"},
    {"CSI", "\x1b[3", "1mAFTER\x1b[m"},
    {"CSI with a leader", "\x1b[?2", "5lAFTER"},
    {"charset designation", "\x1b(", "0lqk\x1b(B AFTER"},
};

// velmo around the program: READY (on the alternate screen for a full-screen
// one), then the unfinished part; the rest once the file "go" exists; then
// "done".
std::unique_ptr<PtyHarness> start(const VelmoSession& session, const Unfinished& c,
                                  bool full_screen) {
  session.dir().write_file("start", c.start);
  session.dir().write_file("finish", c.finish);
  return session.start(
      {"--", "sh", "-c",
       std::string(full_screen ? "printf '\\033[?1049h\\033[HFULL\\r\\n'; " : "") +
           "echo READY; cat start; : > opened; "
           "while [ ! -e go ]; do sleep 0.02; done; cat finish; : > done; sleep 30"});
}

// The screen the same run leaves when the list is never opened.
Snapshot without_popup(const Unfinished& c, bool full_screen) {
  VelmoSession session;
  session.dir().write_file("go", "");
  auto h = start(session, c, full_screen);
  EXPECT_TRUE(h->wait_for([&](const PtyHarness&) { return path_exists(session.dir() / "done"); }));
  EXPECT_TRUE(h->wait_quiet(200ms));
  return h->snapshot();
}

// libvterm, like DEC's parser, also ends a string at the ESC of the pop-up's
// first sequence; a terminal that lets only ST, BEL, CAN or SUB end one would
// take the frame as more of the string unless one of those comes first.
bool string_ended_before_the_frame(const std::string& popup_output) {
  const std::size_t frame = popup_output.find("╔");
  const std::size_t end = std::min({popup_output.find("\x1b\\"), popup_output.find('\x07'),
                                    popup_output.find('\x18'), popup_output.find('\x1a')});
  return frame != std::string::npos && end < frame;
}

// `finish_while_open`: the rest comes while the list is up (and is kept), or
// only after it has closed.
void pop_up_over(const Unfinished& c, bool full_screen, bool finish_while_open) {
  SCOPED_TRACE(std::string(c.name) + (full_screen ? ", full screen" : ", main screen") +
               (finish_while_open ? ", finished while the list is open" : ", finished after"));
  const Snapshot expected = without_popup(c, full_screen);
  ASSERT_TRUE(expected.cells.size() > 0);

  VelmoSession session;
  auto h = start(session, c, full_screen);
  ASSERT_TRUE(h->wait_for([&](const PtyHarness& p) {
    const std::string out = p.raw_output();
    return path_exists(session.dir() / "opened") && out.size() >= c.start.size() &&
           out.compare(out.size() - c.start.size(), c.start.size(), c.start) == 0;
  })) << h->screen_dump();

  const std::size_t before_popup = h->raw_output().size();
  h->send(ALT_T);
  ASSERT_TRUE(h->wait_for([](const PtyHarness& p) { return list_shown(p); }))
      << "the list is not on the screen\n" << h->screen_dump();
  EXPECT_TRUE(string_ended_before_the_frame(h->raw_output().substr(before_popup)));
  if (finish_while_open) {
    session.dir().write_file("go", "");
    ASSERT_TRUE(h->wait_for([&](const PtyHarness&) { return path_exists(session.dir() / "done"); }));
    ASSERT_TRUE(h->wait_quiet(100ms));
    EXPECT_TRUE(list_shown(*h)) << h->screen_dump();
  }
  h->send(ESC);
  ASSERT_TRUE(h->wait_for([](const PtyHarness& p) {
    return !list_shown(p) && p.screen_contains("READY");
  })) << h->screen_dump();
  if (!finish_while_open) session.dir().write_file("go", "");
  EXPECT_TRUE(wait_for_snapshot(*h, expected))
      << describe_difference(expected, h->snapshot()) << h->screen_dump();
}

TEST(UnfinishedOutput, OverTheMainScreen) {
  for (const Unfinished& c : CASES) pop_up_over(c, false, false);
}

TEST(UnfinishedOutput, OverTheMainScreenFinishedWhileTheListIsOpen) {
  for (const Unfinished& c : CASES) pop_up_over(c, false, true);
}

TEST(UnfinishedOutput, OverAFullScreenProgram) {
  for (const Unfinished& c : CASES) pop_up_over(c, true, false);
}

}  // namespace
}  // namespace velmo::testing
