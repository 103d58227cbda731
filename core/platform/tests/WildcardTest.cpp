/*
 * Checks wildcard matching and the file extension helpers against tables of inputs and expected
 * answers. The patterns cover empty text, stars that must give back characters, multi-byte UTF-8
 * and case folding.
 */
#include "TestSupport.h"

namespace {

struct WildCase {
  const char* pattern;
  const char* name;
  bool ignoreCase;
  bool matches;
};

TEST(MatchWild, Table) {
  const WildCase cases[] = {
      {"*", "", false, true},
      {"*", "anything", false, true},
      {"", "", false, true},
      {"", "a", false, false},
      {"a*", "a", false, true},
      {"abc*d", "abc", false, false},
      {"*.txt", "notes.txt", false, true},
      {"*.txt", "notes.TXT", false, false},  // names on disk keep their case
      {"*.TXT", "notes.txt", true, true},
      {"A?C", "abc", true, true},
      {"A?C", "ab", true, false},
      {"?", "", false, false},
      {"?", "\xc3\xa9", false, true},  // one character of two bytes
      {"??", "\xc3\xa9", false, false},
      {"?x",
       "\xe2\x82\xac"
       "x",
       false, true},  // three bytes
      {"*a*b*c*", "xaybzc", false, true},
      {"*a*b*c*", "xaybz", false, false},
      {"a*b", "aXbYb", false, true},
      {"a*b", "aXbYc", false, false},
      {"**x", "x", false, true},
      {"*?", "", false, false},
      {"\xc3\xa9*", "\xc3\xa9t\xc3\xa9", false, true},
      {"\xc3\xa9", "\xc3\x89", true, false},  // only ASCII letters fold
      {"*.xp", "plugin.xp.bak", false, false},
  };
  // In "a*b" against "aXbYb" the star must reach past the first b, as the pattern has to cover the
  // whole name. A question mark takes one UTF-8 character, not one byte.
  for (const WildCase& c : cases) {
    EXPECT_EQ(vplat::MatchWild(c.pattern, c.name, c.ignoreCase), c.matches)
        << "pattern \"" << c.pattern << "\" name \"" << c.name << "\"";
  }
}

TEST(MatchWild, LongNamesDoNotBlowUp) {
  std::string name(20000, 'a');
  // The missing b makes every placement of the stars fail, so a matcher that tried them all would
  // take time growing with a high power of the 20000 characters.
  EXPECT_FALSE(vplat::MatchWild("*a*a*a*a*a*b", name));
  EXPECT_TRUE(vplat::MatchWild("*a*a*a*a*a*", name));
}

TEST(Extensions, FoundInTheFileNameAndComparedWithoutCase) {
  struct Case {
    const char* path;
    const char* ext;
  } cases[] = {
      {"/a/b/file.txt", ".txt"},
      {"archive.tar.gz", ".gz"},
      {"/dir.old/file", ""},
      {"/dir/.bashrc", ""},
      {"/dir/", ""},
      {"name.", "."},
      {"", ""},
  };
  // Only a dot in the last path part counts, and not one that begins it: "/dir.old/file" and
  // "/dir/.bashrc" have no extension, while "name." has just the dot.
  for (const Case& c : cases) EXPECT_EQ(vplat::FileExtension(c.path), c.ext) << c.path;

  EXPECT_TRUE(vplat::ExtensionIs("/p/VelDb.XP", ".xp"));
  EXPECT_TRUE(vplat::ExtensionIs("drawing.vmdwg", ".VMDWG"));
  EXPECT_FALSE(vplat::ExtensionIs("drawing.vmdwg.bak", ".vmdwg"));
  EXPECT_FALSE(vplat::ExtensionIs("xp", ".xp"));
  EXPECT_TRUE(vplat::HasWildcards("a?b"));
  EXPECT_FALSE(vplat::HasWildcards("/plain/path"));
}

}  // namespace
