/*
 * Drives velmo through a timed soak in a pseudo-terminal and checks each answer on the screen.
 * run() starts velmo, then repeats a round: a burst of output, a pop-up in which tasks are deleted
 * and added, and a usage sample once the list has closed. Alongside the real program it keeps
 * list_, a model of what the typed keys should have made, and the expected screens, status texts
 * and file bytes are derived from it. The model must therefore change in step with the keys sent.
 * A failed check ends in fail(), which throws with the screen, and the three checks at the end
 * judge the collected samples and the state directory.
 */
#include "soak_session.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "soak_output.h"

namespace velmo::bench {

namespace {

using namespace std::chrono_literals;
using testing::ALT_T;
using testing::CTRL_BKSP;
using testing::CTRL_ENTER;
using testing::ENTER;
using testing::ESC;
using testing::F10;
using testing::INS;
using testing::TAB;

constexpr char CTRL_HOME[] = "\x1b[1;5H";
constexpr char DOWN[] = "\x1b[B";
constexpr char LEFT[] = "\x1b[D";
constexpr char DEL[] = "\x1b[3~";
constexpr char BKSP[] = "\x7f";  // the tty's erase character

// Rows and columns count from 0, as the frame's corners at row 0 and columns 0 and 79 show. The
// list's window is rows 5 to 19, so 15 tasks are visible at once.
constexpr int TOP_ROW = 5, BOTTOM_ROW = 19;
constexpr int DESCRIPTION_COLUMN = 15, TIME_COLUMN = 65, DUE_COLUMN = 73, ENTERED_COLUMN = 2;
// Past this many tasks each pop-up also deletes one, so the list stays longer
// than its window (scrolling) and well inside the table's 100 rows.
constexpr std::size_t LIST_CAP = 40;
// Every seventh pop-up changes nothing: Esc must then leave without asking.
constexpr int IDLE_EVERY = 7;

// Kept short and in plain ASCII: type_description() counts one key per byte, and the result is
// compared with 48 cells. The longest is 15 characters, so "soak 300 " before it and " extra"
// after it make 30.
constexpr std::array<std::string_view, 8> TASK_WORDS = {
    "milk", "report {draft}", "call|back", "review #42", "fix the relay", "tax 2026",
    "a_b-c=d", "read 'it' later"};

// The message line is 53 cells from column 14 of row 21, with the trailing blanks cut off. On a
// blank line find_last_not_of gives npos, npos + 1 wraps to 0, and the result is an empty string.
std::string message_text(const PtyHarness& h) {
  std::string text = h.row_text(21, 14, 53);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// For 0 to 99 only: 7 gives "07", while 100 would lose its hundreds and give "00".
std::string two_digits(int value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

std::string repeated(std::string_view keys, int count) {
  std::string all;
  for (int k = 0; k < count; ++k) all += keys;
  return all;
}

// Both ends of the frame, the headings and the exact status text must be there together, so a list
// that is only partly drawn does not count as open.
bool list_visible(const PtyHarness& p, const std::string& status) {
  return p.row_text(0, 0, 1) == "╔" && p.row_text(0, 79, 1) == "╗" &&
         p.row_text(1, 0, 20) == "║ Things To Do VELMO" &&
         p.row_text(3).find("T A S K   D E S C R I P T I O N") != std::string::npos &&
         p.row_text(24, 0, 1) == "╚" && p.row_text(24, 79, 1) == "╝" && message_text(p) == status;
}

// The opposite test to list_visible() and deliberately not its negation: a single remnant is
// enough to say that the list has not gone yet.
bool any_list_left(const PtyHarness& p) {
  return p.screen_contains("Things To Do") || p.screen_contains("Esc=QUIT") ||
         p.screen_contains("F10=SAVE") || p.row_text(24, 0, 1) == "╚";
}

// Returns -1 when no row shows a tick of this burst. Tick 0 is a real one, so callers test for >=
// 0.
long highest_tick(const PtyHarness& p, int burst) {
  long highest = -1;
  for (int row = 0; row < p.rows(); ++row)
    if (auto tick = tick_on_row(p.row_text(row), burst)) highest = std::max(highest, *tick);
  return highest;
}

}  // namespace

// Members are initialised in the order the class declares them: state_dir_ needs session_, and
// random_ needs settings_, whose seed is read from the member because the parameter has been moved
// from. The default task has no date until open_list() reads it from the screen.
SoakSession::SoakSession(SoakSettings settings)
    : settings_(std::move(settings)),
      state_dir_(session_.dir().make_dir("state")),
      random_(settings_.seed),
      list_(default_list("")) {}

SoakSession::~SoakSession() = default;

// Before start() has made the harness there is no process: the pid is then -1 and the byte count
// 0.
pid_t SoakSession::velmo_pid() const { return h_ ? h_->pid() : -1; }
std::uint64_t SoakSession::output_bytes() const { return h_ ? h_->bytes_received() : 0; }

// Both ends are included, and low must not exceed high. All choices draw from the one generator,
// so an added, dropped or reordered call changes every later choice that a given seed leads to.
int SoakSession::random_between(int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random_);
}

std::string SoakSession::step() const {
  return "pop-up " + std::to_string(counts_.popups) + " (after burst " + std::to_string(burst_) +
         ", seed " + std::to_string(settings_.seed) + ")";
}

// The raw output goes out only if a file was named, which is also the condition on which start()
// keeps it. A file that cannot be opened is passed over, so that the failed check itself is still
// what gets thrown.
[[noreturn]] void SoakSession::fail(const std::string& what) const {
  if (!settings_.raw_file.empty() && h_) {
    if (std::FILE* raw = std::fopen(settings_.raw_file.c_str(), "wb")) {
      const std::string bytes = h_->raw_output();
      std::fwrite(bytes.data(), 1, bytes.size(), raw);
      std::fclose(raw);
    }
  }
  throw std::runtime_error(what + "\n" + (h_ ? h_->screen_dump() : std::string()));
}

// The time is recorded before the result is looked at, so a wait that fails counts as well. After
// a failure a wait of 0 s only polls whether velmo has ended, which tells a crash from a missing
// reaction: status 139, for example, is reported as signal 11.
void SoakSession::wait_or_fail(const std::function<bool(const PtyHarness&)>& done,
                               const std::string& what) {
  const auto start = testing::Clock::now();
  const bool ok = h_->wait_for(done);
  const double seconds = std::chrono::duration<double>(testing::Clock::now() - start).count();
  if (seconds > counts_.slowest_wait) counts_.slowest_wait = seconds, counts_.slowest_step = what;
  if (ok) return;
  if (const std::optional<int> status = h_->wait_exit(0s))
    fail(step() + ": " + what + ", but velmo has ended, status " + std::to_string(*status) +
         (*status > 128 ? " (signal " + std::to_string(*status - 128) + ")" : ""));
  fail(step() + ": " + what + " (no sign of it within 15 s)");
}

// The comparison is exact after message_text() has trimmed the line, so a message ending in a
// blank could never match.
void SoakSession::wait_message(const std::string& message, const std::string& what) {
  wait_or_fail([&](const PtyHarness& p) { return message_text(p) == message; },
               what + ": message line \"" + message + "\"");
}

// `count` is keystrokes, not bytes: Ctrl-Home is six bytes but one key. Burst and quit commands go
// straight to the harness and stay out of the count.
void SoakSession::send(std::string_view keys, int count) {
  h_->send(keys);
  counts_.keys += count;
}

// The name is cut or padded to 15 cells: "THINGS.2DO" gets five blanks before the number of tasks.
// Both name and number come from the model, so list_ and list_name_ must be up to date before the
// text is compared.
std::string SoakSession::status_text() const {
  std::string text = list_name_.substr(0, 15);
  text.resize(15, ' ');
  return text + std::to_string(list_.size()) + " Tasks      Press F1 for Help.";
}

// The clock is looked at only between rounds, so the last round and the final save run past the
// end time. The save has to come before quit(), since it needs velmo and its command still
// running.
void SoakSession::run() {
  started_ = testing::Clock::now();
  start();
  const auto end = started_ + std::chrono::seconds(settings_.seconds);
  while (testing::Clock::now() < end) {
    run_burst();
    pop_up();
    sample();
  }
  final_save();
  quit();
}

void SoakSession::start() {
  testing::PtyOptions options = session_.options(
      {"--", settings_.output_program, "--output", std::to_string(settings_.seed),
       std::to_string(settings_.burst_ms)});
  // Puts velmo's kept state under state_dir_, the directory that kept_state_alone() walks at the
  // end.
  options.environment.emplace_back("XDG_STATE_HOME", state_dir_);
  // Ten minutes of output would only fill memory here, unless it is wanted
  // for a failure.
  options.keep_output = !settings_.raw_file.empty();
  h_ = std::make_unique<PtyHarness>(std::move(options));
  // The figures must be velmo's own, not those of the harness's child before
  // its exec, nor the command's.
  const std::string velmo = std::filesystem::canonical(VELMO_BINARY).string();
  // Paths are compared as whole strings, hence the canonical form of the expected one.
  wait_or_fail([&](const PtyHarness& p) { return program_of(p.pid()) == velmo; },
               "velmo starts");
  std::printf("measuring pid %d, %s\n", h_->pid(), velmo.c_str());
  sample();
}

// Bursts are numbered from 0, as burst_ starts at -1. The predicate stores what it sees:
// tick_before_open_ falls to -1 while the new burst has no tick on the screen, then holds its
// highest one, the starting point for open_list(). The limit is the burst's length plus a minute,
// 62 s for the default 2000 ms.
void SoakSession::run_burst() {
  ++burst_;
  ++counts_.bursts;
  h_->send(burst_command(burst_));
  const bool ticking = h_->wait_for(
      [&](const PtyHarness& p) { return (tick_before_open_ = highest_tick(p, burst_)) >= 0; },
      std::chrono::milliseconds(settings_.burst_ms) + 60s);
  if (!ticking)
    fail("burst " + std::to_string(burst_) + " (seed " + std::to_string(settings_.seed) +
         "): the text after the burst's reset never appeared; velmo stopped relaying output");
}

// open_list() has already counted this pop-up, so numbers 7, 14 and so on are the idle ones.
// Deleting comes before adding: the list grows by one per busy pop-up up to 40, then goes to 39
// and back to 40 each time.
void SoakSession::pop_up() {
  open_list();
  const bool idle = counts_.popups % IDLE_EVERY == 0;
  if (!idle) {
    if (list_.size() >= LIST_CAP) delete_task();
    add_task();
  }
  leave(!idle);
}

void SoakSession::open_list() {
  const std::string status = status_text();
  send(ALT_T, 1);
  ++counts_.popups;
  // The last output the terminal showed before the list covered it.
  const bool shown = h_->wait_for([&](const PtyHarness& p) {
    // While the list is still not complete, ticks go on arriving; max() keeps the highest even if
    // a later look finds part of the screen covered.
    if (list_visible(p, status)) return true;
    tick_before_open_ = std::max(tick_before_open_, highest_tick(p, burst_));
    return false;
  });
  if (!shown)
    fail(step() + ": the list is not visible after Alt-T: expected the frame, the title \" Things "
                  "To Do VELMO\" and the status text \"" + status + "\" (no sign of it within 15 s)");
  // Taken when the list has been seen, not when Alt-T was sent, so that wait_closed() does not
  // count the time it took to open.
  opened_at_ = testing::Clock::now();
  if (!first_seen_) {
    first_seen_ = true;
    wait_or_fail([&](const PtyHarness& p) {
      return p.row_text(TOP_ROW, DESCRIPTION_COLUMN, 48) == list_[0].description;
    }, "the first pop-up shows the default task");
    const std::string today = h_->row_text(TOP_ROW, ENTERED_COLUMN, 5);
    if (today != testing::today_month_day())
      fail(step() + ": the default task is entered " + today + ", not today");
    // The list still holds just the default task here, so it can be rebuilt whole, now with the
    // date that the saved file must contain.
    list_ = default_list(today);
  }
}

// Needs at least two tasks, which LIST_CAP ensures. add_task() inserts at the front, so the
// default task stays last and a task always follows the deleted one. Position 3 is on row 8; from
// position 14 on the window scrolls and the cursor stays on row 19.
void SoakSession::delete_task() {
  const int position = random_between(0, static_cast<int>(list_.size()) - 2);  // never the default
  const int row = TOP_ROW + std::min(position, BOTTOM_ROW - TOP_ROW);
  send(CTRL_HOME + repeated(DOWN, position), 1 + position);
  wait_or_fail([&](const PtyHarness& p) {
    return p.cursor().row == row &&
           p.row_text(row, DESCRIPTION_COLUMN, 48) == list_[position].description;
  }, "Ctrl-Home and " + std::to_string(position) + " x Down reach task " + std::to_string(position));
  send(CTRL_BKSP, 1);
  // The model changes before the wait, because the predicate reads it afresh: status_text() must
  // give the lower number, and list_[position] must already be the following task.
  list_.erase(list_.begin() + position);
  ++counts_.tasks_deleted;
  wait_or_fail([&](const PtyHarness& p) {
    return message_text(p) == status_text() &&
           p.row_text(row, DESCRIPTION_COLUMN, 48) == list_[position].description;
  }, "Ctrl-Bksp deletes task " + std::to_string(position) + " and the next one moves up");
}

void SoakSession::add_task() {
  send(std::string(CTRL_HOME) + CTRL_ENTER, 2);
  SoakTask task;
  const std::string blank(DESCRIPTION_WIDTH, ' ');
  // The blank task is put into the model only long enough to form the status text with one task
  // more: with 12 tasks it must read "13 Tasks". The real entry follows when its fields are known.
  const std::string status = [&] {
    list_.insert(list_.begin(), SoakTask{});
    std::string text = status_text();
    list_.erase(list_.begin());
    return text;
  }();
  wait_or_fail([&](const PtyHarness& p) {
    return message_text(p) == status && p.row_text(TOP_ROW, DESCRIPTION_COLUMN, 48) == blank &&
           p.row_text(TOP_ROW, TIME_COLUMN, 5) == "00:00";
  }, "Ctrl-Enter starts a blank task on the first row");
  task.entered = h_->row_text(TOP_ROW, ENTERED_COLUMN, 5);
  task.due = h_->row_text(TOP_ROW, DUE_COLUMN, 5);
  task.priority = "   ";
  if (task.entered != testing::today_month_day() || task.due != task.entered)
    fail(step() + ": the new task is entered " + task.entered + " and due " + task.due +
         ", not today " + testing::today_month_day());
  type_description(task);
  type_times(task);
  // At the front, because Ctrl-Home before Ctrl-Enter made velmo put the new task on the first
  // row.
  list_.insert(list_.begin(), task);
  ++counts_.tasks_added;
}

// The known text, then one of four edits chosen at random: a word typed and
// taken back with Bksp, a character inserted inside the text, two characters
// overwritten, one deleted with Del.
void SoakSession::type_description(SoakTask& task) {
  // Each key is applied to `edit` and added to `keys` in the same step, so the model and the bytes
  // cannot drift apart. Everything is then sent in one go and only the final text is compared.
  DescriptionEdit edit;
  std::string keys;
  int count = 0;
  auto type = [&](std::string_view text) {
    for (char c : text) edit.type(c), keys += c, ++count;
  };
  auto press = [&](const char* key, void (DescriptionEdit::*change)(), int times) {
    for (int k = 0; k < times; ++k) (edit.*change)(), keys += key, ++count;
  };
  type("soak " + std::to_string(counts_.popups) + " " +
       std::string(TASK_WORDS[random_between(0, TASK_WORDS.size() - 1)]));
  // From 1 to the text's length, so Left never runs past the start and Del has a character under
  // the cursor: after "soak 12 milk" it is 1 to 12. It is drawn even when the first edit does not
  // use it.
  const int back = random_between(1, edit.index());
  switch (random_between(0, 3)) {
    case 0: type(" extra"), press(BKSP, &DescriptionEdit::backspace, 6); break;
    case 1: press(LEFT, &DescriptionEdit::left, back), type("<"); break;
    case 2:
      // Ins is pressed again after the overwriting, so that the next task starts in the same mode
      // as this one.
      press(INS, &DescriptionEdit::toggle_insert, 1), press(LEFT, &DescriptionEdit::left, back);
      type("##"), press(INS, &DescriptionEdit::toggle_insert, 1);
      break;
    default: press(LEFT, &DescriptionEdit::left, back), press(DEL, &DescriptionEdit::del, 1);
  }
  send(keys, count);
  task.description = edit.text();
  wait_or_fail([&](const PtyHarness& p) {
    return p.row_text(TOP_ROW, DESCRIPTION_COLUMN, 48) == task.description;
  }, "the description reads \"" + task.description + "\"");
}

// Tab to the hours, four digits through hours and minutes; every other task
// also four digits of a due date.
void SoakSession::type_times(SoakTask& task) {
  // Hours 7 and minutes 5 are typed as Tab and "0705" and must read "07:05". The number of keys is
  // taken from the string's size, which holds only while each key is a single byte.
  const std::string hours = two_digits(random_between(0, 12)), minutes = two_digits(random_between(0, 59));
  std::string keys = std::string(TAB) + hours + minutes;
  task.time = hours + ":" + minutes;
  // A draw decides, so it is about half the tasks and not strictly every second one. Otherwise the
  // due date stays as velmo filled it in. Days stop at 28 to be valid in any month.
  if (random_between(0, 1) == 1) {
    const std::string month = two_digits(random_between(1, 12)), day = two_digits(random_between(1, 28));
    keys += month + day;
    task.due = month + "/" + day;
  }
  send(keys, static_cast<int>(keys.size()));
  wait_or_fail([&](const PtyHarness& p) {
    return p.row_text(TOP_ROW, TIME_COLUMN, 5) == task.time &&
           p.row_text(TOP_ROW, DUE_COLUMN, 5) == task.due;
  }, "the task's time reads " + task.time + " and its due date " + task.due);
}

// After a change Esc asks "Save changes? [Y/N]": Y saves (the first time
// through SAVE's prompt, which offers THINGS.2DO), N keeps the change in
// memory only. Without a change Esc leaves at once.
void SoakSession::leave(bool changed) {
  send(ESC, 1);
  bool save = false;
  if (changed) {
    wait_message("Save changes? [Y/N]", "Esc after a change asks");
    // Answering N does not undo anything in list_: the change lives on in velmo's memory, and the
    // next pop-up must show it.
    save = random_between(0, 1) == 1;
    send(save ? "y" : "n", 1);
    // Only the first save goes through the prompt; without saved_once_ a later one would wait for
    // a question that does not come.
    if (save && !saved_once_) {
      wait_message("SAVE>THINGS.2DO" + std::string(22, ' ') + "<ENTER> to save", "Y asks where");
      send(ENTER, 1);
      saved_once_ = true;
    }
  }
  wait_closed();
  if (save) {
    ++counts_.saves;
    check_file("THINGS.2DO");
  }
}

void SoakSession::wait_closed() {
  const auto open_for = testing::Clock::now() - opened_at_;
  long restored = -1;
  // Needs both no trace of the list and a tick of the current burst, so a screen that is cleared
  // but not yet redrawn is not taken for the restored one.
  wait_or_fail([&](const PtyHarness& p) {
    if (any_list_left(p)) return false;
    restored = highest_tick(p, burst_);
    return restored >= 0;
  }, "the command's screen comes back after Esc");
  // A tick is written every 10 ms; a list open for a quarter of a second has
  // surely seen some, even on a busy machine. A shorter pop-up may not have,
  // but the screen must never go back behind what the terminal had shown.
  const bool must_advance = open_for >= 250ms;
  // With tick 120 before the list opened, 121 passes; 120 passes after 100 ms but fails after 400
  // ms; 119 fails however short the pop-up was.
  if (restored > tick_before_open_ || (!must_advance && restored == tick_before_open_)) {
    counts_.restores_with_new_output += restored > tick_before_open_ ? 1 : 0;
    return;
  }
  fail(step() + ": the screen that came back shows tick " + std::to_string(restored) +
       ", but tick " + std::to_string(tick_before_open_) +
       " was on the terminal before the list opened " +
       (must_advance ? "and the list was open for a quarter of a second or more: the output "
                       "written while the list was open is missing"
                     : ": the screen went back in time"));
}

void SoakSession::check_file(const std::string& name) const {
  const std::string expected = list_file_bytes(list_);
  const std::string actual = testing::read_file_bytes(session_.dir() / name);
  if (actual != expected)
    fail(step() + ": " + name + " is not the list as typed: " +
         describe_file_difference(expected, actual));
}

void SoakSession::final_save() {
  open_list();
  send(F10, 1);
  // The name stands in a field of 32 cells, so list_name_ must not be longer: the subtraction is
  // unsigned and would wrap.
  wait_message("SAVE>" + list_name_ + std::string(32 - list_name_.size(), ' ') + "<ENTER> to save",
               "F10 asks where");
  // Ctrl-Bksp clears the offered name; with eight characters and Enter that makes ten keys.
  // list_name_ must change before the next wait, whose status text already carries the new name.
  send(std::string(CTRL_BKSP) + "SOAK.2DO" + ENTER, 10);
  list_name_ = "SOAK.2DO";
  wait_message(status_text(), "SAVE to SOAK.2DO succeeds");
  send(ESC, 1);  // saved: no question
  wait_closed();
  ++counts_.saves;
  check_file("SOAK.2DO");
}

// The list must be closed by now, so that the typed command reaches the wrapped program. Velmo
// passes on that program's exit status, so anything but 0 is a failure of one of the two.
void SoakSession::quit() {
  h_->send(QUIT_COMMAND);
  const std::optional<int> status = h_->wait_exit(30s);
  if (!status) fail("velmo is still running 30 s after its command ended");
  if (*status != 0) fail("velmo ended with status " + std::to_string(*status) + ", not 0");
}

void SoakSession::sample() {
  UsageSample now = read_usage(h_->pid());
  now.seconds = std::chrono::duration<double>(testing::Clock::now() - started_).count();
  now.popups = counts_.popups;
  now.keys = counts_.keys;
  samples_.push_back(now);
  // Every sample is stored, but only some are printed: every 20 s in a 600 s run, and never more
  // often than every 2 s. last_report_ starts far in the past, so the first sample is printed.
  const double every = std::max(2.0, settings_.seconds / 30.0);
  if (now.seconds - last_report_ < every) return;
  last_report_ = now.seconds;
  std::printf("  %6.0f s  %7d  %8ld  %9ld  %5ld\n", now.seconds, now.popups, now.keys, now.rss_kb,
              now.fds);
  std::fflush(stdout);
}

namespace {

std::string flatness_line(const char* what, const Flatness& f, const char* unit) {
  if (!f.judged) return std::string(what) + ": too few samples to judge (need 7; run longer)";
  char text[160];
  std::snprintf(text, sizeof text, "%s: first third max %ld%s, last third max %ld%s (margin %ld%s)",
                what, f.first_max, unit, f.last_max, unit, f.margin, unit);
  return text;
}

}  // namespace

// RSS: the allocator settles in steps of a few dozen pages for minutes, which
// is no leak; a leak of a kilobyte per pop-up adds about 180 kB between the
// thirds of a ten-minute run (about 300 pop-ups) and is caught.
bool SoakSession::rss_flat(std::string& line) const {
  std::vector<long> rss;
  for (const UsageSample& s : samples_) rss.push_back(s.rss_kb);
  // The margin is 128 kB: a first third peaking at 5000 kB allows 5128 in the last. With too few
  // samples flat() is false, so a run too short to judge does not pass.
  const Flatness flat = judge_flatness(rss, 128);
  line = flatness_line("RSS", flat, " kB");
  return flat.flat();
}

// Descriptors are counted while velmo is idle (the list closed, no file
// open), so any growth at all is a leak.
bool SoakSession::fds_flat(std::string& line) const {
  std::vector<long> fds;
  for (const UsageSample& s : samples_) fds.push_back(s.fds);
  const Flatness flat = judge_flatness(fds, 0);
  line = flatness_line("open descriptors", flat, "");
  return flat.flat();
}

// The list ends on disk as the kept state and its lock and mark; a file left
// half written or one refused would be beside them.
bool SoakSession::kept_state_alone(std::string& line) const {
  // The error code keeps the walk from throwing: if the directory cannot be opened, no file is
  // seen and the result is "no kept list".
  std::error_code error;
  std::vector<std::string> others;
  bool kept = false;
  for (std::filesystem::recursive_directory_iterator it(state_dir_, error), end;
       !error && it != end; it.increment(error)) {
    if (!it->is_regular_file()) continue;
    const std::string name = it->path().filename();
    if (name == "state-20") kept = true;
    else if (name != "state-20.lock" && name != "state-20.live") others.push_back(name);
  }
  // A missing kept list is reported ahead of stray files, and of several strays only the first one
  // found is named.
  line = !kept ? "no kept list in " + state_dir_
         : others.empty() ? "the kept list alone in the state directory"
                          : others.front() + " beside the kept list in " + state_dir_;
  return kept && others.empty();
}

}  // namespace velmo::bench
