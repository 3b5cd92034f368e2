/*
 * Matches names against DOS wildcards, cuts patterns into directory and name, and hands out search
 * results in a fixed order. Comparisons go through fold, so letter case does not count, except
 * where name_order needs a tie-break. A DirectorySearch is filled by start and then emptied step
 * by step by next.
 */
#include "io/dos_pattern.h"

#include <algorithm>
#include <cctype>

#include "io/dos_path.h"

namespace velmo {

namespace {

char fold(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

struct NameParts {
  std::string_view name, extension;
};

NameParts split_name(std::string_view text) {
  // The last dot counts, so "A.B.C" splits into "A.B" and "C". Without a dot the extension is
  // empty, which is why "*.*" also matches "README".
  const std::size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) return {text, {}};
  return {text.substr(0, dot), text.substr(dot + 1)};
}

bool part_matches(std::string_view pattern, std::string_view part) {
  std::size_t k = 0;
  for (; k < pattern.size(); ++k) {
    if (pattern[k] == '*') return true;
    // '?' needs a real character: "A?" does not match "A". '*' is tested first, so it also accepts
    // an empty rest.
    if (k >= part.size()) return false;
    if (pattern[k] != '?' && fold(pattern[k]) != fold(part[k])) return false;
  }
  return k == part.size();
}

bool name_order(const FoundFile& a, const FoundFile& b) {
  const auto folded_less = [](char x, char y) { return fold(x) < fold(y); };
  if (std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                   folded_less))
    return true;
  if (std::lexicographical_compare(b.name.begin(), b.name.end(), a.name.begin(), a.name.end(),
                                   folded_less))
    return false;
  // Names that differ only in case are ordered by their exact characters, because std::sort does
  // not keep equal elements in place.
  return a.name < b.name;
}

}  // namespace

bool dos_name_matches(std::string_view pattern, std::string_view name) {
  const NameParts p = split_name(pattern), n = split_name(name);
  return part_matches(p.name, n.name) && part_matches(p.extension, n.extension);
}

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return fold(x) == fold(y); });
}

PatternParts split_pattern(std::string_view pattern) {
  std::size_t cut = dos_drive_letter(pattern) != 0 ? 2 : 0;
  const std::size_t separator = pattern.find_last_of("\\/");
  // The cut only moves to the right: "A:*.2DO" is cut at 2, "A:\LISTS\*.2DO" at 9. Both parts are
  // views into the caller's pattern and must not outlive it.
  if (separator != std::string_view::npos && separator + 1 > cut) cut = separator + 1;
  return {pattern.substr(0, cut), pattern.substr(cut)};
}

void DirectorySearch::start(std::vector<FoundFile> entries) {
  entries_ = std::move(entries);
  std::sort(entries_.begin(), entries_.end(), name_order);
  next_ = 0;
}

bool DirectorySearch::next(FoundFile& found) {
  if (next_ >= entries_.size()) return false;
  found = entries_[next_++];
  return true;
}

}  // namespace velmo
