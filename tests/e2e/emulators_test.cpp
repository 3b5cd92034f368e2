// velmo in real terminal emulators under Xvfb, typed at with xdotool as a
// person would (through the X server's keyboard, not sent events), and judged
// by the terminal's own pixels: the screen after Esc is the screen before
// Alt-T, pixel for pixel. Each test has an X server of its own on a free
// display; where Xvfb, xdotool or the emulator is missing, it says so and is
// skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "velmo_session.h"

namespace velmo::testing {
namespace {

bool have(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A program's standard output, run through the shell.
std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, count);
    ::pclose(pipe);
  }
  return out;
}

pid_t spawn(const std::vector<std::string>& argv, const PtyOptions& environment,
            const std::string& display, int keep_fd = -1) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::setpgid(0, 0);
  for (const auto& [name, value] : environment.environment) ::setenv(name.c_str(), value.c_str(), 1);
  for (const std::string& name : environment.unset) ::unsetenv(name.c_str());
  if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
  if (!environment.directory.empty() && ::chdir(environment.directory.c_str()) != 0) ::_exit(126);
  // Quiet: st reports every sequence it does not know on its standard error.
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, 0);
  ::dup2(null, 1);
  ::dup2(null, 2);
  if (keep_fd != 3 && keep_fd >= 0) ::dup2(keep_fd, 3);
  std::vector<char*> args;
  for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

void end_group(pid_t pid) {
  if (pid <= 0) return;
  ::kill(-pid, SIGTERM);
  const auto deadline = Clock::now() + 2s;
  while (::waitpid(pid, nullptr, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      return;
    }
    std::this_thread::sleep_for(10ms);
  }
}

// Xvfb on the first free display, which it names itself.
class XServer {
 public:
  explicit XServer(const PtyOptions& environment) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp"},
                 environment, "", ready[1]);
    ::close(ready[1]);
    pollfd readable{ready[0], POLLIN, 0};
    char number[16] = {};
    if (::poll(&readable, 1, 20000) > 0 && ::read(ready[0], number, sizeof number - 1) > 0)
      display_ = ":" + std::string(number, std::strcspn(number, "\n"));
    ::close(ready[0]);
  }
  ~XServer() { end_group(pid_); }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// One emulator window with velmo inside, and the keyboard and screen of its X server.
class EmulatorWindow {
 public:
  EmulatorWindow(const XServer& x, const VelmoSession& session, std::vector<std::string> argv)
      : display_(x.display()), session_(session) {
    PtyOptions environment = session.program_options({});
    for (const char* word : {"-e", VELMO_BINARY, "--", "bash", "--norc", "--noprofile"})
      argv.emplace_back(word);
    pid_ = spawn(argv, environment, display_);
    window_ = output_of(xdo("search --sync --pid " + std::to_string(pid_) + " 2>/dev/null | head -1"));
    while (!window_.empty() && window_.back() == '\n') window_.pop_back();
    if (!window_.empty()) std::system(xdo("windowfocus --sync " + window_).c_str());
  }
  ~EmulatorWindow() { end_group(pid_); }
  bool opened() const { return !window_.empty(); }

  void key(const std::string& names) { std::system(xdo("key --delay 30 " + names).c_str()); }
  void type(const std::string& text) { std::system(xdo("type --delay 30 '" + text + "'").c_str()); }

  // The screen's pixels, without the dump's header and colour map.
  std::string pixels() const {
    const std::string dump = output_of("DISPLAY=" + display_ + " xwd -root -silent");
    if (dump.size() < 100) return "";
    auto card32 = [&](std::size_t at) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(dump[at])) << 24 |
             static_cast<std::uint32_t>(static_cast<unsigned char>(dump[at + 1])) << 16 |
             static_cast<std::uint32_t>(static_cast<unsigned char>(dump[at + 2])) << 8 |
             static_cast<unsigned char>(dump[at + 3]);
    };
    const std::size_t start = card32(0) + std::size_t{card32(76)} * 12;
    return start < dump.size() ? dump.substr(start) : "";
  }
  bool wait_for_pixels(const std::function<bool(const std::string&)>& wanted,
                       Timeout timeout = DEFAULT_TIMEOUT) const {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      if (wanted(pixels())) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
  // Typed at the shell until it has run it (keys typed before velmo took the
  // terminal may be lost).
  bool shell_runs(const std::string& marker) {
    const std::string path = session_.dir() / marker;
    for (int attempt = 0; attempt < 10 && !path_exists(path); ++attempt) {
      type("touch " + marker);
      key("Return");
      const auto deadline = Clock::now() + 2s;
      while (!path_exists(path) && Clock::now() < deadline) std::this_thread::sleep_for(50ms);
    }
    return path_exists(path);
  }

 private:
  std::string xdo(const std::string& arguments) const {
    return "DISPLAY=" + display_ + " timeout 20 xdotool " + arguments;
  }

  std::string display_;
  const VelmoSession& session_;
  pid_t pid_ = -1;
  std::string window_;
};

