#include "host/unix/terminal/terminfo_keys.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/unix/terminal/key_decoder.h"
#include "host/unix/terminal/terminfo_entry.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;
using Keys = std::vector<std::pair<std::string, KeyStroke>>;

// Shift-F1 to Shift-F10 are scan codes 0x54 to 0x5D with no ASCII value, so n must be 1 to 10.
constexpr KeyStroke shift_f(int n) { return {0, static_cast<std::uint8_t>(0x53 + n)}; }

// kf11-kf20 as a terminal might give them: some clash with built-in forms of other keys
// (kf12 is a built-in Shift-F1, kf14 a keypad key, kf18 Alt-A), one opens a paste, one
// repeats another.
constexpr const char* TEST_SOURCE =
    "velmo-test|terminal for the shifted function key tests,\n"
    "\tkf11=\\E[23~, kf12=\\E[1;2P, kf13=\\E[25$, kf14=\\EOx, kf15=\\E[28$,\n"
    "\tkf16=\\E[25$, kf17=\\E[200~, kf18=\\Ea, kf20=\\E[34\\^,\n";

// kfN becomes Shift-F(N - 10). Four of the source's entries survive: kf12, kf14 and kf18 clash,
// kf17 opens a paste, kf16 repeats kf13, and kf19 is not given. The source escapes the caret in
// kf20 because a bare one would start a control character.
const Keys TEST_KEYS{{"\033[23~", shift_f(1)},
                     {"\033[25$", shift_f(3)},
                     {"\033[28$", shift_f(5)},
                     {"\033[34^", shift_f(10)}};

