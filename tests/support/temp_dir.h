// A private scratch directory for one test or benchmark run, removed with all
// its contents when the object goes.
#pragma once

#include <string>
#include <string_view>

namespace velmo::testing {

class TempDir {
 public:
  TempDir();  // under $TMPDIR, else /tmp; mode 0700
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const;

  // A subdirectory (and its parents) with the given mode, whatever the umask.
  std::string make_dir(std::string_view name, unsigned mode = 0700) const;
  // A file with exactly these bytes; returns its path.
  std::string write_file(std::string_view name, std::string_view bytes) const;

 private:
  std::string path_;
};

bool path_exists(const std::string& path);
// The file's bytes, or "" when it cannot be read.
std::string read_file_bytes(const std::string& path);

}  // namespace velmo::testing
