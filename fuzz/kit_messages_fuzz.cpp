// The lines resident copies exchange when a start-up asks whether it is
// installed already. Input: two hotkeys (a byte each), then two program names
// and a received line, split at zero bytes. A copy must claim the query made
// for its own name and hotkey and no other one (the query is unambiguous also
// for names with blanks or digits), a query is one line, the real program's
// query fits the listener's read, and no line but the installed answer counts
// as a yes. The same line is read as the shell's requests and answers too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437.h"
#include "host/unix/kit/kit_listener.h"
#include "host/unix/kit/kit_protocol.h"
#include "host/unix/wrapper/resident.h"
#include "io/task_record.h"

namespace {

using namespace velmo;

void require(bool condition) {
  if (!condition) std::abort();
}

std::string_view next_part(std::string_view& rest) {
  const std::size_t zero = rest.find('\0');
  const std::string_view part = rest.substr(0, zero);
  rest = zero == std::string_view::npos ? std::string_view{} : rest.substr(zero + 1);
  return part;
}

void check_query(std::uint8_t hotkey, std::string_view name) {
  const std::string query = kit_name_query(hotkey, name);
  require(kit_query_is_mine(query, hotkey, name));
  require(!query.empty() && query.back() == '\n');
  if (name.find('\n') == std::string_view::npos)
    require(std::count(query.begin(), query.end(), '\n') == 1);
  // A query cut short, as by a peer that stops early, is nobody's.
  require(!kit_query_is_mine(std::string_view(query).substr(0, query.size() - 1), hotkey, name));
  require(!kit_answer_is_installed(query));
}

// The shell's requests: an add request is read back only as the one line that
// makes it, a list answer only when it is whole, and a task's text never keeps
// a byte that a record must not hold.
void check_shell_lines(std::uint8_t hotkey, std::string_view name, std::string_view line) {
  if (std::optional<std::string_view> text = kit_add_text(line, hotkey, name)) {
    require(text->find('\n') == std::string_view::npos);
    require(kit_add_request(hotkey, name, *text) == line);
  }
  if (std::optional<std::vector<std::string>> lines = kit_tasks_of(line))
    require(kit_tasks_answer(*lines) == line);
  std::string cp437;
  if (utf8_to_cp437(line, DESCRIPTION_LENGTH, cp437) == Cp437Conversion::CONVERTED) {
    require(cp437.size() <= DESCRIPTION_LENGTH);
    for (char c : cp437) require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  } else {
    require(cp437.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 1024) return 0;
  const std::uint8_t first_hotkey = data[0], second_hotkey = data[1];
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::string_view first_name = next_part(rest), second_name = next_part(rest);
  const std::string_view line = rest;

  check_query(first_hotkey, first_name);
  check_query(second_hotkey, second_name);
  const bool same = first_hotkey == second_hotkey && first_name == second_name;
  require(kit_query_is_mine(kit_name_query(first_hotkey, first_name), second_hotkey, second_name) == same);

  const std::string real_query = kit_name_query(first_hotkey, PROGRAM_NAME);
  require(real_query.size() <= KIT_REQUEST_LIMIT);  // as much as the listener reads

  if (kit_query_is_mine(line, first_hotkey, first_name)) require(line == kit_name_query(first_hotkey, first_name));
  require(kit_answer_is_installed(line) == (line == KIT_ANSWER_INSTALLED));
  require(kit_answer_is_installed(KIT_ANSWER_INSTALLED) && !kit_answer_is_installed(KIT_ANSWER_OTHER));
  check_shell_lines(first_hotkey, first_name, line);
  return 0;
}
