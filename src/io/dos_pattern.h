// DOS wildcard patterns: the directory search as the host carries it out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_store.h"

namespace velmo {

// Name and extension are matched apart (each split at its last '.'): '?' takes
// one character, '*' the rest of its part, letter case is ignored; "*.*"
// matches every name, "*" only names without an extension.
bool dos_name_matches(std::string_view pattern, std::string_view name);
// Whether two names are one DOS name: equal but for letter case.
bool same_name_ignoring_case(std::string_view a, std::string_view b);

// A pattern's directory part (up to its last separator, or its drive) and its
// name part.
struct PatternParts {
  std::string_view directory;
  std::string_view name;
};
PatternParts split_pattern(std::string_view pattern);

// Names beginning with '.' are hidden.
inline bool hidden_name(std::string_view name) { return !name.empty() && name.front() == '.'; }

// The entries a search found, handed out one at a time in name order (letter
// case ignored), so that listings do not change with the host's directory order.
class DirectorySearch {
 public:
  void start(std::vector<FoundFile> entries);
  bool next(FoundFile& found);

 private:
  std::vector<FoundFile> entries_;
  std::size_t next_ = 0;
};

}  // namespace velmo
