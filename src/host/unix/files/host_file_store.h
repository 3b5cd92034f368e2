// The data files as real files of the host, under the DOS names the user types.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include "host/unix/files/in_place_rewrite.h"
#include "host/unix/files/path_walk.h"
#include "host/unix/unique_fd.h"
#include "io/dos_path.h"
#include "io/dos_pattern.h"
#include "io/file_store.h"

namespace velmo {

// Relative names mean what they mean to the interrupted program: the source
// names its current directory, asked afresh for every name, in a form the
// kernel resolves to the directory itself (foreground_directory; "" or no source:
// velmo's own), and every name is walked from there one component at a time
// (PathWalker), so that neither a directory's path text nor a link another
// user planted decides where a file goes. An existing file is found
// case-insensitively when no name matches exactly; a new one gets the name
// as typed. Only regular files are opened. A replacement is written in the
// directory of the file it replaces (through a symbolic link the walk
// follows, the directory of the file it leads to), keeps that file's mode
// and owner, and is renamed over it only when committed. It has no name until
// it is closed complete, where the host allows that, so that a velmo killed
// while writing leaves nothing; a named one left by a killed velmo is removed
// at the next replacement in its directory. Where the directory takes no new
// file, the old one is rewritten in place, safely (InPlaceRewrite).
class HostFileStore final : public FileStore {
 public:
  using DirectorySource = std::function<std::string()>;
  explicit HostFileStore(DirectorySource current_directory = {},
                         DriveLookup drives = drive_from_environment);
  ~HostFileStore() override;

  HostResult open(const char* name, OpenMode mode) override;
  HostResult read(char* destination, std::size_t count) override;
  HostResult seek(std::uint64_t position) override;
  HostResult write(const char* source, std::size_t count) override;
  HostResult truncate(std::uint64_t length) override;
  // Under an exclusive lock on the file, which every velmo appending to it
  // takes, and with O_APPEND, so that the end is the real one.
  HostResult append(const char* source, std::size_t count) override;
  HostResult size() override;
  HostResult sync() override;
  HostResult close() override;
  HostResult commit() override;
  void abandon() override;
  // The hash is FNV-1a over all the file's bytes.
  HostResult identify(const char* name, FileIdentity& identity) override;
  HostResult find_first(const char* pattern, SearchScope scope, FoundFile& found) override;
  HostResult find_next(FoundFile& found) override;

  // Every system call made so far, for measurements.
  std::uint64_t system_calls() const { return system_calls_; }

 private:
  bool locate(std::string_view name, std::string& base, std::string& relative) const;
  HostResult walk(std::string_view name, WalkedPath& walked);
  HostResult open_plain(WalkedPath& walked, OpenMode mode);
  HostResult open_replacement(WalkedPath& walked);
  HostResult open_unnamed(bool& unsupported);
  HostResult open_named();
  HostResult open_in_place(FileError refused);
  HostResult link_unnamed();
  bool unnamed_links_possible();
  template <class Make>
  HostResult with_fresh_name(Make&& make);
  HostResult keep_if_regular(int fd);
  HostResult list_matches(int directory, std::string_view name_pattern, SearchScope scope,
                          std::vector<FoundFile>& entries);

  DirectorySource current_directory_;
  DriveLookup drives_;
  enum class Replacement { None, Unnamed, Named, InPlace };

  UniqueFd fd_;
  Replacement replacing_ = Replacement::None;
  bool linked_ = false;    // an unnamed replacement has been given temporary_
  UniqueFd directory_;     // where the replacement and the file it replaces are
  std::string temporary_;  // the replacement's name there until it is committed
  std::string target_;     // the name of the file it replaces
  int unnamed_links_ = -1;  // whether an unnamed file can be linked in; -1 not yet known
  pid_t pid_;
  uid_t user_;
  gid_t group_;
  unsigned serial_ = 0;     // tells this store's replacements apart
  DirectorySearch search_;
  std::uint64_t system_calls_ = 0;
  PathWalker walker_{user_, system_calls_};
  InPlaceRewrite in_place_{system_calls_};
};

}  // namespace velmo
