// GET and SAVE of list files, and what the file commands share: the failure
// messages with their key, the default extensions and the path limits.
#pragma once

#include <cstdint>

namespace velmo {

struct Popup;

inline constexpr std::uint8_t KEY_ESC = 0x1B;
inline constexpr std::uint8_t KEY_F9 = 0x43, KEY_SHIFT_F9 = 0x5C;
inline constexpr std::uint8_t KEY_F10 = 0x44, KEY_SHIFT_F10 = 0x5D;

inline constexpr char CANT_OPEN_MESSAGE[] = "Can't open file - Press key to continue...";
inline constexpr char READ_ERROR_MESSAGE[] = "Error reading file - Press key to continue...";
inline constexpr char CANT_WRITE_MESSAGE[] = "Can't write to file - Press key to continue...";

// Shows a failure message and reads one key with the cursor hidden; true when
// the key was Esc (back to the list), false for any other (try again).
bool failure_ends_command(Popup& p, const char* message);

// Appends an extension to the path in text_buffer when it has no full stop
// anywhere; false when the path would no longer fit the buffer.
bool add_default_extension(Popup& p, const char* extension);

// SAVE up to its end: true once the list is written (the caller goes on),
// false when the user dropped it at the prompt or after a failure.
bool save_list(Popup& p);

}  // namespace velmo
