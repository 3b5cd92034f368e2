// A list file of arbitrary bytes through GET and SAVE as the user runs them
// (Shift-F9, Shift-F10), on an in-memory store. Nothing of the file may be
// lost: every record that loads saves back with the same task bytes; a file
// of whole records with their separators saves back byte for byte; and a
// second GET and SAVE changes nothing. SAVE asks before it replaces a file
// of more than 100 records, and is told yes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "commands/commands.h"
#include "editor/key_loop.h"
#include "editor/popup.h"
#include "io/list_record.h"
#include "support/memory_file_store.h"
#include "support/popup_fixture.h"

namespace {

using namespace velmo;

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr KeyStroke SHIFT_F9{0, 0x5C}, SHIFT_F10{0, 0x5D};
constexpr char LIST_NAME[] = "THINGS.2DO";

// The command keys in order; a key asked for beyond them means the command
// stopped at a question or a failure message, which no input should cause.
class CommandKeys final : public KeySource {
 public:
  std::deque<KeyStroke> script;
  int unexpected = 0;

  KeyStroke next_key() override {
    if (script.empty()) {
      ++unexpected;
      return KeyStroke{0x1B, 0x01};  // Esc ends any question
    }
    const KeyStroke key = script.front();
    script.pop_front();
    return key;
  }
  KeyStroke peek_key() override { return script.empty() ? KeyStroke{} : script.front(); }
};

struct Session {
  std::unique_ptr<VelmoState> state = std::make_unique<VelmoState>();
  Screen screen;
  CommandKeys keys;
  velmo::testing::DayClock clock;
  velmo::testing::IdleKernel kernel;
  velmo::testing::MemoryFileStore store;
  Popup popup{*state, screen, keys, clock, kernel, editor_hooks()};

  Session() {
    popup.files = &store;
    start_popup(popup);
  }

  // A command key, and the answer to the question it asks when it asks one.
  void press(KeyStroke key, bool answer_yes = false) {
    keys.script.push_back(key);
    if (answer_yes) keys.script.push_back(KeyStroke{'y', 0x15});
    handle_next_key(popup);
    require(keys.script.empty() && keys.unexpected == 0 && !popup.ended);
  }

  // GET then SAVE of the list file: what the save wrote.
  std::string round(std::string_view file) {
    store.files[LIST_NAME] = std::string(file);
    press(SHIFT_F9);
    // A file of more than 100 records is replaced only when the user says so.
    press(SHIFT_F10, state->list_file_partly_read);
    const auto saved = store.files.find(LIST_NAME);
    require(saved != store.files.end());
    return saved->second;
  }
};

// The records that load: the whole ones and a last piece long enough to hold
// a task byte, at most a table's worth.
std::size_t records_loaded(std::size_t size) {
  const std::size_t whole = size / LIST_RECORD_SIZE;
  const std::size_t piece = size % LIST_RECORD_SIZE >= SEPARATOR_SIZE ? 1 : 0;
  return std::min<std::size_t>(whole + piece, TABLE_ROWS);
}

bool whole_records_with_separators(std::string_view file) {
  if (file.empty() || file.size() % LIST_RECORD_SIZE != 0 ||
      file.size() / LIST_RECORD_SIZE > TABLE_ROWS)
    return false;
  for (std::size_t at = 0; at < file.size(); at += LIST_RECORD_SIZE)
    if (file.substr(at, SEPARATOR_SIZE) != std::string_view(record_separator, SEPARATOR_SIZE))
      return false;
  return true;
}

void check_nothing_lost(std::string_view file, std::string_view saved) {
  const std::size_t loaded = records_loaded(file.size());
  require(saved.size() == std::max<std::size_t>(loaded, 1) * LIST_RECORD_SIZE);
  for (std::size_t k = 0; k < loaded; ++k) {
    const std::size_t at = k * LIST_RECORD_SIZE;
    const std::string_view record = saved.substr(at, LIST_RECORD_SIZE);
    require(record.substr(0, SEPARATOR_SIZE) == std::string_view(record_separator, SEPARATOR_SIZE));
    const std::string_view task = file.substr(at, LIST_RECORD_SIZE).substr(SEPARATOR_SIZE);
    require(record.substr(SEPARATOR_SIZE, task.size()) == task);
  }
  if (whole_records_with_separators(file)) require(saved == file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Larger files only repeat what the first hundred records show.
  if (size > (TABLE_ROWS + 2) * LIST_RECORD_SIZE) return 0;
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  Session session;
  const std::string first = session.round(file);
  check_nothing_lost(file, first);
  require(session.round(first) == first);
  return 0;
}
