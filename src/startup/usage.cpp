/*
 * Supplies the two fixed texts that --help and --version print. Nothing in them is computed from
 * the settings or the constants, so the figures they quote have to be kept in step by hand.
 */
#include "startup/startup.h"

namespace velmo {

// The 40 characters for F= and D= are NAME_LENGTH_LIMIT in command_line.cpp, and the default 20
// for I= is ALT_T_SCAN_CODE, 0x14, in banner.cpp. A directory typed without its closing backslash
// can have only 39 characters, because the added one counts. In the example, C=23 is 0x17:
// background 1, blue, and foreground 7, white.
std::string usage_text() {
  return "Usage: velmo [SWITCHES] [-- COMMAND [ARG...]]\n"
         "\n"
         "A pop-up to-do list that stays resident around COMMAND (default: $SHELL,\n"
         "else /bin/sh), run in a new pseudo-terminal. The hotkey (Alt-T unless I=\n"
         "says otherwise) pops the list up over whatever COMMAND shows.\n"
         "\n"
         "Switches (the letter in either case, no blanks inside):\n"
         "  T=T        show the total estimated time on the status line\n"
         "  F=FILE     the list file, loaded at the first pop-up (at most 40 characters)\n"
         "  D=DIR      the directory of the list file (at most 40 characters with the\n"
         "             closing backslash, which is added when missing)\n"
         "  C=N        colours: N is a decimal PC attribute for normal text; highlighted\n"
         "             text has its colours exchanged (C=23: white on blue)\n"
         "  I=N        the hotkey: the key that arrives with ASCII code 0 and the decimal\n"
         "             scan code N (I=59 is F1; the default 20 is Alt-T)\n"
         "  --help     show this text and exit\n"
         "  --version  show the version and exit\n"
         "  --         ends the switches: what follows is COMMAND with its arguments\n"
         "\n"
         "Environment:\n"
         "  VELMO_PRINTER  where PRINT goes: a file or device to append to, or |COMMAND\n"
         "                 to pipe the report into (default: |lp)\n"
         "  VELMO_DRIVE_X  the directory that drive letter X: stands for in file names\n"
         "  XDG_STATE_HOME where unsaved changes are rescued (see below)\n"
         "\n"
         "When velmo ends (COMMAND's exit, a signal, the terminal going away) with\n"
         "a list that differs from the one last loaded or saved, it first writes the\n"
         "list to a new file in $XDG_STATE_HOME/velmo/ (default ~/.local/state/velmo/),\n"
         "named after the list file and the time, e.g. THINGS-20261224-0905.2DO,\n"
         "and says where.\n"
         "\n"
         "Exit status: that of COMMAND; 0 when a copy with the same hotkey is already\n"
         "installed, and after --help or --version; 1 when velmo cannot start.\n";
}

// Ends in a newline like usage_text(), so a caller can print it as it stands.
std::string version_text() { return "velmo 0.1.0\n"; }

}  // namespace velmo
