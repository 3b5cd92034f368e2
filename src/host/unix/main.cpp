// velmo: start-up. Reads the switches, shows the banner, and either reports the
// copy already resident or becomes resident around COMMAND; or, for --add and
// --list, asks a copy of the user's with the hotkey.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>

#include "host/unix/kept/shared_list.h"
#include "host/unix/kit/kit_protocol.h"
#include "host/unix/kit/runtime_dir.h"
#include "host/unix/kit/shell_client.h"
#include "host/unix/wrapper/process_limits.h"
#include "host/unix/wrapper/resident.h"
#include "resident/program_name.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
  using namespace velmo;
  auto state = std::make_unique<VelmoState>();
  StartupPlan plan = read_arguments(argc, argv, *state);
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
    // Any of the user's copies with the hotkey holds the list: the terminal's
    // own first, else one found in a private runtime directory.
    const KitPlaces places{std::getenv(KIT_VARIABLE),
                           runtime_directories_to_search(std::getenv("XDG_RUNTIME_DIR"), ::getuid())};
    return plan.action == StartupPlan::Action::AddTask
               ? add_from_shell(hotkey, plan.task_text, places)
               : list_from_shell(hotkey, places);
  }
  // What velmo itself shows above COMMAND's output, which a terminal without
  // an alternate screen gets back from the emulation.
  std::string printed = plan.messages + banner_head();
  std::fputs(printed.c_str(), stdout);
  bool installed = query_installed(hotkey, PROGRAM_NAME, std::getenv(KIT_VARIABLE));
  printed += banner_tail(installed, hotkey);
  std::fputs(banner_tail(installed, hotkey).c_str(), stdout);
  std::fflush(stdout);
  if (installed) return 0;

  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::fputs("velmo: standard input and output must be a terminal\n", stderr);
    return 1;
  }
  const std::string short_of = claim_descriptors();
  if (!short_of.empty()) {
    std::fprintf(stderr, "velmo: %s\n", short_of.c_str());
    return 1;
  }
  wait_for_foreground(STDIN_FILENO);
  RuntimeDirectory directory = prepare_runtime_directory(std::getenv("XDG_RUNTIME_DIR"), ::getuid());
  if (!directory.error.empty()) {
    std::fprintf(stderr, "velmo: %s\n", directory.error.c_str());
    return 1;
  }
  // The list is the user's across terminals: this start joins it, brings it
  // back, or begins it, and says which when it is not the plain start.
  SharedList shared(*state, KeptPlace::from_environment());
  const std::string joined = shared.start(std::time(nullptr));
  std::fputs(joined.c_str(), stdout);
  std::fflush(stdout);
  printed += joined;
  try {
    return install_resident(*state, shared, plan.program, directory.path, printed);
  } catch (const std::exception& failure) {
    // Memory or threads the machine would not give (a small ulimit -v): what
    // was set up has been put back on the way here.
    std::fprintf(stderr, "velmo: cannot start: %s\n", failure.what());
    return 1;
  }
}
