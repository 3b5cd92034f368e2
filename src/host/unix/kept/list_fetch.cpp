#include "host/unix/kept/list_fetch.h"

#include <chrono>
#include <optional>
#include <thread>

#include "host/unix/kit/kit_protocol.h"
#include "resident/program_name.h"

namespace velmo {

namespace {

using Clock = std::chrono::steady_clock;

// The holder closes its pop-up and writes the list within milliseconds; a
// holder that is stopped or stuck costs the hotkey this much at most.
constexpr auto HAND_OVER_WAIT = std::chrono::milliseconds(1500);
constexpr auto ASK_DEADLINE = std::chrono::milliseconds(500);
// A holder lets go within a millisecond or two, and the hotkey waits on that:
// it looks every 0.1 ms for that long, then every 2 ms for a holder that
// takes longer (stopped, or busy writing).
constexpr auto QUICK_LOOKS = std::chrono::milliseconds(5);
constexpr auto LOOK_AGAIN = std::chrono::microseconds(100);
constexpr auto SLOW_LOOK_AGAIN = std::chrono::milliseconds(2);

}  // namespace

ListFetch fetch_list(SharedList& shared, const std::string& runtime_directory,
                     std::uint8_t hotkey_scan_code) {
  if (shared.take()) return ListFetch::TAKEN;
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + HAND_OVER_WAIT;
  std::optional<pid_t> asked;
  for (;;) {
    std::optional<pid_t> holder = shared.holder();
    // A holder that names no pop-up holds the list for a moment only.
    if (holder && holder != asked) {
      asked = holder;
      const std::string socket = runtime_directory + "/kit-" + std::to_string(*holder) + ".sock";
      std::optional<std::string> answer = kit_exchange(
          socket, kit_hand_over_request(hotkey_scan_code, PROGRAM_NAME), ASK_DEADLINE);
      if (answer && kit_refusal_of(*answer) == KitRefusal::BUSY) return ListFetch::BUSY;
    }
    if (shared.take()) return ListFetch::TAKEN;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return ListFetch::NO_ANSWER;
    if (now - start < QUICK_LOOKS)
      std::this_thread::sleep_for(LOOK_AGAIN);
    else
      std::this_thread::sleep_for(SLOW_LOOK_AGAIN);
  }
}

}  // namespace velmo
