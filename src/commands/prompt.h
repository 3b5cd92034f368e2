// The one-line entry of the file commands on the message line: a prompt word
// and, right behind it, an entry field edited in place in the caller's buffer.
#pragma once

namespace velmo {

struct Popup;

inline constexpr int ENTRY_WIDTH = 30;   // the most characters typing puts into an entry
inline constexpr int PROMPT_COLUMN = 14;
inline constexpr int ENTER_CODE = 13;
inline constexpr int ESC_CODE = 27;

// Shows the prompt and edits entry (which holds the default) until Enter
// (ENTER_CODE) or Esc (ESC_CODE); the entry is left as edited either way. It
// starts in overwrite mode with the cursor behind the text, and gives the
// list editor's cursor shape back at the end.
//
// A default longer than ENTRY_WIDTH characters (a path built from the data
// directory) is shown and kept whole, so Enter at once returns it unchanged
// and no edit cuts it short; such an entry may grow to the end of the message
// line, so that a name can still be typed behind a long directory, and what
// lies beyond that is kept but not shown: the frame stays whole. The buffer
// must hold ENTRY_WIDTH + 1 bytes, or PROMPT_BUFFER_SIZE for a longer default.
inline constexpr int PROMPT_BUFFER_SIZE = 80;
int read_prompt_entry(Popup& p, const char* prompt, char* entry, int entry_column);

}  // namespace velmo
