// DOS names on this host: wildcard matching, the mapping to host paths and
// names shown in 12 characters.
#include <gtest/gtest.h>

#include "io/dos_path.h"
#include "io/dos_pattern.h"
#include "io/find_file.h"

namespace velmo {
namespace {

// Each name is split at its last full stop, and the two parts are matched on their own without
// regard to case. A lone * also accepts an empty part, so *.* takes THINGS. A ? needs a character
// to stand on: *.?D? refuses THINGS.2D because nothing is left for the second ?.
TEST(DosPattern, NameAndExtensionMatchApart) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.2DO", "THINGS.2DO", true},
      {"*.2DO", "things.2do", true},
      {"*.2DO", "THINGS.2DOX", false},
      {"*.2DO", "THINGS.DUN", false},
      {"*.2DO", "THINGS", false},
      {"*.2DO", "archive.tar.2do", true},  // split at the last full stop
      {"*.*", "THINGS", true},
      {"*.*", "a.b.c", true},
      {"*", "THINGS", true},
      {"*", "THINGS.2DO", false},  // no extension in the pattern: none in the name
      {"T?INGS.2DO", "THINGS.2DO", true},
      {"T?INGS.2DO", "TINGS.2DO", false},  // ? takes exactly one character
      {"THING?.2DO", "THING.2DO", false},
      {"TH*XYZ.2DO", "THINGS.2DO", true},  // * takes the rest of its part
      {"*.?D?", "THINGS.2DO", true},
      {"*.?D?", "THINGS.2D", false},
      {"WORK.DUN", "work.dun", true},
      {"WORK.DUN", "WORK.DUNE", false},
      {"WORK.", "WORK", true},
      {".DUN", ".DUN", true},
      {"*.DUN", ".DUN", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dos_name_matches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

// The name starts behind the last backslash, slash or colon. The directory keeps that separator,
// so the two parts joined give the pattern back.
TEST(DosPattern, DirectoryPartAndNamePart) {
  const struct {
    const char* pattern;
    const char* directory;
    const char* name;
  } cases[] = {
      {"*.2DO", "", "*.2DO"},
      {"A:*.DUN", "A:", "*.DUN"},
      {"A:\\LISTS\\*.DUN", "A:\\LISTS\\", "*.DUN"},
      {"lists/old/*.*", "lists/old/", "*.*"},
      {"\\tmp\\x", "\\tmp\\", "x"},
  };
  for (const auto& c : cases) {
    const PatternParts parts = split_pattern(c.pattern);
    EXPECT_EQ(parts.directory, c.directory) << c.pattern;
    EXPECT_EQ(parts.name, c.name) << c.pattern;
  }
}

// A plain name is joined to the directory given, while a leading backslash or a drive sets that
// directory aside. The rest of a drive name is joined to the drive's host path with a slash, so
// a:\LISTS shows two in a row: /mnt/floppy, then /, then /LISTS.
TEST(DosPath, HostPaths) {
  // An empty answer means there is no such drive. Only the capital is known here, so the a: case
  // passes only if the letter is raised before the lookup.
  const DriveLookup drives = [](char letter) -> std::string {
    return letter == 'A' ? "/mnt/floppy" : "";
  };
  const struct {
    const char* name;
    const char* directory;
    bool ok;
    const char* path;
  } cases[] = {
      {"THINGS.2DO", "/home/u", true, "/home/u/THINGS.2DO"},
      {"THINGS.2DO", "", true, "THINGS.2DO"},  // velmo's own directory
      {"LISTS\\WORK.2DO", "/home/u", true, "/home/u/LISTS/WORK.2DO"},
      {"lists/work.2do", "/home/u", true, "/home/u/lists/work.2do"},
      {"\\tmp\\WORK.2DO", "/home/u", true, "/tmp/WORK.2DO"},
      {"A:WORK.2DO", "/home/u", true, "/mnt/floppy/WORK.2DO"},
      {"a:\\LISTS\\WORK.2DO", "/home/u", true, "/mnt/floppy//LISTS/WORK.2DO"},
      {"B:WORK.2DO", "/home/u", false, ""},  // no such drive
  };
  for (const auto& c : cases) {
    std::string path;
    EXPECT_EQ(host_path_of(c.name, drives, c.directory, path), c.ok) << c.name;
    // After a refusal the path is not checked, so callers must not rely on what it holds.
    if (c.ok) {
      EXPECT_EQ(path, c.path) << c.name;
    }
  }
}

TEST(DosPath, DrivesTitlesAndBaseNames) {
  EXPECT_EQ(title_drive("A:THINGS.2DO"), 'A');
  EXPECT_EQ(title_drive("b:\\X"), 'B');
  EXPECT_EQ(title_drive("THINGS.2DO"), 'C');
  EXPECT_EQ(title_drive("1:X"), 'C');
  EXPECT_EQ(base_name_offset("THINGS.2DO"), 0);
  EXPECT_EQ(base_name_offset("C:\\LISTS\\WORK.2DO"), 9);
  EXPECT_EQ(base_name_offset("lists/work.2do"), 6);
  EXPECT_EQ(base_name_offset("A:WORK.2DO"), 0);  // the drive is shown with the name
  EXPECT_TRUE(lacks_full_stop("C:\\LISTS\\WORK"));
  EXPECT_FALSE(lacks_full_stop("C:\\LISTS.OLD\\WORK"));
}

TEST(DosPath, BoundedTextsRefuseRatherThanCut) {
  char buffer[8] = "ABC";
  // Eight bytes hold seven characters and the closing zero: ABC and DEFG just fit, and anything
  // longer is refused with the buffer left as it was.
  EXPECT_TRUE(append_within(buffer, sizeof buffer, "DEFG"));
  EXPECT_STREQ(buffer, "ABCDEFG");
  EXPECT_FALSE(append_within(buffer, sizeof buffer, "H"));
  EXPECT_STREQ(buffer, "ABCDEFG");
  EXPECT_FALSE(copy_within(buffer, sizeof buffer, "12345678"));
  EXPECT_STREQ(buffer, "ABCDEFG");
}

// Twelve characters less four for .2DO and one for the ~ leave seven of the stem: LONGFIL. Where
// the extension cannot be kept, the first eleven characters of the whole name go before the ~.
TEST(FindFile, HostNamesFitTwelveCharacters) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"THINGS.2DO", "THINGS.2DO"},
      {"ABCDEFGH.IJK", "ABCDEFGH.IJK"},      // exactly 12
      {"LONGFILENAME.2DO", "LONGFIL~.2DO"},  // the extension kept
      {"ABCDEFGHIJKLM", "ABCDEFGHIJK~"},
      {"notes.markdown", "notes.markd~"},    // an extension too long to keep
      {"a.b.c.d.e.f.2do", "a.b.c.d~.2do"},
  };
  for (const auto& c : cases) {
    char shown[FindRecord::NAME_LENGTH + 1];
    fit_dos_name(c.name, shown);
    EXPECT_STREQ(shown, c.shown) << c.name;
  }
}

}  // namespace
}  // namespace velmo
