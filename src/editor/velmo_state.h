// Everything one resident copy keeps in memory: settings, the list, the screen images.
#pragma once

#include "commands/help_screen.h"
#include "console/window.h"
#include "editor/list_screen.h"
#include "editor/settings.h"
#include "editor/task_table.h"

namespace velmo {

struct VelmoState {
  Settings settings;
  EditorState editor;
  WindowImage<25, 80> screen_form = make_screen_form(0x07);
  WindowImage<1, 54> message_save_area{};
  HelpImage help_image = make_help_image(0x07);
  char text_buffer[80] = {};
  char line_buffer[60] = {};
};

}  // namespace velmo
