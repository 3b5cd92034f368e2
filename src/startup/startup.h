// The one run from the shell: the command line read into the settings, the banner,
// and the texts of --help and --version. The resident kernel does the rest: it
// prints `messages` and banner_head(), asks whether a copy is installed, prints
// banner_tail() and installs or exits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/velmo_state.h"

namespace velmo {

struct StartupPlan {
  // ShowHelp / ShowVersion: print usage_text() / version_text() and exit 0; the
  // first of --help and --version on the command line decides.
  // AddTask / ListTasks: velmo --add TEXT / --list, which ask the resident copy
  // of this terminal (the one with the I= hotkey) and install nothing.
  enum class Action { Install, ShowHelp, ShowVersion, AddTask, ListTasks } action = Action::Install;
  // The words after the word "--", unchanged: the program to wrap (COMMAND in
  // the usage) and its arguments (empty: $SHELL).
  std::vector<std::string> program;
  // AddTask: the arguments after the argument "--add", joined by single blanks.
  std::string task_text;
  // One line per refused switch ("Invalid switch: ...", a value too long), UTF-8,
  // each ending in "\n", control characters shown as '?'. Empty when all were taken.
  std::string messages;
};

// Start-up steps up to the banner: the help text receives its right arrow, the
// list file's base name is reset to its start, and the switches are read into v
// from left to right. argv[0] is the program name; every other word is split at
// blanks, tabs and 0Ah-0Dh. At most MAX_SWITCHES words before "--" are read as
// switches (--help, --version and --list are not counted and are taken wherever
// they stand before "--"); further words are ignored. An argument "--add" ends
// the switches too: every argument after it is the task's text.
StartupPlan read_arguments(int argc, const char* const* argv, VelmoState& v);
// The same where the switches are all there is, as in a DOS command tail:
// --help, --version, --add, --list and -- are switches like any other word,
// and so invalid ones.
StartupPlan read_switches_only(int argc, const char* const* argv, VelmoState& v);

inline constexpr int MAX_SWITCHES = 31;

// The banner box, 42 columns wide: its first three lines, and its last line, which
// tells whether a copy is already installed or else which key pops the list up.
// UTF-8, each line ending in "\n".
std::string banner_head();
std::string banner_tail(bool already_installed, std::uint8_t hotkey_scan_code);

// What --help and --version print, each line ending in "\n".
std::string usage_text();
std::string version_text();

}  // namespace velmo
