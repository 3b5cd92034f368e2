// Names resolved one component at a time from a directory descriptor, so
// that no text of a directory's path and no symbolic link that another user
// planted decides where a file is read or written.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "host/unix/unique_fd.h"
#include "io/file_store.h"

namespace velmo {

// Where a name leads: the directory its last component is in, held open,
// and that component as it is spelt on disk (as typed when it is not there).
struct WalkedPath {
  UniqueFd directory;  // opened only to walk from (platform::open_directory_for_walking)
  std::string leaf;
  bool exists = false;
  struct stat status{};  // of the leaf, when it exists
};

// Symbolic links are followed as the kernel's protected_symlinks rule would
// (never one in a sticky world-writable directory that belongs neither to
// the user nor to the directory's owner), whatever the system's setting. A
// last component that is a link is followed further only where the user
// sees where it leads: the link is the user's own, or it names a file in its
// own directory; any other is refused (EACCES).
class PathWalker {
 public:
  PathWalker(uid_t user, std::uint64_t& calls) : user_(user), calls_(calls) {}

  // base names the directory a relative name starts from and is opened as
  // the kernel resolves it ("" for velmo's own); relative uses '/' between
  // components, and a leading '/' starts at the root.
  HostResult walk(const std::string& base, std::string_view relative, WalkedPath& out);
  // The directory a name leads to, open for reading its entries.
  HostResult open_directory(const std::string& base, std::string_view relative, UniqueFd& out);

 private:
  bool link_allowed(int directory, const struct stat& link);
  bool find_other_case(int directory, std::string& name);

  uid_t user_;
  std::uint64_t& calls_;
};

}  // namespace velmo
