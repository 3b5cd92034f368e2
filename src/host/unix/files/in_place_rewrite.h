// A file rewritten where it stands, for a directory that takes no new file
// beside it. The new contents are gathered whole first. Only then is room for
// all of them reserved and the part beyond the old end written, so that a
// full disk or a file-size limit shows before any old byte has changed; then
// the old bytes are overwritten, and the file is cut to its new length last.
// A failure at any step puts the old contents back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmo {

class InPlaceRewrite {
 public:
  // The most that is gathered, and the largest old file that is kept for
  // putting back: far beyond any list, and still a small copy.
  static constexpr std::size_t MOST_BYTES = std::size_t{1} << 20;

  // calls counts the system calls made.
  explicit InPlaceRewrite(std::uint64_t& calls) : calls_(calls) {}

  // Whether the host reserves room in this file (0), else why not: without
  // that the rewrite cannot be made safe and is not begun.
  int check_reservable(int fd);
  // Begins on a file open for reading and writing; nothing is changed yet.
  void start(int fd);
  bool active() const { return fd_ >= 0; }

  // The new contents, as a file would take them; each gives an errno value or 0.
  int read(char* destination, std::size_t count, std::size_t& delivered);
  void seek(std::uint64_t position) { position_ = position; }
  int write(const char* source, std::size_t count);
  int truncate(std::uint64_t length);
  std::uint64_t size() const { return contents_.size(); }

  // Puts the new contents down and syncs them; the old ones stay, or are put
  // back, when that fails. Once it has succeeded it does nothing.
  int apply();
  // After apply: the old contents again, as far as the host lets them back.
  void roll_back();
  // The rewrite is over: the file is the caller's again to close.
  void finish();

 private:
  int reserve(std::uint64_t length);
  int pread_all(char* destination, std::size_t count, std::uint64_t offset);
  int pwrite_all(const char* source, std::size_t count, std::uint64_t offset);
  int cut_to(std::uint64_t length);
  int sync_file();

  std::uint64_t& calls_;
  int fd_ = -1;
  std::string contents_;
  std::uint64_t position_ = 0;
  std::string old_contents_;
  bool applied_ = false;
};

}  // namespace velmo
