// A flood of text on a terminal without an alternate screen, whose main screen
// velmo emulates: most of it scrolls off unseen and skips the emulation, and
// the screen the pop-up puts back is still exactly the terminal's.
#include <gtest/gtest.h>

#include "velmo_session.h"

namespace velmo::testing {
namespace {

TEST(MainScreenFlood, TheScreenAfterAFloodOfTextComesBackExactly) {
  const char* floods[] = {
      "seq 1 200000",
      "for n in $(seq 1 20000); do printf '\\033[3%dm%d \\033[1mcoloured\\033[0m\\n' $((n % 8)) $n; done",
  };
  for (const char* flood : floods) {
    SCOPED_TRACE(flood);
    VelmoSession session;
    PtyOptions options = session.options(bash_command());
    options.environment.emplace_back("TERM", "vt100");
    options.alternate_screen = false;
    options.answer_queries = false;
    PtyHarness h(options);
    ASSERT_TRUE(wait_for_prompt(h)) << h.screen_dump();
    h.send(std::string(flood) + "; echo do''ne\r");
    ASSERT_TRUE(h.wait_for([](const PtyHarness& p) { return p.row_text(23) == "done"; }, 60s))
        << h.screen_dump();
    ASSERT_TRUE(wait_for_prompt(h)) << h.screen_dump();
    ASSERT_NO_FATAL_FAILURE(pop_up_and_back(h));
  }
}

}  // namespace
}  // namespace velmo::testing