// A file that cannot be opened gives an empty string.
std::string read_bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Creates missing directories and replaces an earlier file, so a test can install one entry after
// another in the same place.
void write_bytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Each test gets its own directories and an environment naming only them.
class TerminfoKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp fills in the X's in place.
    char pattern[] = "/tmp/velmo-terminfo-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    for (const char* name : {"TERMINFO", "TERMINFO_DIRS", "HOME"}) {
      const char* value = getenv(name);
      // An unset variable is saved as nullopt, apart from one set to an empty string, so that
      // TearDown can unset it again instead of leaving it empty.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    fs::create_directories(root_ / "home");
    // HOME moves too because ~/.terminfo is part of the search, and an entry there would affect
    // the results.
    setenv("HOME", (root_ / "home").c_str(), 1);
  }

  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    std::error_code ignored;
    // The overload with an error code does not throw when something cannot be removed.
    fs::remove_all(root_, ignored);
  }

  // Compiles a terminfo source with tic; the compiled entry's bytes.
  std::string compile(const std::string& source, const std::string& name) {
    const fs::path work = root_ / "tic";
    write_bytes(work / "entry.src", source);
    const std::string command = "tic -x -o '" + (work / "out").string() + "' '" +
                                (work / "entry.src").string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    // Whether tic files the entry under a letter or a hex directory depends on the system, so it
    // is looked up by file name. The output directory is reused by later calls in the same test,
    // which is why the bytes are returned and not a path.
    for (const auto& file : fs::recursive_directory_iterator(work / "out"))
      if (file.path().filename() == name) return read_bytes(file.path());
    return {};
  }

  std::string compile_test_entry(const std::string& extra = "") {
    std::string entry = compile(TEST_SOURCE + extra, "velmo-test");
    // ASSERT macros cannot be used in a function that returns a value, so a failure is recorded
    // here and the empty entry is still returned.
    if (entry.empty()) ADD_FAILURE() << "tic could not compile the test entry";
    return entry;
  }

  // Places an entry as <directory>/<v or 76>/velmo-test.
  void install(const fs::path& directory, const std::string& entry, bool hex = false) {
    // 0x76 is the character code of "v", the first letter of the entry's name; systems use one or
    // the other as the directory name.
    write_bytes(directory / (hex ? "76" : "v") / "velmo-test", entry);
  }

  void SkipWithoutTic() {
    if (std::system("tic -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tic is not installed";
  }

  fs::path root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(TerminfoKeys, TakesKf11ToKf20AsShiftedKeysLeavingOutClashesPastesAndRepeats) {
  SkipWithoutTic();
  install(root_ / "db", compile_test_entry());
  setenv("TERMINFO", (root_ / "db").c_str(), 1);
  const Keys keys = terminal_function_keys("velmo-test");
  EXPECT_EQ(keys, TEST_KEYS);

  // what they are for: the decoder then knows these forms
  KeyDecoder decoder;
  for (const auto& [bytes, key] : keys) decoder.add_sequence(bytes, key);
  const DecodeResult result = decoder.decode("\033[25$", false);
  EXPECT_EQ(result.status, DecodeStatus::Key);
  EXPECT_EQ(result.key, shift_f(3));
  // kf12 has the same bytes but was left out of the keys, so the decoder's own meaning still
  // holds.
  EXPECT_EQ(decoder.decode("\033[1;2P", false).key, shift_f(1)) << "built-in form unchanged";
}

TEST_F(TerminfoKeys, ReadsBothDirectoryLayoutsAndBothNumberWidths) {
  SkipWithoutTic();
  struct Case {
    bool hex_directory;
    bool wide_numbers;
  };
  const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const Case& c : cases) {
    // a number beyond 16 bits makes tic write the format with 32-bit numbers
    const std::string entry = compile_test_entry(c.wide_numbers ? "\tpairs#65536,\n" : "");
    ASSERT_GE(entry.size(), 2u);
    // The file starts with a little-endian magic number, 0x011A for 16-bit numbers and 0x021E for
    // 32-bit ones, so its second byte tells the formats apart.
    EXPECT_EQ(static_cast<unsigned char>(entry[1]), c.wide_numbers ? 0x02 : 0x01)
        << "the entry is not in the format meant";
    // The case's index gives each its own directory, db0 to db3, so an entry left by an earlier
    // case cannot be found in its place.
    const fs::path directory = root_ / ("db" + std::to_string(&c - cases));
    install(directory, entry, c.hex_directory);
    setenv("TERMINFO", directory.c_str(), 1);
    EXPECT_EQ(terminal_function_keys("velmo-test"), TEST_KEYS)
        << "hex " << c.hex_directory << ", wide " << c.wide_numbers;
  }
}

TEST_F(TerminfoKeys, SearchesTerminfoThenHomeThenTerminfoDirs) {
  SkipWithoutTic();
  // The entries share one name and differ in kf11, so the key that comes back tells which
  // directory was used.
  auto entry_with_kf11 = [&](const char* kf11) {
    return compile("velmo-test|search order,\n\tkf11=" + std::string(kf11) + ",\n",
                   "velmo-test");
  };
  install(root_ / "own", entry_with_kf11("\\E[91$"));
  install(root_ / "home" / ".terminfo", entry_with_kf11("\\E[92$"));
  install(root_ / "listed", entry_with_kf11("\\E[93$"));
  // The list begins with a directory that does not exist and an empty element; the search has to
  // get past both to reach the last one.
  const std::string dirs = (root_ / "empty").string() + "::" + (root_ / "listed").string();

  struct Case {
    bool own, home;
    const char* first_key;
  };
  const Case cases[] = {
      {true, true, "\033[91$"},
      {false, true, "\033[92$"},
      {false, false, "\033[93$"},
  };
  // All three places hold an entry in the first case. The second takes away TERMINFO and the third
  // HOME's entry as well, so each case reveals the next place in the order.
  for (const Case& c : cases) {
    setenv("TERMINFO_DIRS", dirs.c_str(), 1);
    if (c.own) setenv("TERMINFO", (root_ / "own").c_str(), 1);
    else unsetenv("TERMINFO");
    setenv("HOME", (c.home ? root_ / "home" : root_ / "empty").c_str(), 1);
    EXPECT_EQ(terminal_function_keys("velmo-test"), (Keys{{c.first_key, shift_f(1)}}))
        << c.first_key;
  }
}

// A FIFO where an entry would be is passed over, never opened: opening one to
// read waits for a writer, and start-up with it.
TEST_F(TerminfoKeys, AFifoInPlaceOfAnEntryIsPassedOver) {
  SkipWithoutTic();
  fs::create_directories(root_ / "own" / "v");
  // TERMINFO is searched first, so the FIFO is met before the good entry. If it were opened, this
  // test would hang and not fail.
  ASSERT_EQ(::mkfifo((root_ / "own" / "v" / "velmo-test").c_str(), 0600), 0);
  install(root_ / "listed", compile_test_entry());
  setenv("TERMINFO", (root_ / "own").c_str(), 1);
  setenv("TERMINFO_DIRS", (root_ / "listed").c_str(), 1);
  EXPECT_EQ(terminal_function_keys("velmo-test"), TEST_KEYS);
}

TEST_F(TerminfoKeys, NamesThatAreNotPlainFileNamesOrNotFoundGiveNothing) {
  SkipWithoutTic();
  const std::string entry = compile_test_entry();
  setenv("TERMINFO", (root_ / "db").c_str(), 1);
  install(root_ / "db", entry);
  write_bytes(root_ / "velmo-test", entry);     // reachable as db/./../velmo-test
  write_bytes(root_ / "db" / "v" / "v" / "x", entry);  // reachable as db/v/v/x
  // "../velmo-test" and "v/x" lead to real entries, so an empty result for them means the name was
  // refused, not that no file was found.
  for (const char* name : {"", ".", "..", "../velmo-test", "v/x", "no-such-terminal"})
    EXPECT_TRUE(terminal_function_keys(name).empty()) << '"' << name << '"';
  EXPECT_TRUE(terminal_function_keys(nullptr).empty());
}

TEST_F(TerminfoKeys, TruncatedOrCorruptedEntriesGiveNothingOrWhatTheyHold) {
  SkipWithoutTic();
  const std::string entry = compile_test_entry();
  setenv("TERMINFO", (root_ / "db").c_str(), 1);

  // cut anywhere: all or nothing, never a crash or a read past the end
  for (std::size_t length = 0; length < entry.size(); ++length) {
    install(root_ / "db", entry.substr(0, length));
    const Keys keys = terminal_function_keys("velmo-test");
    // A cut that reaches the needed parts must give nothing at all; one that spares them may still
    // give the full list. A partial list fails.
    EXPECT_TRUE(keys.empty() || keys == TEST_KEYS) << "cut at " << length;
  }

  // header fields out of range: wrong magic, negative and oversized section sizes
  struct Patch {
    std::size_t at;
    unsigned char low, high;
  };
  // Offsets are those of the header's 16-bit little-endian fields: magic at 0, then the sizes of
  // the names (2), booleans (4), string offsets (8) and string table (10). 0xFF, 0xFF is -1 and
  // 0xFF, 0x7F is 32767, far more than the file holds.
  const Patch patches[] = {{0, 0x1A, 0x03}, {2, 0xFF, 0xFF}, {4, 0xFE, 0xFF},
                           {8, 0xFF, 0x7F}, {10, 0xFF, 0x7F}, {10, 0x00, 0x00}};
  for (const Patch& p : patches) {
    std::string patched = entry;
    patched[p.at] = static_cast<char>(p.low);
    patched[p.at + 1] = static_cast<char>(p.high);
    install(root_ / "db", patched);
    EXPECT_TRUE(terminal_function_keys("velmo-test").empty()) << "patch at " << p.at;
  }

  // random damage: whatever comes out is a non-empty string of the file paired with a
  // shifted function key or with none (a plain F11, F12)
  std::mt19937 random(2024);
  for (int round = 0; round < 300; ++round) {
    std::string damaged = entry;
    // One to four bytes are overwritten, always in a fresh copy of the entry, so damage does not
    // build up over the rounds.
    for (int flips = 1 + round % 4; flips > 0; --flips)
      damaged[random() % damaged.size()] = static_cast<char>(random());
    install(root_ / "db", damaged);
    for (const auto& [bytes, key] : terminal_function_keys("velmo-test")) {
      EXPECT_FALSE(bytes.empty());
      // Searching with the closing NUL shows that the string also ended inside the file, and did
      // not run on past its end.
      EXPECT_NE(damaged.find(bytes + '\0'), std::string::npos);
      EXPECT_TRUE(key == KeyStroke{} || (key.ascii == 0 && key.scan >= 0x54 && key.scan <= 0x5D));
    }
  }
}

// The entries shipped with the system (ncurses-base): the forms each gives, and what the
// decoder then makes of the keys a user presses there.
// The extended section's user-defined capabilities, by name: the cursor
// style's reset where the entry has one, nothing where it has none.
TEST_F(TerminfoKeys, RealEntriesGiveTheirExtendedStrings) {
  const std::optional<TerminfoEntry> xterm = TerminfoEntry::load("xterm-256color");
  ASSERT_TRUE(xterm) << "no terminfo entry for xterm-256color (ncurses-base)";
  EXPECT_EQ(xterm->extended_string("Se"), "\x1b[2 q");
  EXPECT_EQ(xterm->extended_string("Ss"), "\x1b[%p1%d q");
  EXPECT_EQ(xterm->extended_string("NoSuch"), std::nullopt);
  EXPECT_EQ(xterm->string_capability(TERMINFO_KEYPAD_XMIT), "\x1b[?1h\x1b=");
  const std::optional<TerminfoEntry> linux_console = TerminfoEntry::load("linux");
  ASSERT_TRUE(linux_console);
  EXPECT_EQ(linux_console->extended_string("Se"), std::nullopt);
}

// The entries shipped with the system (ncurses-base): the forms each gives, and what the
// decoder then makes of the keys a user presses there.
TEST_F(TerminfoKeys, RealEntriesGiveTheKeysTheirTerminalsSend) {
  constexpr KeyStroke none{};
  const KeyStroke shift_tab{0, 0x0F}, f1{0, 0x3B};
  struct Press {
    const char* bytes;
    DecodeStatus status;
    KeyStroke key;
  };
  struct Case {
    const char* term;
    std::vector<Press> presses;
  };
  // The same bytes can mean different things by terminal: "\033[23~" is Shift-F1 on linux but is
  // ignored on xterm-256color and screen.
  const Case cases[] = {
      {"xterm-256color",
       {{"\033[23~", DecodeStatus::Ignored, none},  // F11, F12: no PC key, not Shift-F1/F2
        {"\033[24~", DecodeStatus::Ignored, none},
        {"\033[1;2P", DecodeStatus::Key, shift_f(1)},
        {"\033[21;2~", DecodeStatus::Key, shift_f(10)},
        {"\033OP", DecodeStatus::Key, f1}}},
      {"screen",
       {{"\033[23~", DecodeStatus::Ignored, none},
        {"\033[24~", DecodeStatus::Ignored, none},
        {"\033[1;2P", DecodeStatus::Key, shift_f(1)}}},
      {"linux",
       {{"\033[23~", DecodeStatus::Key, shift_f(1)},
        {"\033[24~", DecodeStatus::Key, shift_f(2)},
        {"\033[34~", DecodeStatus::Key, shift_f(10)},
        {"\033[[A", DecodeStatus::Key, f1}}},
      {"cons25",
       {{"\033[W", DecodeStatus::Key, shift_f(1)},
        {"\033[Y", DecodeStatus::Key, shift_f(3)},
        {"\033[e", DecodeStatus::Key, shift_f(9)},
        {"\033[f", DecodeStatus::Key, shift_f(10)},
        {"\033[Z", DecodeStatus::Key, shift_tab}}},  // its kf14 is its Shift-Tab too
  };
  for (const Case& c : cases) {
    // This test needs no tic, but it does need the system's entries. A missing one counts as a
    // failure, and the other terminals are still tried.
    if (!TerminfoEntry::load(c.term)) {
      ADD_FAILURE() << "no terminfo entry for " << c.term << " (ncurses-base)";
      continue;
    }
    KeyDecoder decoder;
    add_terminal_function_keys(decoder, c.term);
    for (const Press& press : c.presses) {
      const DecodeResult result = decoder.decode(press.bytes, true);
      // Skipping the first byte, the ESC, keeps the failure message printable.
      EXPECT_EQ(result.status, press.status) << c.term << " " << press.bytes + 1;
      // Ignored keys must be consumed whole too, or the rest of the sequence would be left in the
      // input.
      EXPECT_EQ(result.consumed, std::string_view(press.bytes).size()) << c.term;
      if (press.status == DecodeStatus::Key) {
        EXPECT_EQ(result.key, press.key) << c.term << " " << press.bytes + 1;
      }
    }
  }

  // The numbers skip 27 and 30, so they cannot be worked out from the key: Shift-F4 is 26 but
  // Shift-F5 is 28, and Shift-F7 is 31.
  const Keys linux_keys{{"\033[23~", shift_f(1)}, {"\033[24~", shift_f(2)},
                        {"\033[25~", shift_f(3)}, {"\033[26~", shift_f(4)},
                        {"\033[28~", shift_f(5)}, {"\033[29~", shift_f(6)},
                        {"\033[31~", shift_f(7)}, {"\033[32~", shift_f(8)},
                        {"\033[33~", shift_f(9)}, {"\033[34~", shift_f(10)}};
  EXPECT_EQ(terminal_function_keys("linux"), linux_keys);
}

}  // namespace
}  // namespace velmo
