#include "hotkey_latency.h"

#include <algorithm>
#include <string>

namespace velmo::bench {

namespace {

using namespace std::chrono_literals;

const std::string BOTTOM_FRAME = [] {
  std::string row = "╚";
  for (int k = 0; k < 78; ++k) row += "═";
  return row + "╝";
}();

// The frame is complete once its last row, the status text and the default
// task are drawn and the cursor is parked in the description.
bool frame_complete(const PtyHarness& h) {
  testing::CursorInfo cursor = h.cursor();
  return cursor.visible && cursor.row == 5 && cursor.column == 15 &&
         h.row_text(24, 0, 80) == BOTTOM_FRAME &&
         h.row_text(21, 14, 46) == "THINGS.2DO     1 Tasks      Press F1 for Help." &&
         h.row_text(5, 15, 24) == "Update Things-To-Do List";
}

bool program_screen_back(const PtyHarness& h) {
  return h.row_text(4) == "READY" && h.row_text(24).empty() && !h.screen_contains("Things To Do");
}

// Sends `keys` and waits for `done`; the time and bytes are those of the
// output that made it true.
bool timed(PtyHarness& h, const char* keys, bool (*done)(const PtyHarness&), double& ms,
           double& bytes) {
  Clock::time_point end;
  std::uint64_t at_end = 0;
  const std::uint64_t at_start = h.bytes_received();
  const Clock::time_point start = Clock::now();
  h.send(keys);
  bool ok = h.wait_for(
      [&](const PtyHarness& p) {
        if (!done(p)) return false;
        end = p.last_output_time();
        at_end = p.bytes_received();
        return true;
      },
      10s);
  ms = milliseconds(end - start);
  bytes = static_cast<double>(at_end - at_start);
  return ok;
}

bool typed_shown(const PtyHarness& h) {
  return h.row_text(5, 15, 2) == "xU" && h.cursor().column == 16;
}

bool typed_gone(const PtyHarness& h) {
  return h.row_text(5, 15, 2) == "Up" && h.cursor().column == 15;
}

bool save_question(const PtyHarness& h) { return h.row_text(21, 14, 19) == "Save changes? [Y/N]"; }

// `keys` characters typed into the open list, each followed by Bksp, every
// key timed to its echo; then the list is left without saving.
bool measure_list_echo(PtyHarness& h, int keys, std::vector<double>& echo_ms, std::string& error) {
  double ms = 0, bytes = 0;
  if (!timed(h, "\x1bt", frame_complete, ms, bytes)) {
    error = "no complete frame after Alt-T:\n" + h.screen_dump();
    return false;
  }
  h.wait_quiet(20ms);
  for (int key = 0; key < keys; ++key) {
    const bool typing = key % 2 == 0;
    if (!timed(h, typing ? "x" : "\x7f", typing ? typed_shown : typed_gone, ms, bytes)) {
      error = "no echo in the list:\n" + h.screen_dump();
      return false;
    }
    echo_ms.push_back(ms);
  }
  if (!timed(h, "\x1b", save_question, ms, bytes) || !timed(h, "n", program_screen_back, ms, bytes)) {
    error = "the list did not close:\n" + h.screen_dump();
    return false;
  }
  h.wait_quiet(20ms);
  return true;
}

// Two terminals of one user: the list opened in the first, then the hotkey in
// the second, `runs` times.
bool measure_hand_over(const BenchSetup& setup, int runs, std::vector<double>& ms_out,
                       std::string& error) {
  const std::vector<std::string> argv{setup.velmo, "--", "sh", "-c", "echo READY; exec sleep 600"};
  PtyHarness a(setup.options(argv, true)), b(setup.options(argv, true));
  for (PtyHarness* h : {&a, &b})
    if (!h->wait_for_text("READY", 20s) || !h->wait_quiet(200ms)) {
      error = "velmo did not start:\n" + h->screen_dump();
      return false;
    }
  for (int run = 0; run < runs; ++run) {
    double ms = 0, bytes = 0;
    if (!timed(a, "\x1bt", frame_complete, ms, bytes)) {
      error = "no frame in the first terminal:\n" + a.screen_dump();
      return false;
    }
    a.wait_quiet(20ms);
    if (!timed(b, "\x1bt", frame_complete, ms, bytes)) {
      error = "no frame in the second terminal:\n" + b.screen_dump() + a.screen_dump();
      return false;
    }
    ms_out.push_back(ms);
    b.wait_quiet(20ms);
    b.send("\x1b");
    if (!b.wait_for([](const PtyHarness& p) { return !p.screen_contains("Things To Do"); }, 10s)) {
      error = "the second terminal's list did not close:\n" + b.screen_dump();
      return false;
    }
    b.wait_quiet(20ms);
  }
  return true;
}

}  // namespace

HotkeyResult measure_hotkey(const BenchSetup& setup, int runs) {
  HotkeyResult result;
  PtyHarness h(setup.options({setup.velmo, "--", "sh", "-c", "echo READY; exec sleep 600"}, true));
  if (!h.wait_for_row(4, "READY", 20s) || !h.wait_quiet(200ms)) {
    result.error = "velmo did not start:\n" + h.screen_dump();
    return result;
  }
  for (int run = 0; run < runs; ++run) {
    PopupSample sample{};
    if (!timed(h, "\x1bt", frame_complete, sample.frame_ms, sample.frame_bytes)) {
      result.error = "no complete frame after Alt-T:\n" + h.screen_dump();
      return result;
    }
    h.wait_quiet(20ms);  // anything sent after the frame would count as the next one
    if (!timed(h, "\x1b", program_screen_back, sample.close_ms, sample.close_bytes)) {
      result.error = "the screen did not come back after Esc:\n" + h.screen_dump();
      return result;
    }
    h.wait_quiet(20ms);
    result.samples.push_back(sample);
  }
  if (!measure_list_echo(h, runs % 2 == 0 ? runs : runs + 1, result.list_echo_ms, result.error))
    return result;
  if (!measure_hand_over(setup, std::max(runs / 5, 1), result.hand_over_ms, result.error))
    return result;
  result.ok = true;
  return result;
}

}  // namespace velmo::bench
