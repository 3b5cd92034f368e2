// What the terminal build's core does with a DOSBox scenario's keys, for the
// DOSBox tests to compare VELMO.COM with.
//
//   dos_reference_session DIRECTORY KEYS OUTPUT [TAIL] [N P|O]
//
// runs the key words of KEYS (KEYS.BIN as KEYS.COM reads it) through the core
// on a copy of the scenario's drive, DIRECTORY, which it changes as VELMO.COM
// changes the drive: its data files are the host's own files. TAIL is velmo's
// command tail at start-up. With N, the printer refuses the Nth byte it is
// given once, out of paper (P) or off line (O), as PRINTER.COM does. It writes
// OUTPUT/SNAPS.BIN, a page for each snapshot mark as KEYS.COM takes it (zero
// bytes where no pop-up is shown), and OUTPUT/PRINTED.BIN, every byte printed.
//
// The keys are those that the program behind velmo reads: READ.COM takes the
// keys between pop-ups, a hotkey opens a pop-up, the pop-up takes keys until
// it ends, and the script ends with Ctrl-Z. The clock is CLOCK.COM's:
// 31 December 1999, 23:58.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "console/clock.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "editor/popup.h"
#include "host/unix/files/host_file_store.h"
#include "io/printer_sink.h"
#include "startup/startup.h"

namespace {

using namespace velmo;

constexpr std::uint16_t SNAPSHOT_MARK = 0xFFFF;
constexpr std::uint8_t CTRL_Z = 0x1A;
constexpr std::size_t PAGE_BYTES = 4000;

class PinnedClock final : public Clock {
 public:
  void date(int& y, int& m, int& d) override { y = 1999, m = 12, d = 31; }
  void time(int& h, int& m, int& s, int& c) override { h = 23, m = 58, s = 0, c = 0; }
};

// The key script as KEYS.COM hands it out: the snapshots due are taken when a
// key is next asked for, looked at or read, and a look always finds the next
// key waiting.
class ScriptKeys final : public KeySource {
 public:
  ScriptKeys(std::vector<std::uint16_t> words, const Screen& screen) : words_(std::move(words)), screen_(screen) {}

  bool popup_shown = false;
  std::string pages;

  bool used_up() {
    take_marks();
    return next_ >= words_.size();
  }
  KeyStroke next_key() override {
    const KeyStroke key = peek_key();
    if (next_ < words_.size()) ++next_;
    return key;
  }
  KeyStroke peek_key() override {
    if (used_up()) {
      std::fprintf(stderr, "the key script ran out in a pop-up\n");
      std::exit(1);
    }
    const std::uint16_t word = words_[next_];
    return KeyStroke{static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)};
  }

 private:
  void take_marks() {
    for (; next_ < words_.size() && words_[next_] == SNAPSHOT_MARK; ++next_) pages += page();
  }
  std::string page() const {
    std::string cells(PAGE_BYTES, '\0');
    if (!popup_shown) return cells;
    for (int i = 0; i < SCREEN_ROWS * SCREEN_COLUMNS; ++i) {
      cells[2 * i] = static_cast<char>(screen_.cells[i].character);
      cells[2 * i + 1] = static_cast<char>(screen_.cells[i].attribute);
    }
    return cells;
  }

  std::vector<std::uint16_t> words_;
  std::size_t next_ = 0;
  const Screen& screen_;
};

// PRINTER.COM's printer: takes every byte but the one it refuses once.
class RecordingPrinter final : public PrinterSink {
 public:
  std::string bytes;
  long refuse_at = 0;  // the attempt refused, from 1; 0: none
  PrinterStatus refusal = PrinterStatus::OutOfPaper;

  PrinterResult write(std::span<const char> sent) override {
    PrinterResult result;
    for (char c : sent) {
      if (++attempts_ == refuse_at) {
        result.status = refusal;
        return result;
      }
      bytes += c;
      ++result.taken;
    }
    return result;
  }
  PrinterStatus end_printout() override { return PrinterStatus::Ready; }
  void drop_printout() override {}

 private:
  long attempts_ = 0;
};

// The pop-up's error handler is its own for the pop-up's whole run, as the
// DOS kernel has it.
class SessionKernel final : public Kernel {
 public:
  Popup* popup = nullptr;
  void save_interrupted() override {}
  void resume_interrupted() override {}
  void resume_with_hotkey() override {}
};

std::vector<std::uint16_t> read_words(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::uint16_t> words;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    words.push_back(static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                               static_cast<std::uint8_t>(bytes[i + 1]) << 8));
  return words;
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc == 6 || argc > 7) {
    std::fprintf(stderr, "usage: dos_reference_session DIRECTORY KEYS OUTPUT [TAIL] [N P|O]\n");
    return 2;
  }
  const std::string directory = argv[1];
  auto state = std::make_unique<VelmoState>();
  const char* arguments[] = {"VELMO", argc > 4 ? argv[4] : ""};
  read_arguments(2, arguments, *state);

  Screen screen;
  ScriptKeys keys(read_words(argv[2]), screen);
  PinnedClock clock;
  SessionKernel kernel;
  HostFileStore files([&] { return directory; },
                      [&](char drive) { return drive == 'C' || drive == 'c' ? directory : std::string(); });
  RecordingPrinter printer;
  if (argc == 7) {
    printer.refuse_at = std::atol(argv[5]);
    printer.refusal = (argv[6][0] | 0x20) == 'o' ? PrinterStatus::Offline : PrinterStatus::OutOfPaper;
  }

  while (!keys.used_up()) {
    const KeyStroke key = keys.next_key();
    if (key.ascii == CTRL_Z) break;
    if (key.ascii != 0 || key.scan != state->settings.hotkey_scan_code) continue;  // READ.COM's
    Popup popup{*state, screen, keys, clock, kernel, editor_hooks()};
    popup.files = &files;
    popup.printer = &printer;
    kernel.popup = &popup;
    keys.popup_shown = true;
    run_popup(popup);
    keys.popup_shown = false;
    kernel.popup = nullptr;
  }
  const std::string output = argv[3];
  return write_file(output + "/SNAPS.BIN", keys.pages) && write_file(output + "/PRINTED.BIN", printer.bytes)
             ? 0
             : 1;
}
