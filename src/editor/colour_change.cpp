/*
 * Lets the user step the normal attribute key by key and repaints the screen after each step.
 * colour_change loops over drawing the colour line, reading a key and applying the step found in
 * colour_keys, until ESC. The current colour lives in the settings, so each step starts from the
 * result of the last.
 */
#include "editor/colour_change.h"

#include <array>

#include "console/drawing.h"
#include "console/format.h"
#include "console/keyboard.h"
#include "console/strings.h"
#include "console/window.h"
#include "editor/list_screen.h"
#include "editor/popup.h"

namespace velmo {

namespace {

constexpr std::uint8_t ESC = 0x1B;
constexpr int NUMBER_FIELD_END = 10;  // "COLOR:" and the number in four places

struct ColourKey {
  std::uint8_t code;
  std::uint8_t (*step)(std::uint8_t);
};

constexpr std::array colour_keys{
    ColourKey{'F', foreground_step},
    ColourKey{'f', foreground_step},
    ColourKey{'B', background_step},
    ColourKey{'b', background_step},
};

// The mask drops the blink bit: 0x97 gives 1.
int background_of(std::uint8_t attribute) { return (attribute >> 4) & 0x07; }

void show_colour_line(Popup& p) {
  char text[64];
  char number[4];
  str_copy(text, "COLOR:");
  format_uint(number, p.v.settings.normal_attribute, sizeof number);
  str_append(text, number);
  // Padding keeps the key hints in place as the number's width changes: "COLOR:7" gets three
  // blanks, "COLOR:112" one.
  for (int k = str_length(text); k < NUMBER_FIELD_END; ++k) text[k] = ' ';
  text[NUMBER_FIELD_END] = '\0';
  str_append(text, "   [F]=foregrnd  [B]=backqrnd  <ESC>=Quit");
  show_message(p, text);
}

// Everything on screen in the old normal colour takes the new one; everything
// else (the message line, a marked task) takes its inverse.
void apply_colour(Screen& screen, VelmoState& v, std::uint8_t attribute) {
  Settings& settings = v.settings;
  const std::uint8_t old = settings.normal_attribute;
  settings.highlight_attribute = highlight_for(attribute);
  for (int row = 0; row < SCREEN_ROWS; ++row)
    recolour_cells(screen, row, 0, SCREEN_COLUMNS, attribute, old);
  settings.normal_attribute = attribute;
  // The help image is stored apart from the screen's cells, so recolouring those does not reach
  // it.
  v.help_image.set_all_attributes(attribute);
}

}  // namespace

std::uint8_t foreground_step(std::uint8_t normal_attribute) {
  std::uint8_t attribute = normal_attribute;
  for (;;) {
    const int foreground = ((attribute & 0x0F) + 1) % 16;
    const auto candidate = static_cast<std::uint8_t>((attribute & 0x70) + foreground);
    // Only the low three bits are compared, so the bright variant of the background colour is
    // skipped too: 0x07 passes over 0x08 and gives 0x09.
    if ((candidate & 0x07) != background_of(attribute)) return candidate;
    attribute = candidate;
  }
}

std::uint8_t background_step(std::uint8_t normal_attribute) {
  std::uint8_t attribute = normal_attribute;
  for (;;) {
    // Wraps after 7: from 0x67 the candidate 0x77 is skipped and 0x07 is returned.
    const int background = (background_of(attribute) + 1) % 8;
    const auto candidate = static_cast<std::uint8_t>((attribute & 0x0F) + background * 16);
    if (background != (attribute & 0x07)) return candidate;
    attribute = candidate;
  }
}

void colour_change(Popup& p) {
  exchange_message_line(p.screen, p.v.message_save_area);
  p.v.editor.redraw_flags |= redraw_status;
  for (;;) {
    show_colour_line(p);
    // Only the code byte counts: an extended key whose scan code equals one of
    // these letters acts as that letter.
    std::uint8_t code = 0;
    read_key(p.keys, code);
    if (code == ESC) {
      // Pairs with the exchange on entry; ESC is the only key that ends the loop.
      exchange_message_line(p.screen, p.v.message_save_area);
      return;
    }
    bool known = false;
    for (const ColourKey& key : colour_keys) {
      if (key.code != code) continue;
      apply_colour(p.screen, p.v, key.step(p.v.settings.normal_attribute));
      known = true;
    }
    if (!known) beep(p.screen);
  }
}

}  // namespace velmo
