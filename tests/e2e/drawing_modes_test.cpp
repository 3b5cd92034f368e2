// Line drawing, origin mode and a scroll region that a program has set stay its
// own: the list is drawn whole over them, and after it the program's screen and
// its later output are what they are without velmo.
#include <gtest/gtest.h>

#include "velmo_session.h"

namespace velmo::testing {
namespace {

// The program draws with its modes set, waits for the file "go" (written while
// the list is up), then draws and scrolls again in the same modes.
struct Script {
  const char* name;
  const char* setup;  // printf format: screen, character sets, region, origin mode
  const char* later;  // after "go": relies on the same modes
};

std::string shell_script(const Script& s) {
  return std::string("printf '") + s.setup + "'; while [ ! -e go ]; do sleep 0.02; done; printf '" +
         s.later + "'; : > done; sleep 30";
}

TEST(DrawingModes, CharacterSetsOriginModeAndScrollRegionOutliveTheList) {
  const Script scripts[] = {
      {"line drawing in G0 on the main screen, origin mode in a region",
       "\\033[H\\033[2J\\033(0lqqqk\\nx   x\\033[5;20r\\033[?6h\\033[2;3HREADY",
       "\\033[3;1Hmqqqj\\n\\033[16;1H1\\n2\\n3\\n4\\n5\\nqqq"},
      {"line drawing in G1, shifted in, on the alternate screen",
       "\\033[?1049h\\033[H\\033[2J\\033)0\\016lqqk\\017 READY\\033[3;22r\\016\\033[22;1H",
       "tqqu\\nqqq\\nqqq\\nxxx\\017 abc"},
      {"origin mode alone, the cursor left in the middle of its region",
       "\\033[H\\033[2J\\033[10;15r\\033[?6hREADY\\033[3;7H",
       "here\\n\\n\\n\\n\\n\\n\\nscrolled"},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.name);
    const std::string script = shell_script(s);
    const Snapshot expected = screen_without_velmo(script);

    VelmoSession session;
    auto h = session.start({"--", "sh", "-c", script});
    ASSERT_TRUE(h->wait_for_text("READY")) << h->screen_dump();
    ASSERT_TRUE(h->wait_quiet(100ms));
    ASSERT_NO_FATAL_FAILURE(pop_up_while_it_draws(session, *h, expected));
  }
}

}  // namespace
}  // namespace velmo::testing