struct Emulator {
  const char* name;
  std::vector<std::string> argv;
  // The key that adds a task: Ctrl-Enter where the terminal tells it from
  // Enter, else Ctrl-J, the LF that Ctrl-Enter stands for.
  const char* add_task_key;
};

const Emulator EMULATORS[] = {
    {"xterm with its default resources", {"xterm", "+sb", "-geometry", "80x25+0+0"}, "ctrl+Return"},
    {"xterm with the alternate screen turned off",
     {"xterm", "+sb", "-geometry", "80x25+0+0", "-xrm", "XTerm*titeInhibit: true"}, "ctrl+Return"},
    {"st", {"st", "-g", "80x25+0+0"}, "ctrl+j"},
    {"mlterm with its default settings", {"mlterm", "-g", "80x25+0+0", "-O", "none"}, "ctrl+Return"},
    {"urxvt", {"urxvt", "+sb", "-geometry", "80x25+0+0"}, "ctrl+j"},
};

std::size_t file_size_of(const std::string& path) { return read_file_bytes(path).size(); }

// The same screen, but for the few pixels where st's antialiased box-drawing
// glyphs, which reach into their neighbours' cells, come out otherwise when
// drawn in another order; a single wrong character differs in dozens.
bool same_screen(const std::string& a, const std::string& b) {
  if (a.empty() || a.size() != b.size()) return false;
  int differing = 0;
  for (std::size_t k = 0; k + 4 <= a.size(); k += 4)
    if (a.compare(k, 4, b, k, 4) != 0 && ++differing > 8) return false;
  return true;
}

TEST(Emulators, TheListOpensTakesKeysAndTheScreenComesBackPixelForPixel) {
  if (!have("Xvfb") || !have("xdotool") || !have("xwd"))
    GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (xvfb, xdotool, x11-apps)";
  int tried = 0;
  for (const Emulator& emulator : EMULATORS) {
    SCOPED_TRACE(emulator.name);
    if (!have(emulator.argv[0])) {
      std::printf("[ SKIPPED  ] %s: %s is not installed\n", emulator.name, emulator.argv[0].c_str());
      continue;
    }
    VelmoSession session;
    XServer x(session.program_options({}));
    if (x.display().empty()) GTEST_SKIP() << "Xvfb did not start";
    EmulatorWindow window(x, session, emulator.argv);
    if (!window.opened()) {
      std::printf("[ SKIPPED  ] %s: its window did not open\n", emulator.name);
      continue;
    }
    ++tried;
    ASSERT_TRUE(window.shell_runs("ready")) << "typed keys never reached the shell";
    std::string before;
    ASSERT_TRUE(window.wait_for_pixels([&](const std::string& now) {
      const bool settled = !now.empty() && now == before;
      before = now;
      return settled;
    }));

    window.key("alt+t");
    ASSERT_TRUE(window.wait_for_pixels([&](const std::string& now) { return !same_screen(now, before); }))
        << "Alt-T did not open the list";
    window.key("F1");  // the help, and any key back
    window.key("space");
    window.key("Down Up");
    // st sends Delete as ESC [ P (F1 elsewhere) unless keypad transmit is on.
    window.key("Delete");
    window.key(emulator.add_task_key);
    window.type("Buy milk");
    window.key("shift+F10");
    const std::string saved = session.dir() / "THINGS.2DO";
    const std::size_t tasks = 2;
    const auto deadline = Clock::now() + DEFAULT_TIMEOUT;
    while (file_size_of(saved) != 73 * tasks && Clock::now() < deadline)
      std::this_thread::sleep_for(50ms);
    EXPECT_EQ(file_size_of(saved), 73 * tasks) << "Shift-F10 did not save the list";
    EXPECT_NE(read_file_bytes(saved).find("Buy milk"), std::string::npos);

    window.key("Escape");
    EXPECT_TRUE(window.wait_for_pixels([&](const std::string& now) { return same_screen(now, before); }))
        << "the screen after Esc is not the screen before Alt-T";
    window.type("exit");
    window.key("Return");
  }
  if (tried == 0) GTEST_SKIP() << "no terminal emulator could be started";
}

}  // namespace
}  // namespace velmo::testing
