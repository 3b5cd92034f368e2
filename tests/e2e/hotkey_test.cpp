// The hotkey on its way through velmo: swallowed to open the list, handed to
// the command once when pressed inside the list, and every other key relayed
// unchanged; and the installed check between resident copies.
#include <gtest/gtest.h>

#include "velmo_session.h"

namespace velmo::testing {
namespace {

// A command that shows every byte it receives, `cat -v` style, on the row
// below READY, after turning on the keyboard mode given.
std::vector<std::string> key_echo_command(const std::string& keyboard_mode) {
  return {"--", "sh", "-c", "stty raw -echo; printf \"$1\"; printf 'READY\\r\\n'; exec cat -v",
          "sh", keyboard_mode};
}

TEST(Hotkey, PressedInsideTheListReachesTheCommandOnce) {
  struct Case {
    const char* name;
    const char* keyboard_mode;  // printf format the command writes first
    const char* hotkey;         // Alt-T as the terminal sends it under that mode
    const char* received;       // what cat -v shows for it
  };
  const Case cases[] = {
      {"legacy", "", "\x1bt", "^[t"},
      {"modifyOtherKeys", "\\033[>4;2m", "\x1b[27;3;116~", "^[[27;3;116~"},
      {"kitty", "\\033[>1u", "\x1b[116;3u", "^[[116;3u"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VelmoSession session;
    auto h = session.start(key_echo_command(c.keyboard_mode));
    ASSERT_TRUE(h->wait_for_row(4, "READY")) << h->screen_dump();

    // Another Alt key and a lone Esc pass straight through.
    h->send("\x1bx");
    ASSERT_TRUE(h->wait_for_row(5, "^[x")) << h->screen_dump();
    h->send(ESC);
    ASSERT_TRUE(h->wait_for_row(5, "^[x^[")) << h->screen_dump();

    h->send(c.hotkey);
    ASSERT_TRUE(h->wait_for([](const PtyHarness& p) { return list_shown(p); })) << h->screen_dump();
    h->send(c.hotkey);
    const std::string expected = std::string("^[x^[") + c.received;
    ASSERT_TRUE(h->wait_for_row(5, expected)) << h->screen_dump();
    // A marker after it: nothing else arrived between, and nothing doubled.
    h->send("Z");
    ASSERT_TRUE(h->wait_for_row(5, expected + "Z")) << h->screen_dump();
    EXPECT_EQ(h->row_text(5), expected + "Z");
    EXPECT_EQ(h->row_text(4), "READY");
  }
}

// Runs a command line in the shell and waits until it has finished: the line
// ends by echoing a marker that only the shell's arithmetic produces, so the
// line's own echo as typed never matches it.
bool run_in_shell(PtyHarness& h, const std::string& line) {
  static int count = 1000;
  const int marker = ++count;
  h.send(line + "; echo \"end-$((" + std::to_string(marker - 1) + "+1))\"\r");
  return h.wait_for_text("end-" + std::to_string(marker));
}

TEST(Hotkey, SecondVelmoWithTheSameKeySaysAlreadyInstalled) {
  VelmoSession session;
  auto h = session.start_shell();
  ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  ASSERT_TRUE(run_in_shell(*h, "\"$VELMO\" -- sh -c 'echo NESTED-$((2+2))'; echo \"again=$?\""))
      << h->screen_dump();
  EXPECT_TRUE(h->screen_contains(BANNER_INSTALLED)) << h->screen_dump();
  EXPECT_TRUE(h->screen_contains("again=0")) << h->screen_dump();
  EXPECT_FALSE(h->screen_contains("NESTED-4")) << "a second copy ran its command";

  // Still only the one copy: its list opens and closes as before.
  ASSERT_TRUE(wait_for_prompt(*h));
  const Snapshot before = h->snapshot();
  h->send(ALT_T);
  ASSERT_TRUE(h->wait_for([](const PtyHarness& p) { return list_shown(p); })) << h->screen_dump();
  h->send(ESC);
  EXPECT_TRUE(wait_for_snapshot(*h, before)) << describe_difference(before, h->snapshot());
}

bool at_inner_prompt(const PtyHarness& p) {
  return p.row_text(p.cursor().row) == "in$" && p.cursor().column == 4;
}

TEST(Hotkey, AnotherKeyNestsASecondCopyWithItsOwnList) {
  VelmoSession session;
  auto h = session.start_shell();
  ASSERT_TRUE(wait_for_prompt(*h)) << h->screen_dump();
  // The inner copy, on F1 (scan code 59), around a shell with its own prompt.
  h->send("PS1='in$ ' \"$VELMO\" I=59 -- sh; echo \"inner=$?\"\r");
  ASSERT_TRUE(h->wait_for_text(BANNER_USER_KEY)) << h->screen_dump();
  ASSERT_TRUE(h->wait_for(at_inner_prompt)) << h->screen_dump();

  // Both copies now answer, each for its own key.
  ASSERT_TRUE(run_in_shell(*h, "\"$VELMO\" I=59; echo \"same-inner=$?\""));
  ASSERT_TRUE(run_in_shell(*h, "\"$VELMO\"; echo \"same-outer=$?\""));
  ASSERT_TRUE(run_in_shell(*h, "echo \"sockets=$(echo \"$VELMO_KIT\" | tr ':' '\\n' | wc -l)\""));
  EXPECT_TRUE(h->screen_contains("same-inner=0")) << h->screen_dump();
  EXPECT_TRUE(h->screen_contains("same-outer=0")) << h->screen_dump();
  EXPECT_TRUE(h->screen_contains("sockets=2")) << h->screen_dump();

  // F1 is the inner copy's hotkey; it opens that copy's list.
  h->send("printf '\\033[H\\033[2J'\r");
  ASSERT_TRUE(h->wait_for([](const PtyHarness& p) { return at_inner_prompt(p) && p.cursor().row == 0; }))
      << h->screen_dump();
  const Snapshot before = h->snapshot();
  h->send("\x1bOP");
  ASSERT_TRUE(h->wait_for([](const PtyHarness& p) { return list_shown(p); })) << h->screen_dump();
  h->send(ESC);
  ASSERT_TRUE(wait_for_snapshot(*h, before)) << describe_difference(before, h->snapshot());

  h->send("exit 4\r");
  ASSERT_TRUE(h->wait_for_text("inner=4")) << h->screen_dump();
}

}  // namespace
}  // namespace velmo::testing
