// List file access: one data file at a time, as a byte stream with a current
// position, every operation under the device-error box (Retry repeats the
// failed host call, Abort fails the operation).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/resident_memory.h"
#include "io/device_error_prompt.h"
#include "io/file_store.h"

namespace velmo {

// Enough for a whole list (100 records of 73 bytes) in one host call. A small
// resident hands DOS the pieces instead: a record, or what one read asks for.
inline constexpr std::size_t FILE_BUFFER_SIZE = small_resident ? 128 : 8192;

// The open file, kept with the resident copy (a file is never open between
// pop-ups). Reads come from a buffer filled ahead; a replacement's writes are
// gathered in it and handed over when it fills or at the close.
struct FileAccess {
  int open_file_count = 0;  // 0 or 1
  char drive = 'C';         // the drive the error box names
  bool replacing = false;
  FileOffset position = 0;  // the stream's current position
  FileOffset host_position = 0;
  bool host_position_known = true;
  FileOffset buffer_start = 0;  // file position of buffer[0]
  std::size_t buffer_length = 0;
  bool buffer_dirty = false;  // holds written bytes not yet handed to the host
  std::array<char, FILE_BUFFER_SIZE> buffer{};
};

// What every operation works on: the open file's state, the store that holds
// the files (none: every open fails) and the box failures are put to.
struct FileChannel {
  FileAccess& access;
  FileStore* files;
  DeviceErrorPrompt& errors;
};

// 0 = open, 1 = failed (also when a file is already open).
int file_open(const FileChannel& c, const char* name);    // an existing file, at its start
int file_create(const FileChannel& c, const char* name);  // created, or an existing one emptied
// For MARK, after a search found no such file: created, or, where another
// process has made it since, opened as it stands.
int file_create_for_append(const FileChannel& c, const char* name);
// For SAVE: a new file that takes the place of the one named only at a
// successful file_close, so that no failure costs the old file. Where the
// file's directory takes no new file, the store rewrites the old one in place
// at the close, as safely (HostFileStore).
int file_replace(const FileChannel& c, const char* name);

// The bytes delivered (count, or fewer at the end of the file), or -1 on an
// error. A null destination skips count bytes.
int file_read(const FileChannel& c, char* destination, std::uint16_t count);
// 0 = all written; -1 = failed, part of the bytes may have been written.
int file_write(const FileChannel& c, const char* source, std::uint16_t count);
// Puts the position at the end of the open file as it is now: the file
// actually opened, whatever a directory search said of its size. 0, or -1
// when the host cannot tell.
int file_seek_end(const FileChannel& c);
// The bytes at the end the file has now, also when another process has
// appended since it was opened, whole or not at all: a failed append takes
// back only its own bytes.
int file_append(const FileChannel& c, const char* source, std::uint16_t count);
// 0 = closed (a replacement now stands in the old file's place); 1 = the last
// data could not be written, synced or closed (a replacement then disappears
// and the old file stays). Nothing happens when no file is open.
int file_close(const FileChannel& c);
// Gives the open file up after a failure: closed, and a replacement removed.
void file_discard(const FileChannel& c);

}  // namespace velmo
