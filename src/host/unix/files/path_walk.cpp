/*
 * Turns a slash-separated name into an open directory descriptor and a final component. The walk
 * keeps two things: the descriptor of the directory reached so far, and a queue of components
 * still to visit. A directory replaces the descriptor, while a symbolic link puts its target's
 * components at the front of the queue, so they pass the same checks as typed ones. A component
 * that is missing as spelt is looked up again without regard to letter case.
 */
#include "host/unix/files/path_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <vector>

#include "host/unix/files/file_errors.h"
#include "host/unix/platform/platform.h"
#include "io/dos_pattern.h"

namespace velmo {

namespace {

constexpr int MAX_LINK_HOPS = 40;

// Goes in ahead of what is still waiting, in order, and drops empty components: "a//b/" pushed
// before "c" leaves a, b, c. "." and ".." stay as ordinary names for the kernel to resolve.
void push_components(std::deque<std::string>& parts, std::string_view path) {
  std::vector<std::string> found;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) found.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  parts.insert(parts.begin(), found.begin(), found.end());
}

}  // namespace

bool PathWalker::link_allowed(int directory, const struct stat& link) {
  struct stat dir;
  ++calls_;
  if (::fstat(directory, &dir) != 0) return false;
  // Both bits are needed: mode 1777 is shared, but 0777 and 1755 are not, and there a link of any
  // owner passes.
  const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == user_ || link.st_uid == dir.st_uid;
}

// The first entry (in byte order) that equals name but for letter case.
bool PathWalker::find_other_case(int directory, std::string& name) {
  calls_ += 4;  // the open, the two getdents of a few hundred names, the close
  // A fresh descriptor for reading entries; once fdopendir succeeds, closedir closes it, and the
  // caller's own stays open.
  const int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return false;
  }
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(dir))
    if (same_name_ignoring_case(entry->d_name, name)) candidates.emplace_back(entry->d_name);
  ::closedir(dir);
  if (candidates.empty()) return false;
  // readdir promises no order, so taking the smallest keeps the choice stable: README wins over
  // Readme.
  name = *std::min_element(candidates.begin(), candidates.end());
  return true;
}

HostResult PathWalker::walk(const std::string& base, std::string_view relative, WalkedPath& out) {
  const bool from_root = !relative.empty() && relative.front() == '/';
  ++calls_;
  UniqueFd dir(platform::open_directory_for_walking(
      AT_FDCWD, from_root ? "/" : base.empty() ? "." : base.c_str(), 0));
  if (!dir.valid()) return failed(errno);
  std::deque<std::string> parts;
  push_components(parts, relative);
  // An empty name or "/" still needs a last component, so the result is the starting directory
  // with leaf ".".
  if (parts.empty()) parts.emplace_back(".");
  int hops = 0;
  while (!parts.empty()) {
    std::string name = std::move(parts.front());
    parts.pop_front();
    const bool last = parts.empty();
    struct stat st;
    ++calls_;
    if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return failed(errno);
      const bool found = find_other_case(dir.get(), name);
      ++calls_;
      if (!found || ::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // A missing last component is a success with exists false, leaving the caller to decide; a
        // missing one earlier is an error.
        if (!last) return failed(ENOENT);
        out.directory = std::move(dir);
        out.leaf = std::move(name);
        out.exists = false;
        return {};
      }
    }
    if (S_ISLNK(st.st_mode)) {
      // Counted over the whole walk, so links that lead to each other end here.
      if (++hops > MAX_LINK_HOPS) return failed(ELOOP);
      if (!link_allowed(dir.get(), st)) return failed(EACCES);
      char target[PATH_MAX];
      ++calls_;
      const ssize_t length = ::readlinkat(dir.get(), name.c_str(), target, sizeof target - 1);
      if (length <= 0) return failed(length < 0 ? errno : ENOENT);
      const std::string_view leads_to(target, static_cast<std::size_t>(length));
      const bool elsewhere = leads_to.find('/') != std::string_view::npos;
      // In a chain of links, each one reached as the last component is judged anew.
      if (last && elsewhere && st.st_uid != user_) return failed(EACCES);
      // A relative target goes on from dir, which is still the directory holding the link.
      if (leads_to.front() == '/') {
        ++calls_;
        dir.reset(platform::open_directory_for_walking(AT_FDCWD, "/", 0));
        if (!dir.valid()) return failed(errno);
      }
      push_components(parts, leads_to);
      if (parts.empty()) parts.emplace_back(".");
      continue;
    }
    if (last) {
      out.directory = std::move(dir);
      out.leaf = std::move(name);
      out.exists = true;
      out.status = st;
      return {};
    }
    if (!S_ISDIR(st.st_mode)) return failed(ENOTDIR);
    ++calls_;
    // O_NOFOLLOW: a link put in the directory's place since it was looked at
    // is refused, not followed.
    const int next = platform::open_directory_for_walking(dir.get(), name.c_str(), O_NOFOLLOW);
    if (next < 0) return failed(errno);
    // Only now may dir be replaced, since next was opened relative to it.
    dir.reset(next);
  }
  return failed(ENOENT);
}

// A name that leads to something other than a directory gives ENOENT, just like a missing one.
HostResult PathWalker::open_directory(const std::string& base, std::string_view relative, UniqueFd& out) {
  WalkedPath walked;
  if (HostResult found = walk(base, relative, walked); !found.ok()) return found;
  if (!walked.exists) return failed(ENOENT);
  if (!S_ISDIR(walked.status.st_mode)) return failed(ENOENT);
  ++calls_;
  out.reset(::openat(walked.directory.get(), walked.leaf.c_str(),
                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  return out.valid() ? HostResult{} : failed(errno);
}

}  // namespace velmo
