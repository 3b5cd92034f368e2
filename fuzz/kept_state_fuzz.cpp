// A kept state of arbitrary bytes, as a damaged disk or another program could
// leave one: it decodes whole or not at all, what decodes encodes back to the
// same bytes, and a pop-up runs on it, keys and all, without reaching outside
// its tables. The input is tried as it stands, and as the payload of a file
// whose header and sum are right, so that the checks behind the sum are
// reached at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "commands/commands.h"
#include "editor/key_loop.h"
#include "editor/popup.h"
#include "host/unix/kept/kept_format.h"
#include "support/popup_fixture.h"

namespace {

using namespace velmo;

void require(bool condition) {
  if (!condition) std::abort();
}

// Moves, typing, a new task and a deleted one, a field over, Esc: what the
// cursor and the table words steer.
class ScriptKeys final : public KeySource {
 public:
  std::deque<KeyStroke> script{{0, 0x50},   {0, 0x51},   {0, 0x75}, {0, 0x48}, {0, 0x77},
                               {'x', 0x2D}, {0x0A, 0x1C}, {9, 0x0F}, {'7', 0x08}, {0x7F, 0x0E},
                               {0, 0x4F},   {0x1B, 0x01}};
  KeyStroke next_key() override {
    if (script.empty()) return KeyStroke{'n', 0x31};  // No to any question
    const KeyStroke key = script.front();
    script.pop_front();
    return key;
  }
  KeyStroke peek_key() override { return script.empty() ? KeyStroke{} : script.front(); }
};

// The payload in a file of this version with the right size and sum.
std::vector<char> wrapped(std::span<const char> payload) {
  std::vector<char> file;
  begin_kept_file(0, file);
  file.insert(file.end(), payload.begin(), payload.end());
  seal_kept_file(file);
  return file;
}

void try_file(std::span<const char> file) {
  auto kept = std::make_unique<KeptState>();
  std::time_t changed_at = 0;
  if (decode_kept_state(file, *kept, changed_at) != KeptDecoding::DECODED) return;
  std::vector<char> again;
  encode_kept_state(*kept, changed_at, again);
  require(std::equal(again.begin(), again.end(), file.begin(), file.end()));

  auto state = std::make_unique<VelmoState>();
  state_from_kept(*kept, *state);
  state->editor.list_file_state = LIST_NOT_FILED;  // no file store behind this pop-up
  Screen screen;
  ScriptKeys keys;
  velmo::testing::DayClock clock;
  velmo::testing::IdleKernel kernel;
  Popup popup{*state, screen, keys, clock, kernel, editor_hooks()};
  start_popup(popup);
  for (int key = 0; key < 16 && !popup.ended; ++key) handle_next_key(popup);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  const std::span<const char> input(reinterpret_cast<const char*>(data), size);
  try_file(input);
  try_file(wrapped(input));
  return 0;
}
