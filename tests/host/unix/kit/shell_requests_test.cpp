/*
 * Tests how a shell command reaches the task list of a resident copy, from the text of the
 * requests and answers up to a real socket. The first tests build and parse single lines, the next
 * run ListRequests on a list in memory and on one shared through a state directory, and the last
 * put a KitListener in front, which decides whether a request is passed on. Expected answers
 * mostly come from the same helpers the code uses, while a few literal strings pin down the format
 * itself.
 */
#include "host/unix/kit/shell_requests.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "editor/task_table.h"
#include "host/unix/kit/kit_protocol.h"
#include "support/memory_console.h"
#include "support/temp_dir.h"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// The 8 matches the eight characters of the name, and the hotkey 0x14 is written in decimal as 20.
// The trailing spaces of the text belong to it and must survive.
TEST(ShellRequestLines, AnAddRequestIsReadOnlyByItsOwnCopy) {
  const std::string mine = kit_add_request(0x14, "ZefVELMO", "Buy milk  ");
  EXPECT_EQ(mine, "ADD 8 ZefVELMO 20 Buy milk  \n");
  // nullopt means the request is not for this copy or is malformed. An empty text is a valid
  // request at this stage; refusing blank text is left to ListRequests.
  const struct {
    const char* name;
    std::string request;
    std::optional<std::string_view> text;
  } cases[] = {
      {"its own", mine, "Buy milk  "},
      {"empty text", kit_add_request(0x14, "ZefVELMO", ""), ""},
      {"another hotkey", kit_add_request(59, "ZefVELMO", "x"), std::nullopt},
      {"another name", kit_add_request(0x14, "ZefVELMOX", "x"), std::nullopt},
      {"no newline", mine.substr(0, mine.size() - 1), std::nullopt},
      {"a second line", "ADD 8 ZefVELMO 20 a\nb\n", std::nullopt},
      {"the name query", kit_name_query(0x14, "ZefVELMO"), std::nullopt},
      {"the list", kit_list_request(0x14, "ZefVELMO"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kit_add_text(c.request, 0x14, "ZefVELMO"), c.text);
  }
  EXPECT_TRUE(kit_list_is_mine("LIST 8 ZefVELMO 20\n", 0x14, "ZefVELMO"));
  EXPECT_FALSE(kit_list_is_mine("LIST 8 ZefVELMO 59\n", 0x14, "ZefVELMO"));
}

// The count in the first line lets the reader notice a cut-off answer: "TASKS 3" followed by two
// lines is rejected as a whole, not returned as a shorter list.
TEST(ShellAnswerLines, TheListIsTakenOnlyWhole) {
  using Lines = std::vector<std::string>;
  const Lines two{"01/02   A1   one", "\xE2\x94\x80 two"};
  EXPECT_EQ(kit_tasks_answer(two), "TASKS 2\n01/02   A1   one\n\xE2\x94\x80 two\n");
  // An empty vector and nullopt differ here: "TASKS 0" is a good answer with no tasks. "TASKS
  // 2\na\nb" has both lines, but without the final newline the last one may be incomplete.
  const struct {
    const char* name;
    std::string answer;
    std::optional<Lines> lines;
  } cases[] = {
      {"whole", kit_tasks_answer(two), two},
      {"no tasks", "TASKS 0\n", Lines{}},
      {"a line missing", "TASKS 3\na\nb\n", std::nullopt},
      {"the last line cut short", "TASKS 2\na\nb", std::nullopt},
      {"a line too many", "TASKS 1\na\nb\n", std::nullopt},
      {"no count", "TASKS \na\n", std::nullopt},
      {"a refusal", kit_refusal_answer(KitRefusal::LIST_FULL), std::nullopt},
      {"another copy's no", std::string(KIT_ANSWER_OTHER), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kit_tasks_of(c.answer), c.lines);
  }
  // A round trip for the refusals named here; a new KitRefusal value is not checked until it is
  // added to this list by hand.
  for (KitRefusal why : {KitRefusal::LIST_FULL, KitRefusal::POPUP_OPEN, KitRefusal::CONTROL_IN_TEXT,
                         KitRefusal::NO_GLYPH, KitRefusal::EMPTY_TEXT, KitRefusal::NOT_LOADED,
                         KitRefusal::BUSY, KitRefusal::NOT_HOLDING})
    EXPECT_EQ(kit_refusal_of(kit_refusal_answer(why)), why);
  EXPECT_EQ(kit_refusal_of(KIT_ANSWER_ADDED), std::nullopt);
}

// A resident copy's list as the requests find it between pop-ups.
struct ResidentList {
  std::unique_ptr<VelmoState> v = std::make_unique<VelmoState>();
  testing::FixedClock clock;
  bool popup_open = false;
  // Declared last because its initializer uses v and clock, and members are initialized in order
  // of declaration. The null pointer means no SharedList, so requests work on the state in memory.
  // The lambda holds this, so the object must stay where it was built.
  ListRequests requests{*v, clock, nullptr, [this] { return popup_open; }};
};

TEST(ListRequests, AnOpenPopupOrABadTextChangesNothing) {
  ResidentList list;
  EXPECT_EQ(list.requests.add_task("Buy milk"), KIT_ANSWER_ADDED);
  // A lone \xE9 is not valid UTF-8 and gets the same refusal as a control character, while
  // \xE2\x98\x83 is valid UTF-8 and fails only for want of a glyph.
  const struct {
    const char* name;
    bool popup_open;
    std::string text;
    KitRefusal why;
  } cases[] = {
      {"popped up", true, "Buy bread", KitRefusal::POPUP_OPEN},
      {"an escape", false, "\x1b]0;title\x07", KitRefusal::CONTROL_IN_TEXT},
      {"not UTF-8", false, "caf\xE9", KitRefusal::CONTROL_IN_TEXT},
      {"no CP437 glyph", false, "\xE2\x98\x83", KitRefusal::NO_GLYPH},
      {"blank", false, "  ", KitRefusal::EMPTY_TEXT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The lambda in ResidentList reads this flag when asked, so setting it is enough to open or
    // close the pop-up.
    list.popup_open = c.popup_open;
    EXPECT_EQ(list.requests.add_task(c.text), kit_refusal_answer(c.why));
    // A new state already holds one task, and "Buy milk" made it two.
    EXPECT_EQ(list.v->editor.task_count, 2);
  }
  list.popup_open = true;
  EXPECT_EQ(list.requests.list_tasks(), kit_refusal_answer(KitRefusal::POPUP_OPEN));
}

// The added text takes six columns but eight bytes, so the padding must be counted in characters:
// 15 + 6 + 44 = 65, where the time starts. For the second row, 15 + 24 + 26 gives 65 as well.
TEST(ListRequests, TheListComesAsUtf8InItsColumns) {
  ResidentList list;
  EXPECT_EQ(list.requests.add_task("Caf\xC3\xA9 \xC2\xBD"), KIT_ANSWER_ADDED);  // "Café ½"
  std::optional<std::vector<std::string>> lines = kit_tasks_of(list.requests.list_tasks());
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 2u);
  // Columns 2-77 of the list's row: date, priority at 10, description at 15, time at 65, due at 73.
  EXPECT_EQ((*lines)[0], "12/21" + std::string(8, ' ') + "Caf\xC3\xA9 \xC2\xBD" +
                             std::string(44, ' ') + "00:00   12/21");
  EXPECT_EQ((*lines)[1], "12/21   A1*  Update Things-To-Do List" + std::string(26, ' ') +
                             "00:15   12/21");
  // A list still waiting to be loaded must be refused, or the shell would take what is in memory
  // for the user's real list.
  list.v->editor.list_file_state = LOAD_AT_FIRST_POPUP;
  EXPECT_EQ(list.requests.list_tasks(), kit_refusal_answer(KitRefusal::NOT_LOADED));
}

// Two copies of the user's, one state directory: each request takes the list
// from disk and puts it back, so what one adds the other lists.
struct SharingCopy {
  std::unique_ptr<VelmoState> v = std::make_unique<VelmoState>();
  testing::FixedClock clock;
  SharedList shared;
  bool will_hand_over = false;
  // The pop-up test is fixed to false, so a POPUP_OPEN refusal from such a copy can only come from
  // the shared list being held elsewhere.
  ListRequests requests{*v, clock, &shared, [] { return false; },
                        [this] { return will_hand_over; }};
  explicit SharingCopy(const KeptPlace& place) : shared(*v, place) {}
};

TEST(ListRequests, CopiesShareTheListThroughTheKeptState) {
  testing::TempDir dir;
  const std::string state_home = dir / "state";
  const KeptPlace place{state_home.c_str(), nullptr, ::getuid()};
  // Both copies live on the heap and are never moved, because their requests keep pointers and
  // lambdas into them.
  auto a = std::make_unique<SharingCopy>(place);
  auto b = std::make_unique<SharingCopy>(place);
  EXPECT_EQ(a->shared.start(1000), "");
  // The message from the second start is a notice, not a failure: the copy goes on to serve
  // requests below.
  EXPECT_NE(b->shared.start(1000).find("shares the list"), std::string::npos);
  EXPECT_EQ(a->requests.add_task("Buy milk"), KIT_ANSWER_ADDED);
  EXPECT_EQ(b->requests.add_task("Buy bread"), KIT_ANSWER_ADDED);
  std::optional<std::vector<std::string>> lines = kit_tasks_of(a->requests.list_tasks());
  ASSERT_TRUE(lines);
  // The starting task plus one from each copy; the added ones keep the order they came in,
  // whichever copy took them.
  ASSERT_EQ(lines->size(), 3u);
  EXPECT_NE((*lines)[0].find("Buy milk"), std::string::npos);
  EXPECT_NE((*lines)[1].find("Buy bread"), std::string::npos);

  // A pop-up in one copy holds the list: the other's requests leave it alone.
  ASSERT_TRUE(a->shared.take());
  EXPECT_EQ(b->requests.add_task("Buy eggs"), kit_refusal_answer(KitRefusal::POPUP_OPEN));
  EXPECT_EQ(b->requests.list_tasks(), kit_refusal_answer(KitRefusal::POPUP_OPEN));
  a->shared.put_back(2000);
  EXPECT_EQ(b->requests.add_task("Buy eggs"), KIT_ANSWER_ADDED);
  // The starting task, milk, bread and eggs make four. The refused "Buy eggs" was not queued, or
  // there would be five.
  EXPECT_EQ(a->requests.list_tasks().substr(0, 8), "TASKS 4\n");

  // The callback's result decides the answer: false gives NOT_HOLDING, true gives CLOSING.
  EXPECT_EQ(a->requests.hand_over_list(), kit_refusal_answer(KitRefusal::NOT_HOLDING));
  a->will_hand_over = true;
  EXPECT_EQ(a->requests.hand_over_list(), KIT_ANSWER_CLOSING);
}

// Requests that the listener does not route to the list must never reach it.
class CountingRequests final : public KitShellRequests {
 public:
  // Raised by each of the three overrides, so a request that slips through shows even if its
  // answer looks right.
  int calls = 0;
  std::string add_task(std::string_view) override { return ++calls, std::string(KIT_ANSWER_ADDED); }
  std::string list_tasks() override { return ++calls, kit_tasks_answer({}); }
  std::string hand_over_list() override { return ++calls, std::string(KIT_ANSWER_CLOSING); }
};

// The installed check belongs to the terminal; the list to every terminal of
// the user (the listener accepts no other user's connection at all).
TEST(KitListenerShell, TheListIsServedToAnyCallerTheNameQueryOnlyOnThisTerminal) {
  char pattern[] = "/tmp/velmo-shell-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  CountingRequests requests;
  // Captured by reference, so flipping it later changes what the check says without building a new
  // listener.
  bool on_terminal = false;
  KitListener listener(dir + "/s.sock", 0x14, "ZefVELMO");
  listener.check_callers_with([&](pid_t) { return on_terminal; });
  EXPECT_EQ(listener.answer(kit_list_request(0x14, "ZefVELMO"), 1), KIT_ANSWER_OTHER)
      << "no requests served yet";
  listener.serve_shell_with(&requests);
  EXPECT_EQ(listener.answer(kit_name_query(0x14, "ZefVELMO"), 1), KIT_ANSWER_OTHER);
  EXPECT_EQ(listener.answer(kit_add_request(59, "ZefVELMO", "x"), 1), KIT_ANSWER_OTHER);
  EXPECT_EQ(listener.answer(kit_hand_over_request(59, "ZefVELMO"), 1), KIT_ANSWER_OTHER);
  EXPECT_EQ(listener.answer(kit_list_request(0x14, "OtherPRG"), 1), KIT_ANSWER_OTHER);
  // Wrong hotkey, wrong name and the name query have all been turned away by the listener itself.
  EXPECT_EQ(requests.calls, 0);
  // on_terminal is still false here, so these three succeed without the terminal check.
  EXPECT_EQ(listener.answer(kit_add_request(0x14, "ZefVELMO", "x"), 1), KIT_ANSWER_ADDED);
  EXPECT_EQ(listener.answer(kit_list_request(0x14, "ZefVELMO"), 1), "TASKS 0\n");
  EXPECT_EQ(listener.answer(kit_hand_over_request(0x14, "ZefVELMO"), 1), KIT_ANSWER_CLOSING);
  EXPECT_EQ(requests.calls, 3);
  on_terminal = true;
  EXPECT_EQ(listener.answer(kit_name_query(0x14, "ZefVELMO"), 1), KIT_ANSWER_INSTALLED);
  std::filesystem::remove_all(dir);
}

// The longest answer crosses a real socket whole, however the copy's writes split it.
TEST(KitListenerShell, AFullListCrossesTheSocket) {
  char pattern[] = "/tmp/velmo-shell-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  ResidentList list;
  // 99 additions and the starting task fill the list to 100. Each text is 48 letters and one
  // three-byte character, 49 columns but 51 bytes.
  for (int k = 0; k < 99; ++k)
    ASSERT_EQ(list.requests.add_task(std::string(48, static_cast<char>('A' + k % 26)) + "\xE2\x95\x90"),
              KIT_ANSWER_ADDED);
  KitListener listener(dir + "/s.sock", 0x14, "ZefVELMO");
  // find_installed below needs this check to accept; the list request would not.
  listener.check_callers_with([](pid_t) { return true; });
  listener.serve_shell_with(&list.requests);
  std::atomic<bool> stop{false};
  std::thread pump([&] {
    pollfd fds[1 + KIT_MAX_CONNECTIONS];
    while (!stop) {
      fds[0] = {listener.fd(), POLLIN, 0};
      KitPollSlots slots(fds + 1, KIT_MAX_CONNECTIONS);
      listener.fill_poll(slots);
      // When poll fails it may leave revents unset, and serve would act on stale values. The 20 ms
      // timeout also bounds how long the loop takes to see stop.
      if (::poll(fds, std::size(fds), 20) <= 0)
        for (pollfd& fd : fds) fd.revents = 0;
      listener.serve(fds[0].revents, slots);
    }
  });
  std::optional<std::string> path = find_installed(0x14, "ZefVELMO", listener.path().c_str());
  ASSERT_EQ(path, listener.path());
  std::optional<std::string> answer = kit_exchange(*path, kit_list_request(0x14, "ZefVELMO"), 5s);
  // The pump is joined before the asserts below, since a failed one returns from the test and
  // destroying a running std::thread ends the program. From here on this thread can use the list
  // directly.
  stop = true;
  pump.join();
  ASSERT_TRUE(answer);
  std::optional<std::vector<std::string>> lines = kit_tasks_of(*answer);
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->size(), 100u);
  EXPECT_EQ(list.requests.add_task("one more"), kit_refusal_answer(KitRefusal::LIST_FULL));
  // With nobody at the path the result is nullopt, distinct from an empty answer.
  EXPECT_EQ(kit_exchange(dir + "/dead.sock", "LIST\n", 1s), std::nullopt);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velmo
