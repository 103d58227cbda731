/*
 * Checks that an extension starts at the last dot of the last path part, dot included, and that
 * letter case does not matter when extensions are compared.
 */
#include "TestSupport.h"

namespace file_extension_test {

namespace {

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
  for (const Case& c : cases) EXPECT_EQ(vplat::FileExtension(c.path), c.ext) << c.path;

  EXPECT_TRUE(vplat::ExtensionIs("/p/VelDb.XP", ".xp"));
  EXPECT_TRUE(vplat::ExtensionIs("drawing.vmdwg", ".VMDWG"));
  EXPECT_FALSE(vplat::ExtensionIs("drawing.vmdwg.bak", ".vmdwg"));
  // Without a dot the name has an empty extension, so the lengths already differ.
  EXPECT_FALSE(vplat::ExtensionIs("xp", ".xp"));
}

}  // namespace

}  // namespace file_extension_test
