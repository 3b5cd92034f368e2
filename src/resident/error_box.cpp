/*
 * Puts a device failure to the user in a box over the pop-up's screen and turns the answer into
 * true for Retry or false for Abort. The handler swaps the box image with the screen cells, writes
 * the texts straight to the screen, waits for a key, then swaps back. Whether it asks at all
 * depends on the shared ErrorState: a handler pair must be open and no Abort pending.
 */
#include "resident/error_box.h"

#include <cassert>
#include <cctype>

#include "console/drawing.h"
#include "console/keyboard.h"

namespace velmo {

namespace {

constexpr int TITLE_ROW = 9, TITLE_COLUMN = 27;
constexpr int MESSAGE_ROW_IN_BOX = 10, MESSAGE_COLUMN = 28;
constexpr int QUESTION_ROW = 12, QUESTION_COLUMN = 27;
// Screen columns of the R and the A: the question starts at column 27, so its characters 4 and 13
// fall on 31 and 40.
constexpr int RETRY_COLUMN = 31, ABORT_COLUMN = 40;
constexpr int DRIVE_LETTER_INDEX = 14;

constexpr char DISK_TITLE[] = "Disk error on a:";
constexpr char PRINTER_TITLE[] = "Printer error:";
constexpr char QUESTION[] = "    Retry or Abort ?   ";
constexpr char UNKNOWN_DISK_ERROR[] = "Unknown disk error     ";

// The swap back leaves the last texts in the image, so they are wiped before the next showing;
// attributes are not touched here.
void blank_interior(ErrorBoxImage& box) {
  for (int row = 1; row <= 4; ++row)
    for (int column = 1; column < ErrorBoxImage::columns - 1; ++column)
      box.character(row, column) = ' ';
}

void invert_choices(Screen& screen) {
  invert_cells(screen, QUESTION_ROW, RETRY_COLUMN, 1);
  invert_cells(screen, QUESTION_ROW, ABORT_COLUMN, 1);
}

// R or r: true; A or a: false. Keys without an ASCII code never count, even
// when their scan code happens to equal a letter's code.
bool read_answer(KeySource& keys, Screen& screen) {
  for (;;) {
    std::uint8_t code = 0;
    const bool has_ascii = read_key(keys, code) != 0;
    if (has_ascii && (code == 'R' || code == 'r')) return true;
    if (has_ascii && (code == 'A' || code == 'a')) return false;
    beep(screen);
  }
}

void write_box_text(Screen& screen, const DeviceError& error) {
  char title[sizeof DISK_TITLE];
  int code = error.code;
  // The out-of-paper code selects the printer title even when disk is set; any other non-disk
  // failure is shown as offline.
  if (code == PRINTER_OUT_OF_PAPER || !error.disk) {
    if (code != PRINTER_OUT_OF_PAPER) code = PRINTER_OFFLINE;
    put_text(screen, PRINTER_TITLE, TITLE_ROW, TITLE_COLUMN, 0);
  } else {
    for (std::size_t k = 0; k < sizeof title; ++k) title[k] = DISK_TITLE[k];
    // The cast keeps a negative char out of toupper, where it would be undefined.
    title[DRIVE_LETTER_INDEX] =
        static_cast<char>(std::toupper(static_cast<unsigned char>(error.drive)));
    put_text(screen, title, TITLE_ROW, TITLE_COLUMN, 0);
  }
  put_text(screen, error_message(code), MESSAGE_ROW_IN_BOX, MESSAGE_COLUMN, 0);
  put_text(screen, QUESTION, QUESTION_ROW, QUESTION_COLUMN, 0);
}

}  // namespace

const std::array<const char*, 14> error_message_table{
    "Disk is write protected",  // 0
    "No such drive on system",  // 1
    "No disk or unformatted ",  // 2
    "Disk error or bad disk ",  // 3
    "Disk error or bad disk ",  // 4
    "Disk error or bad disk ",  // 5
    "Disk error or bad disk ",  // 6
    "Disk error or bad disk ",  // 7
    "Disk error or bad disk ",  // 8
    "Printer out of paper   ",  // 9
    "Disk error or bad disk ",  // 10
    "Disk error or bad disk ",  // 11
    "Disk error or bad disk ",  // 12
    "Printer offline        ",  // 13
};

const char* error_message(int code) {
  if (code < 0 || code >= static_cast<int>(error_message_table.size())) return UNKNOWN_DISK_ERROR;
  return error_message_table[code];
}

void install_error_handler(ErrorState& errors) {
  // A nested install also clears an Abort raised under the outer pair.
  errors.error_abort_flag = 0;
  ++errors.handler_depth;
}

void remove_error_handler(ErrorState& errors) {
  assert(errors.handler_depth > 0 && "remove_error_handler without its install");
  if (errors.handler_depth > 0) --errors.handler_depth;
}

bool error_handler_installed(const ErrorState& errors) { return errors.handler_depth > 0; }

bool ErrorBox::critical_error_handler(const DeviceError& error) {
  // Answers Abort without showing the box.
  if (errors_.error_abort_flag != 0 || !error_handler_installed(errors_)) return false;
  blank_interior(image_);
  swap_window(screen_, image_, ERROR_BOX_TOP, ERROR_BOX_LEFT);
  write_box_text(screen_, error);
  invert_choices(screen_);
  const bool retry = read_answer(keys_, screen_);
  // Inverting again restores the attributes before they return to the image.
  invert_choices(screen_);
  if (!retry) ++errors_.error_abort_flag;
  swap_window(screen_, image_, ERROR_BOX_TOP, ERROR_BOX_LEFT);
  return retry;
}

}  // namespace velmo
