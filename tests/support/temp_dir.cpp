/*
 * Gives a test a directory of its own and small helpers to fill and inspect it. The constructor
 * creates the directory and keeps its path, which operator/ puts before each name given to
 * make_dir and write_file. The destructor first makes the directories accessible again and then
 * deletes the tree.
 */
#include "support/temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace velmo::testing {

namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") +
                        "/velmo-test-XXXXXX";
  // mkdtemp overwrites the X's in place, so pattern holds the real path afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) fail("mkdtemp " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  // Tests chmod and chown their fixtures; give everything back to us first so
  // that nothing survives the run.
  std::error_code ignored;
  // A directory is visited before the iterator descends into it, so the chmod below comes in time
  // for one left at mode 0000.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // is_directory and chmod both follow symlinks; without the first test a link could change the
    // mode of a directory outside the tree.
    if (!it->is_symlink(ignored) && it->is_directory(ignored))
      ::chmod(it->path().c_str(), 0700);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::operator/(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

std::string TempDir::make_dir(std::string_view name, unsigned mode) const {
  std::string path = *this / name;
  std::filesystem::create_directories(path);
  // The umask cuts the mode at creation, so it is set afterwards, on the last directory only.
  if (::chmod(path.c_str(), static_cast<mode_t>(mode)) != 0) fail("chmod " + path);
  return path;
}

std::string TempDir::write_file(std::string_view name, std::string_view bytes) const {
  std::string path = *this / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) fail("write " + path);
  return path;
}

bool path_exists(const std::string& path) {
  // lstat does not follow links, so a dangling symlink counts as existing.
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::string read_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace velmo::testing
