// Ctrl-C: the colour line, the two steps with their skips, and the whole
// screen and the help image following the new colours.
#include <gtest/gtest.h>

#include "editor/colour_change.h"
#include "editor_rig.h"

namespace velmo::testing {
namespace {

TEST(ColourSteps, SkipTheColoursOfTheBackground) {
  const struct {
    std::uint8_t from, foreground, background;
  } cases[] = {
      {0x07, 0x09, 0x17},  // foreground 8 would be grey on black: skipped
      {0x0F, 0x01, 0x1F},  // the foreground wraps to 0, which is the background
      {0x17, 0x18, 0x27},
      {0x1F, 0x10, 0x2F},
      {0x10, 0x12, 0x20},  // blue on blue skipped
      {0x70, 0x71, 0x10},  // the background wraps, and black on black is skipped
      {0x71, 0x72, 0x01},
      {0x16, 0x17, 0x26},
      {0x61, 0x62, 0x71},
      {0x02, 0x03, 0x12},
      {0x12, 0x13, 0x32},  // background 2 would be green on green: skipped
      {0x8C, 0x0D, 0x1C},  // blink is dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << int{c.from});
    EXPECT_EQ(foreground_step(c.from), c.foreground);
    EXPECT_EQ(background_step(c.from), c.background);
  }
}

TEST(ColourSteps, OnBlueTheForegroundRunsThroughAllButOneAndNine) {
  std::uint8_t attribute = 0x1F;
  std::string seen;
  for (int k = 0; k < 14; ++k) {
    attribute = foreground_step(attribute);
    EXPECT_EQ(attribute & 0xF0, 0x10);
    seen += "0123456789ABCDEF"[attribute & 0x0F];
  }
  EXPECT_EQ(seen, "02345678ABCDEF");
}

struct ColourTest : ::testing::Test {
  EditorRig rig{20};
  std::string message() const { return row_text(rig.screen, MESSAGE_ROW, 14, 53); }
};

TEST_F(ColourTest, TheColourLineShowsTheNumberInFourPlaces) {
  rig.press(CTRL_C, {ascii_key('x'), ESC_KEY});
  ASSERT_GE(rig.keys.seen.size(), 3u);
  const Screen& shown = rig.keys.seen[rig.keys.seen.size() - 2];
  EXPECT_EQ(row_text(shown, MESSAGE_ROW, 14, 52),
            "COLOR:7      [F]=foregrnd  [B]=backqrnd  <ESC>=Quit ");
  EXPECT_EQ(rig.beeps(), 1);  // the x

  rig.v->settings.normal_attribute = 0x71;
  rig.press(CTRL_C, {ESC_KEY});
  EXPECT_EQ(row_text(rig.keys.seen.back(), MESSAGE_ROW, 14, 51),
            "COLOR:113 " "   [F]=foregrnd  [B]=backqrnd  <ESC>=Quit");
}

TEST_F(ColourTest, StepsRecolourTheScreenAndTheHelpImage) {
  rig.place(3, 8);
  rig.press(CTRL_C, {ascii_key('b'), ascii_key('F'), ESC_KEY});
  const Settings& s = rig.v->settings;
  EXPECT_EQ(s.normal_attribute, 0x18);
  EXPECT_EQ(s.highlight_attribute, 0x01);
  for (int row = 0; row < 25; ++row) {
    SCOPED_TRACE(row);
    std::string expected(80, 'n');
    if (row == MESSAGE_ROW) expected.replace(13, 54, 54, 'h');
    EXPECT_EQ(attribute_row(rig.screen, row, s.normal_attribute, s.highlight_attribute),
              expected);
  }
  for (int k = 0; k < 19 * 80; ++k) ASSERT_EQ(rig.v->help_image.bytes[19 * 80 + k], 0x18);
  // The list screen image holds the interrupted program's screen now: untouched.
  EXPECT_EQ(rig.v->screen_form.attribute(0, 0), 0x07);
  EXPECT_EQ(message().substr(0, 23), "THINGS.2DO     20 Tasks");
  EXPECT_EQ(window_difference(rig), "");
}

TEST_F(ColourTest, EachStepShowsAtOnceAndOnlyTheCodeByteCounts) {
  // F8's scan code is B's ASCII code; Ctrl-F9's is f's.
  rig.press(CTRL_C, {extended_key(0x42), extended_key(0x66), ascii_key('B'), ESC_KEY});
  const auto& seen = rig.keys.seen;
  ASSERT_GE(seen.size(), 5u);
  const auto colour_of = [](const Screen& screen) { return screen.at(0, 0).attribute; };
  EXPECT_EQ(colour_of(seen[seen.size() - 4]), 0x07);
  EXPECT_EQ(colour_of(seen[seen.size() - 3]), 0x17);
  EXPECT_EQ(colour_of(seen[seen.size() - 2]), 0x18);
  EXPECT_EQ(colour_of(seen[seen.size() - 1]), 0x28);
  EXPECT_EQ(row_text(seen.back(), MESSAGE_ROW, 14, 9), "COLOR:40 ");
  EXPECT_EQ(seen.back().at(MESSAGE_ROW, 14).attribute, 0x02);  // the new highlight
  EXPECT_EQ(rig.beeps(), 0);
}

TEST_F(ColourTest, EscBringsBackTheMessageLineAndTheMode) {
  const char* const marking = "MARK TASK:  [C]=cancel  [D]=done  <ESC>=Quit";
  rig.place(2, 7);
  rig.editor().editor_mode = MARKING;
  rig.editor().marked_screen_row = 7;
  rig.editor().marked_task = 2;
  rig.redraw();
  show_message(rig.popup, marking);
  rig.press(CTRL_C, {ascii_key('f'), ESC_KEY});
  EXPECT_EQ(message().substr(0, 44), marking);  // marking mode keeps its prompt
  EXPECT_EQ(rig.editor().editor_mode, MARKING);
  const Settings& s = rig.v->settings;
  EXPECT_EQ(s.normal_attribute, 0x09);
  EXPECT_EQ(attribute_row(rig.screen, 7, s.normal_attribute, s.highlight_attribute),
            std::string(15, 'n') + std::string(48, 'h') + std::string(17, 'n'));
  EXPECT_TRUE(rig.screen.cursor_hidden());

  rig.editor().editor_mode = EDITING;
  show_message(rig.popup, "an earlier message");
  rig.press(CTRL_C, {ascii_key('f'), ESC_KEY});
  EXPECT_EQ(message().substr(0, 23), "THINGS.2DO     20 Tasks");  // rebuilt in the new colours
  EXPECT_EQ(rig.screen.at(MESSAGE_ROW, 13).attribute, highlight_for(0x0A));
}

}  // namespace
}  // namespace velmo::testing
