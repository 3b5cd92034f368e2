// velmo: start-up. Reads the switches, shows the banner, and either reports the
// copy already resident or becomes resident around COMMAND; or, for --add and
// --list, asks the copy of this terminal.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "host/unix/kit/kit_protocol.h"
#include "host/unix/kit/runtime_dir.h"
#include "host/unix/kit/shell_client.h"
#include "host/unix/resident/resident.h"
#include "resident/program_name.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
  using namespace velmo;
  auto state = std::make_unique<VelmoState>();
  StartupPlan plan = read_command_line(argc, argv, *state);
  if (plan.action == StartupPlan::Action::ShowHelp) {
    std::fputs(usage_text().c_str(), stdout);
    return 0;
  }
  if (plan.action == StartupPlan::Action::ShowVersion) {
    std::fputs(version_text().c_str(), stdout);
    return 0;
  }
  const std::uint8_t hotkey = state->settings.hotkey_scan_code;
  if (plan.action == StartupPlan::Action::AddTask || plan.action == StartupPlan::Action::ListTasks) {
    // Standard output is the list's alone (a pipe, often): messages go to stderr.
    std::fputs(plan.messages.c_str(), stderr);
    const char* kit_chain = std::getenv(KIT_VARIABLE);
    return plan.action == StartupPlan::Action::AddTask
               ? add_from_shell(hotkey, plan.task_text, kit_chain)
               : list_from_shell(hotkey, kit_chain);
  }
  std::fputs(plan.messages.c_str(), stdout);
  std::fputs(banner_head().c_str(), stdout);
  bool installed = query_installed(hotkey, PROGRAM_NAME, std::getenv(KIT_VARIABLE));
  std::fputs(banner_tail(installed, hotkey).c_str(), stdout);
  std::fflush(stdout);
  if (installed) return 0;

  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::fputs("velmo: standard input and output must be a terminal\n", stderr);
    return 1;
  }
  RuntimeDirectory directory = prepare_runtime_directory(std::getenv("XDG_RUNTIME_DIR"), ::getuid());
  if (!directory.error.empty()) {
    std::fprintf(stderr, "velmo: %s\n", directory.error.c_str());
    return 1;
  }
  return install_resident(*state, plan.command, directory.path);
}
