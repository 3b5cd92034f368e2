// Output that scrolls off an emulated main screen before anyone looks at it.
//
// A terminal without an alternate screen has its main screen emulated, and a
// flood of text there (a cat of a log) would make libvterm, which copies the
// whole grid for every scrolled line, the relay's limit. But what the repaint
// needs of such a flood is its last screenful: text that later lines scroll
// off the top changes nothing that can be seen. So where the output pending
// for the emulator is plain (printable text, CR LF, TAB, BS, colours) from a
// line start on, and at least twice the screen's rows of lines follow, the
// text before them is dropped and only its colour changes stay, in order:
// whatever the cursor's row, those lines scroll everything before them off.
#pragma once

#include <string>
#include <string_view>

namespace velmo {

// `pending` as the emulator would show it, with the text that scrolls off
// left out, into `out`; false (and `out` untouched) where nothing can be.
bool drop_scrolled_off(std::string_view pending, int rows, std::string& out);

}  // namespace velmo
