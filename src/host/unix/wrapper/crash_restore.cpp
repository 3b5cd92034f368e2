#include "host/unix/wrapper/crash_restore.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <initializer_list>

namespace velmo {

namespace {

constexpr std::initializer_list<int> CRASH_SIGNALS = {SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                                                      SIGABRT, SIGTRAP, SIGSYS};

// The pop-up's keyboard modes and its alternate screen (or the one of the
// program under it: either way the shell wants its main screen back).
constexpr char POPUP_OFF[] = "\x1b[<u\x1b[>4m\x1b[?1049l";
constexpr char PEN_AND_CURSOR[] = "\x1b[0m\x1b[?25h";

// Process-wide by nature: the handler can reach nothing else.
termios crash_settings{};
volatile std::sig_atomic_t crash_input_fd = -1;
volatile std::sig_atomic_t crash_output_fd = -1;
volatile std::sig_atomic_t popup_shown = 0;
constexpr int CRASH_TABLE = 1 + std::max(CRASH_SIGNALS);
struct sigaction previous_actions[CRASH_TABLE];
alignas(16) char alternate_stack[64 * 1024];

void write_fixed(int fd, const char* text, std::size_t length) {
  [[maybe_unused]] ssize_t ignored = ::write(fd, text, length);
}

void on_crash(int sig, siginfo_t* info, void*) {
  const int output = crash_output_fd;
  if (output >= 0) {
    if (popup_shown != 0) write_fixed(output, POPUP_OFF, sizeof POPUP_OFF - 1);
    write_fixed(output, PEN_AND_CURSOR, sizeof PEN_AND_CURSOR - 1);
  }
  const int input = crash_input_fd;
  if (input >= 0) ::tcsetattr(input, TCSANOW, &crash_settings);
  // The action that was there before (the default, or a sanitizer's report).
  struct sigaction previous = previous_actions[sig];
  if (previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
  ::sigaction(sig, &previous, nullptr);
  // A fault happens again as soon as the handler returns; a sent signal is
  // sent again, to be taken when the handler returns.
  if (info == nullptr || info->si_code <= 0) ::raise(sig);
}

}  // namespace

void install_crash_handlers() {
  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  ::sigaltstack(&stack, nullptr);  // a stack overflow still gets its handler run

  struct sigaction action {};
  action.sa_sigaction = on_crash;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int sig : CRASH_SIGNALS) ::sigaction(sig, &action, &previous_actions[sig]);
}

void remember_terminal_for_crash(int input_fd, int output_fd, const termios& settings) {
  crash_settings = settings;
  crash_output_fd = output_fd;
  crash_input_fd = input_fd;
}

void forget_terminal_for_crash() {
  crash_input_fd = -1;
  crash_output_fd = -1;
}

void note_popup_shown(bool shown) { popup_shown = shown ? 1 : 0; }

}  // namespace velmo
