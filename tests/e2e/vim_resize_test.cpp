// A window resized while the list is open over vim: vim redraws for the new
// size behind the list, and after Esc its view is where a run without the
// pop-up leaves it. The terminal forgets a scroll region when its window
// changes size; a pop-up that put vim's old region back made vim's own
// scrolling land lines off.
#include <gtest/gtest.h>

#include "velmo_session.h"

namespace velmo::testing {
namespace {

// vim's top line after the same steps, with or without the pop-up open across the resize.
std::string top_line_after_resize(bool pop_up) {
  VelmoSession session;
  std::string lines;
  for (int n = 1; n <= 300; ++n) lines += std::to_string(n) + "\n";
  session.dir().write_file("numbers", lines);
  auto h = session.start({"--", "vim", "-u", "NONE", "-i", "NONE", "-N", "-n", "-c", "set ruler", "numbers"});
  EXPECT_TRUE(h->wait_for_text("1,1")) << h->screen_dump();
  h->send("150Gzz");
  EXPECT_TRUE(h->wait_for_row(0, "139")) << h->screen_dump();
  if (pop_up) {
    h->send(ALT_T);
    EXPECT_TRUE(h->wait_for([](const PtyHarness& p) { return list_shown(p); })) << h->screen_dump();
  }
  h->resize(30, 100);
  if (pop_up) {
    EXPECT_TRUE(h->wait_for([](const PtyHarness& p) { return list_shown(p, 2, 10); }))
        << h->screen_dump();
    h->send(ESC);
  }
  // A resize that vim has taken shows in its ruler on the last row.
  EXPECT_TRUE(h->wait_for([](const PtyHarness& p) { return p.row_text(29).find("150,1") != std::string::npos; }))
      << h->screen_dump();
  h->send(":redraw!\r");
  EXPECT_TRUE(h->wait_quiet(300ms));
  std::string top = h->row_text(0);
  h->send(":qa!\r");
  EXPECT_EQ(h->wait_exit(), 0);
  return top;
}

TEST(VimResize, TheViewAfterEscIsWhereAResizeWithoutThePopUpLeavesIt) {
  const std::string without = top_line_after_resize(false);
  EXPECT_EQ(top_line_after_resize(true), without);
}

}  // namespace
}  // namespace velmo::testing
