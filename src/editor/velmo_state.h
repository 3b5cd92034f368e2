// Everything one resident copy keeps in memory: settings, the list, the screen images.
#pragma once

#include <cstdint>

#include "console/window.h"
#include "editor/command_scratch.h"
#include "editor/help_screen.h"
#include "editor/list_bytes.h"
#include "editor/screen_form.h"
#include "editor/settings.h"
#include "editor/task_table.h"
#include "io/file_store.h"
#include "io/find_file.h"
#include "io/list_file.h"
#include "resident/error_box.h"

namespace velmo {

struct VelmoState {
  EditorState editor;  // first: its state words lie at short offsets (task_table.h)
  Settings settings;
  LastSavedList list_on_file;  // the list as last loaded, saved or set up: what counts as unsaved
  // The file the list was last loaded from or saved to, as it was then, so
  // that SAVE asks before it replaces a file the list has not seen as it is;
  // and whether that load left records of it unread.
  FileIdentity list_file_seen;
  bool list_file_partly_read = false;
  ScreenForm screen_form = make_screen_form(0x07);
  WindowImage<1, 54> message_save_area{};
  HelpImage help_image = make_help_image(0x07);
  char text_buffer[80] = {};
  char line_buffer[60] = {};

  ErrorBoxImage error_box = make_error_box();
  FileAccess file_access;  // the one data file open, if any
  FindRecord find_record;  // where the directory search leaves each entry
  std::array<char, FILE_NAME_BUFFER> done_file_path{};        // MARK's last done file
  std::array<char, FILE_NAME_BUFFER> dir_pattern{"*.2DO"};    // DIR's last pattern that found files
  CommandScratch scratch;  // GET's and SORT's tables, off the pop-up's stack
};

// Sets every attribute of the list screen image and of the help image to a new
// normal attribute. Only between pop-ups: while one runs, screen_form holds the
// interrupted program's screen, and the colour change recolours the screen itself
// and the help image alone.
void recolour_images(VelmoState& v, std::uint8_t normal_attribute);

}  // namespace velmo
