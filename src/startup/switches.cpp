#include "startup/switches.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>

#include "console/utf8.h"

namespace velmo {

namespace {

// Blanks, tabs and 0Ah-0Dh separate words even inside one argument of the shell.
constexpr std::string_view SEPARATORS = " \t\n\v\f\r";

// A message keeps to the 79 characters of the 80-byte text_buffer it belongs in:
// "Invalid switch: " leaves room for 63 characters of the argument.
constexpr std::size_t MESSAGE_WIDTH = 79;
constexpr std::string_view INVALID_SWITCH = "Invalid switch: ";
constexpr std::string_view FILE_NAME_TOO_LONG = "File name too long: ";
constexpr std::string_view DIRECTORY_TOO_LONG = "Directory too long: ";

constexpr std::size_t NAME_LENGTH_LIMIT = FILE_NAME_BUFFER - 1;

std::string message_line(std::string_view prefix, std::string_view word) {
  std::string line(prefix);
  line += printable_argument(word, MESSAGE_WIDTH - prefix.size());
  line += '\n';
  return line;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The decimal number at the end of the value, read backwards up to the first
// non-digit, in 16-bit arithmetic: C=2x3 is 3, C=65559 is 23, no digit is 0.
std::uint16_t trailing_number(std::string_view value) {
  std::uint16_t number = 0;
  std::uint16_t place = 1;
  for (auto it = value.rbegin(); it != value.rend() && is_digit(*it); ++it) {
    number = static_cast<std::uint16_t>(number + (*it - '0') * place);
    place = static_cast<std::uint16_t>(place * 10);
  }
  return number;
}

void store_text(std::array<char, FILE_NAME_BUFFER>& buffer, std::string_view text) {
  assert(text.size() < buffer.size());
  buffer.fill('\0');
  std::copy(text.begin(), text.end(), buffer.begin());
}

// Each reader gets the value after "X=" and the whole word for its messages.
using SwitchReader = std::string (*)(std::string_view value, std::string_view word, VelmoState& v);

// Only switching on: the total time is off by default and T= cannot turn it off.
std::string read_total_time(std::string_view value, std::string_view, VelmoState& v) {
  if (!value.empty() && ascii_upper(value.front()) == 'T') v.settings.total_time_mode = 1;
  return {};
}

// A name cut to fit would silently name another file, so a long one is refused.
std::string read_list_file(std::string_view value, std::string_view word, VelmoState& v) {
  if (value.size() > NAME_LENGTH_LIMIT) return message_line(FILE_NAME_TOO_LONG, word);
  store_text(v.settings.default_list_file, value);
  v.editor.list_file_state = LOAD_AT_FIRST_POPUP;
  return {};
}

std::string read_directory(std::string_view value, std::string_view word, VelmoState& v) {
  const bool ends_in_backslash = !value.empty() && value.back() == '\\';
  const std::size_t length = value.size() + (ends_in_backslash ? 0 : 1);
  if (length > NAME_LENGTH_LIMIT) return message_line(DIRECTORY_TOO_LONG, word);
  store_text(v.settings.list_directory, value);
  if (!ends_in_backslash) v.settings.list_directory[value.size()] = '\\';
  return {};
}

std::string read_colour(std::string_view value, std::string_view, VelmoState& v) {
  const std::uint16_t number = trailing_number(value);
  if (number == 0) return {};
  const auto normal = static_cast<std::uint8_t>(number & 0x7F);
  v.settings.normal_attribute = normal;
  v.settings.highlight_attribute = highlight_for(normal);
  // Both screens show the new colours from the first pop-up on.
  recolour_images(v, normal);
  return {};
}

std::string read_invocation_key(std::string_view value, std::string_view, VelmoState& v) {
  const std::uint16_t number = trailing_number(value);
  if (number == 0) return {};
  v.settings.hotkey_scan_code = static_cast<std::uint8_t>(number & 0xFF);
  return {};
}

struct SwitchRow {
  char letter;
  SwitchReader read;
};

constexpr std::array<SwitchRow, 5> SWITCH_TABLE{{
    {'T', read_total_time},
    {'F', read_list_file},
    {'D', read_directory},
    {'C', read_colour},
    {'I', read_invocation_key},
}};

bool is_control(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

// --help, --version and --list, wherever they stand: the first one decides.
bool action_word(std::string_view word, ArgumentWords& words) {
  StartupPlan::Action action;
  if (word == "--help") action = StartupPlan::Action::ShowHelp;
  else if (word == "--version") action = StartupPlan::Action::ShowVersion;
  else if (word == "--list") action = StartupPlan::Action::ListTasks;
  else return false;
  if (words.action == StartupPlan::Action::Install) words.action = action;
  return true;
}

void append_split(std::string_view argument, ArgumentWords& words, std::size_t& switches_seen,
                  ActionWords action_words) {
  std::size_t start = argument.find_first_not_of(SEPARATORS);
  while (start != std::string_view::npos) {
    const std::size_t end = std::min(argument.find_first_of(SEPARATORS, start), argument.size());
    const std::string_view word = argument.substr(start, end - start);
    start = argument.find_first_not_of(SEPARATORS, end);
    if (action_words == ActionWords::Taken && action_word(word, words)) continue;
    if (switches_seen++ < MAX_SWITCHES) words.switches.emplace_back(word);
  }
}

}  // namespace

ArgumentWords split_arguments(int argc, const char* const* argv, ActionWords action_words) {
  ArgumentWords words;
  std::size_t switches_seen = 0;
  for (int k = 1; k < argc; ++k) {
    if (action_words == ActionWords::ReadAsSwitches) {
      append_split(argv[k], words, switches_seen, action_words);
      continue;
    }
    // Only a whole argument "--" ends the switches: what follows must reach
    // COMMAND exactly as the shell split it.
    if (std::string_view(argv[k]) == "--") {
      words.program.assign(argv + k + 1, argv + argc);
      break;
    }
    // The text is the shell's words as they came, blanks and all: a task is
    // never split into switches.
    if (std::string_view(argv[k]) == "--add") {
      if (words.action == StartupPlan::Action::Install) {
        words.action = StartupPlan::Action::AddTask;
        for (int t = k + 1; t < argc; ++t) {
          if (t > k + 1) words.task_text += ' ';
          words.task_text += argv[t];
        }
      }
      break;
    }
    append_split(argv[k], words, switches_seen, action_words);
  }
  return words;
}

std::string read_switch(std::string_view word, VelmoState& v) {
  if (word.size() >= 2 && word[1] == '=') {
    const char letter = ascii_upper(word[0]);
    for (const SwitchRow& row : SWITCH_TABLE)
      if (row.letter == letter) return row.read(word.substr(2), word, v);
  }
  return message_line(INVALID_SWITCH, word);
}

std::string printable_argument(std::string_view argument, std::size_t max_characters) {
  std::string shown;
  std::size_t at = 0;
  for (std::size_t characters = 0; at < argument.size() && characters < max_characters;
       ++characters) {
    const Utf8Sequence sequence = utf8_sequence(argument.substr(at));
    if (sequence.kind != Utf8Sequence::Kind::Valid || is_control(sequence.code_point)) {
      shown += '?';
      at += sequence.kind == Utf8Sequence::Kind::Valid ? sequence.length : 1;
    } else {
      shown.append(argument.substr(at, sequence.length));
      at += sequence.length;
    }
  }
  return shown;
}

}  // namespace velmo
