// The pop-up's keys from the BIOS keyboard service, through the chain of
// keyboard handlers; before each wait the pop-up's screen is shown.
#pragma once
#include "console/keyboard.h"
#include "host/dos/video_display.h"

namespace velmo {

class BiosKeys final : public KeySource {
 public:
  BiosKeys(VideoDisplay& display, Screen& screen) : display_(display), screen_(screen) {}
  KeyStroke next_key() override;
  KeyStroke peek_key() override;

 private:
  VideoDisplay& display_;
  Screen& screen_;
};

}  // namespace velmo
