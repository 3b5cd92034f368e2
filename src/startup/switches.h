// Inside the start-up: splitting the program's arguments into words and
// reading one switch.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "startup/startup.h"

namespace velmo {

struct ArgumentWords {
  StartupPlan::Action action = StartupPlan::Action::Install;
  std::vector<std::string> switches;  // the words to read as switches, in order
  std::vector<std::string> program;   // everything after the word "--"
  std::string task_text;              // --add's arguments, joined by blanks
};

// Whether --help, --version, --add, --list and -- are taken for what they
// ask, or read as switches like any other word.
enum class ActionWords { Taken, ReadAsSwitches };

ArgumentWords split_arguments(int argc, const char* const* argv, ActionWords action_words = ActionWords::Taken);

// Reads one switch word into v; answers the message line it gives ("\n"-ended),
// or an empty string when it was taken.
std::string read_switch(std::string_view word, VelmoState& v);

// The argument as it may be printed back to the terminal: at most max_characters
// characters, each control character (C0, DEL, C1) and each byte that is not
// part of valid UTF-8 shown as '?'.
std::string printable_argument(std::string_view argument, std::size_t max_characters);

}  // namespace velmo
