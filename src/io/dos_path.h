// File names in DOS form, as the user types them and the list keeps them, and
// their meaning on this host.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace velmo {

// The upper-case drive letter that a name begins with ("a:THINGS.2DO"), or 0.
char dos_drive_letter(std::string_view name);
// The drive the error box names for a file: the name's own, else C.
char title_drive(std::string_view name);
// Where the name shown for a file begins: after the last directory separator
// ('\' or '/'), else at the start, drive and all ("A:WORK.2DO").
int base_name_offset(std::string_view name);
// Whether the default extension is still to be added: no full stop anywhere in
// the path, directories included.
bool lacks_full_stop(const char* path);

// Appends text to the zero-terminated contents of a buffer of size bytes; a
// text that does not fit is refused (false) and the buffer left as it was.
bool append_within(char* buffer, int size, const char* text);
// Copies text into a buffer of size bytes, or refuses as append_within does.
bool copy_within(char* buffer, int size, const char* text);

// The directory of a drive letter ("" when the drive is not mapped).
using DriveLookup = std::function<std::string(char letter)>;
// VELMO_DRIVE_X for the drive X.
std::string drive_from_environment(char letter);

// The host path of a DOS name: both separators become '/', a drive letter
// becomes its directory, and a relative name is taken from current_directory
// ("" for velmo's own). False for a drive that is not mapped.
bool host_path_of(std::string_view name, const DriveLookup& drives,
                  const std::string& current_directory, std::string& path);

}  // namespace velmo
