// The command line as the shell hands it over: fuzzer-made words (split at
// zero bytes, the program name first) read into a fresh state. Whatever the
// words, the settings' names stay terminated within their buffers, every
// message is one printable line of at most 79 characters, the words after a
// whole "--" reach the program to wrap untouched, and words split inside one argument read
// exactly as the same words given one argument each.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/utf8.h"
#include "startup/switches.h"
#include "startup/startup.h"

namespace {

using namespace velmo;

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr std::string_view SEPARATORS = " \t\n\v\f\r";
constexpr std::size_t MESSAGE_WIDTH = 79;

struct Reading {
  StartupPlan plan;
  std::unique_ptr<VelmoState> state = std::make_unique<VelmoState>();
};

Reading read(const std::vector<std::string>& words) {
  std::vector<const char*> argv{"velmo"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  Reading reading;
  reading.plan = read_arguments(static_cast<int>(argv.size()), argv.data(), *reading.state);
  return reading;
}

// Characters of printable UTF-8, or -1 when the text is not that.
long printable_characters(std::string_view text) {
  long characters = 0;
  while (!text.empty()) {
    const Utf8Sequence sequence = utf8_sequence(text);
    if (sequence.kind != Utf8Sequence::Kind::Valid) return -1;
    const char32_t c = sequence.code_point;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return -1;
    text.remove_prefix(sequence.length);
    ++characters;
  }
  return characters;
}

void check_messages(std::string_view messages) {
  while (!messages.empty()) {
    const std::size_t end = messages.find('\n');
    require(end != std::string_view::npos);
    const long characters = printable_characters(messages.substr(0, end));
    require(characters > 0 && static_cast<std::size_t>(characters) <= MESSAGE_WIDTH);
    messages.remove_prefix(end + 1);
  }
}

template <std::size_t N>
bool terminated(const std::array<char, N>& buffer) {
  return buffer[N - 1] == '\0';
}

void check_settings(const VelmoState& v) {
  const Settings& s = v.settings;
  require(terminated(s.default_list_file) && terminated(s.list_directory));
  const std::string_view directory = s.list_directory.data();
  require(directory.empty() || directory.back() == '\\');
  require(s.highlight_attribute == highlight_for(s.normal_attribute));
  require(s.base_name_offset == 0);
}

bool same_reading(const Reading& a, const Reading& b) {
  const Settings &x = a.state->settings, &y = b.state->settings;
  return a.plan.action == b.plan.action && a.plan.messages == b.plan.messages &&
         a.plan.program == b.plan.program && x.normal_attribute == y.normal_attribute &&
         x.highlight_attribute == y.highlight_attribute && x.hotkey_scan_code == y.hotkey_scan_code &&
         x.total_time_mode == y.total_time_mode && x.default_list_file == y.default_list_file &&
         x.list_directory == y.list_directory &&
         a.state->editor.list_file_state == b.state->editor.list_file_state;
}

std::vector<std::string> words_of(std::string_view input) {
  std::vector<std::string> words;
  for (;;) {
    const std::size_t zero = input.find('\0');
    words.emplace_back(input.substr(0, zero));
    if (zero == std::string_view::npos) return words;
    input.remove_prefix(zero + 1);
  }
}

// The switch words as the start-up splits them, each an argument of its own;
// empty when that would not mean the same (a "--" that would become whole).
std::vector<std::string> split_apart(const std::vector<std::string>& arguments, bool& same_meaning) {
  std::vector<std::string> words;
  same_meaning = true;
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    std::string_view rest = argument;
    for (std::size_t start = rest.find_first_not_of(SEPARATORS); start != std::string_view::npos;) {
      const std::size_t end = std::min(rest.find_first_of(SEPARATORS, start), rest.size());
      words.emplace_back(rest.substr(start, end - start));
      if (words.back() == "--") same_meaning = false;
      start = rest.find_first_not_of(SEPARATORS, end);
    }
  }
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::vector<std::string> arguments =
      words_of(std::string_view(reinterpret_cast<const char*>(data), size));
  const Reading reading = read(arguments);
  check_messages(reading.plan.messages);
  check_settings(*reading.state);

  std::vector<std::string> after_dashes;
  for (std::size_t k = 0; k < arguments.size(); ++k)
    if (arguments[k] == "--") {
      after_dashes.assign(arguments.begin() + static_cast<std::ptrdiff_t>(k) + 1, arguments.end());
      break;
    }
  require(reading.plan.program == after_dashes);

  bool same_meaning = false;
  std::vector<std::string> apart = split_apart(arguments, same_meaning);
  if (same_meaning) {
    apart.push_back("--");
    apart.insert(apart.end(), after_dashes.begin(), after_dashes.end());
    require(same_reading(reading, read(apart)));
  }

  // The printable form alone, at every width a message may give it.
  const std::size_t width = size == 0 ? 0 : data[0] % (MESSAGE_WIDTH + 1);
  const std::string shown = printable_argument(arguments.back(), width);
  const long characters = shown.empty() ? 0 : printable_characters(shown);
  require(characters >= 0 && static_cast<std::size_t>(characters) <= width);
  return 0;
}
