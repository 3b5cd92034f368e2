#include "editor/help_screen.h"

#include <array>

#include "console/box_glyphs.h"
#include "editor/image_row.h"

namespace velmo {

namespace {

using namespace glyph;
using HelpRow = ImageRow<19, 80>;

constexpr char RIGHT_ARROW = '\x1A';  // →

// Screen rows 3-19: the text of the two columns, 38 and 39 characters wide, either
// side of the rule at column 39. The arrows are code page 437 glyphs: '\x11' ◄,
// '\x18' ↑, '\x19' ↓, '\x1B' ←; '\xC4' ─ and '\xD9' ┘ draw the Enter and
// Bksp keys' bent and straight arrows. Row 11's right side is a rule instead.
struct HelpLine {
  const char* functions;
  const char* editing;
};

constexpr std::array<HelpLine, 17> help_lines{{
    {" FUNCTIONS:                           ", " EDITING KEYS:                         "},
    {"  Ctrl-C ........ Change screen color ", "  Enter \x11\xC4\xD9 ...... Start next line     "},
    {"  F1 HELP ....... Display this HELP   ", "  Ctrl-Enter ..... Start new line      "},
    {"  F2 TIME ....... Display time        ", "  Ins ............ Toggle insert/over  "},
    {"  Shft F2 ....... Total time field    ", "  Del ............ Delete character    "},
    {"  F3 DIR ........ Display files       ", "  Bksp \x11\xC4\xC4 ....... Delete char left    "},
    {"  F4 PRI ........ Prioritize tasks    ", "  Ctrl-Bksp ...... Delete line         "},
    {"  F5 MARK ....... Mark tasks to file  ", "                                       "},
    {"  Shft F5 ....... F5, no file prompt  ", nullptr},
    {"  F6 SORT ....... Sort list by field  ", " CURSOR MOVEMENT:                      "},
    // The fourth arrow is a full stop until the start-up stores the right arrow.
    {"  F7 CLEAR ...... Clear do-list       ", "  \x18,\x19,\x1B,.......... Move cursor one char"},
    {"  F8 PRINT ...... Print do-list       ", "  Tab/Shft-Tab ... Next/previous field "},
    {"  F9 GET ........ Load do-list file   ", "  PgUp/PgDn ...... Scroll one line     "},
    {"  Shft F9 ....... F9, no file prompt  ", "  Ctrl-PgUp/PgDn.. Scroll one page     "},
    {"  F10 SAVE ...... Save do-list file   ", "  Home/End ....... Begin/end of line   "},
    {"  Shft F10 ...... F10, no file prompt ", "  Ctrl-Home/End .. Begin/end of list   "},
    {"  Esc ........... Exit ZefVELMO       ", "                                       "},
}};

void help_line_row(HelpImage& image, int row, const HelpLine& line) {
  HelpRow out(image, row);
  out.put(DOUBLE_VERTICAL).text(line.functions);
  if (line.editing == nullptr)
    out.put(SINGLE_VERTICAL_RIGHT).put(SINGLE_HORIZONTAL, 39).put(DOUBLE_VERTICAL_SINGLE_LEFT);
  else
    out.put(SINGLE_VERTICAL).text(line.editing).put(DOUBLE_VERTICAL);
}

}  // namespace

HelpImage make_help_image(std::uint8_t normal_attribute) {
  HelpImage image{};
  // Rows 2 and 20 take the place of the list screen's frame lines there.
  HelpRow(image, 0)
      .put(DOUBLE_VERTICAL_RIGHT).put(DOUBLE_HORIZONTAL, 38).put(SINGLE_DOWN_DOUBLE_HORIZONTAL)
      .put(DOUBLE_HORIZONTAL, 39).put(DOUBLE_VERTICAL_LEFT);
  for (int k = 0; k < static_cast<int>(help_lines.size()); ++k)
    help_line_row(image, 1 + k, help_lines[k]);
  HelpRow(image, 18)
      .put(DOUBLE_VERTICAL_RIGHT).put(DOUBLE_HORIZONTAL, 10).put(DOUBLE_DOWN_HORIZONTAL)
      .put(DOUBLE_HORIZONTAL, 27).put(SINGLE_UP_DOUBLE_HORIZONTAL).put(DOUBLE_HORIZONTAL, 28)
      .put(DOUBLE_DOWN_HORIZONTAL).put(DOUBLE_HORIZONTAL, 10).put(DOUBLE_VERTICAL_LEFT);
  image.set_all_attributes(normal_attribute);
  return image;
}

void store_help_arrow(HelpImage& image) {
  image.character(HELP_ARROW_ROW, HELP_ARROW_COLUMN) = static_cast<std::uint8_t>(RIGHT_ARROW);
}

}  // namespace velmo
