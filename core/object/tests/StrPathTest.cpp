// The path parts of the text and its path macros.
#include <gtest/gtest.h>

#include "StrParseFixture.h"

namespace str_path_test {

namespace {

using strtest::A;
using strtest::Str;
using strtest::Text;
using strtest::WithServices;

TEST(StrPath, PartsOfTheText) {
  WithServices svc;
  struct PathCase {
    const char16_t* path;
    const char16_t* fileName;
    const char16_t* ext;  // null: none
    const char16_t* stripped;
    const char16_t* folder;
    const char16_t* withBak;
  } cases[] = {
      {u"C:/d/a.txt", u"a.txt", u".txt", u"C:/d/a", u"C:/d/", u"C:/d/a.bak"},
      {u"C:/d.x/a", u"a", nullptr, u"C:/d.x/a", u"C:/d.x/", u"C:/d.x/a.bak"},
      {u"/r/archive.tar.gz", u"archive.tar.gz", u".gz", u"/r/archive.tar", u"/r/", u"/r/archive.tar.bak"},
      {u"name", u"name", nullptr, u"name", u"", u"name.bak"},
      {u"a\\b.c", u"b.c", u".c", u"a\\b", u"a\\", u"a\\b.bak"},
  };
  for (const PathCase& c : cases) {
    Str s(MakeStr(c.path));
    EXPECT_EQ(std::u16string(s->StrFileName()), c.fileName) << A(c.path);
    // A dot in a folder name does not start an extension: "C:/d.x/a" has none. With several dots
    // the last one counts, so "archive.tar.gz" gives ".gz".
    char16_t* ext = s->StrExt();
    if (c.ext) {
      ASSERT_NE(ext, nullptr) << A(c.path);
      EXPECT_EQ(std::u16string(ext), c.ext);
      // The extension is a place inside the string's own buffer, not a copy, so an edit of the
      // text can change what it shows or leave it dangling.
      EXPECT_TRUE(ext >= s->StrPtr() && ext < s->StrPtr() + s->StrLen());
    } else {
      EXPECT_EQ(ext, nullptr) << A(c.path);
    }
    // The three edits work in place, so each gets a fresh string.
    Str a(MakeStr(c.path)), b(MakeStr(c.path)), d(MakeStr(c.path));
    EXPECT_EQ(a->StrStripExt(), a->StrPtr());
    EXPECT_EQ(Text(a.get()), c.stripped);
    EXPECT_EQ(b->StrStripName(), b->StrPtr());
    EXPECT_EQ(Text(b.get()), c.folder);
    // An existing extension is replaced and a missing one is appended: "name" becomes "name.bak".
    EXPECT_EQ(d->StrSetExt(u".bak"), d->StrPtr());
    EXPECT_EQ(Text(d.get()), c.withBak);
  }
  // An extension taken from the text itself.
  Str s(MakeStr(u"x.txt"));
  // The argument points into the tail that is being replaced, so the setter must not cut the text
  // before it has used the argument.
  s->StrSetExt(s->StrExt());
  EXPECT_EQ(Text(s.get()), u"x.txt");
  s->StrSetExt(nullptr);
  EXPECT_EQ(Text(s.get()), u"x");
}

TEST(StrPath, MacrosAreExpandedInPlace) {
  WithServices svc;
  for (const char16_t* p : {u"%Home/notes.txt", u"#x/../y", u"/a/./b", u"rel.txt", u""}) {
    Str s(MakeStr(p));
    EXPECT_TRUE(s->StrExpandPath()) << A(p);
    // Compared with the services' own answer, so no expanded folder is written into the test. The
    // empty path must succeed too.
    EXPECT_EQ(Text(s.get()), svc.Expand(p)) << A(p);
  }
  // A result longer than a path is refused and the text kept.
  std::u16string longPath = u"/" + std::u16string(SVC_MAX_PATH, u'l');
  Str s(MakeStr(longPath.c_str()));
  EXPECT_FALSE(s->StrExpandPath());
  EXPECT_EQ(Text(s.get()), longPath);
}

}  // namespace

}  // namespace str_path_test
