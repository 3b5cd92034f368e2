// A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) still
// gives the outer terminal back its settings: the handler does only what is
// safe inside a signal handler (tcsetattr of the saved settings, one write of
// a fixed string), then the signal takes its course as it would have.
#pragma once

#include <termios.h>

namespace velmo {

void install_crash_handlers();
// From now on a crash puts these settings back on input_fd and resets output_fd.
void remember_terminal_for_crash(int input_fd, int output_fd, const termios& settings);
// The terminal is back in its settings: a crash leaves it alone.
void forget_terminal_for_crash();
// Whether the pop-up has the terminal (its alternate screen and keyboard modes).
void note_popup_shown(bool shown);

}  // namespace velmo
