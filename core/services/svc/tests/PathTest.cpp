// Path expansion, normalisation and the file-name operations.
#include <gtest/gtest.h>

#include <string>

#include "services/svc/PathImpl.h"
#include "services/svc/tests/ServicesTestUtil.h"

namespace path_test {

namespace {

using svctest::A;
using svctest::ServicesFixture;

// Checks how path texts are expanded, normalised, split, compared and made relative. Most cases
// are tables of an input and its wanted result, run against a fixture whose fake system object
// supplies fixed folders, so the disk is not consulted for them. Results go to buffers of
// SVC_MAX_PATH units including the terminator, and a path that does not fit gives an empty text or
// leaves the old value.
struct PathCase {
  const char16_t* in;
  const char16_t* want;
};

// The marker in out[0] exposes a call that leaves the buffer untouched, and the returned pointer
// must be the buffer itself.
std::u16string Expand(CServices* s, const char16_t* in) {
  char16_t out[SVC_MAX_PATH];
  out[0] = u'?';
  EXPECT_EQ(s->SvcExpandPath(out, in), out);
  return out;
}

TEST(Path, ExpandsMacrosPrefixesAndRelativeNames) {
  ServicesFixture f;
  // A macro or prefix counts only at the start, so x%Home is a plain relative name. An unknown
  // macro stays as it is and is not joined to the current folder. The @ prefix falls back to the
  // program folder while no base path is set. A final .. stays, because only components followed
  // by a separator are folded.
  const PathCase cases[] = {
      {u"%RscPath/default.mac", u"/opt/vm/share/velmora/rsc/default.mac"},
      {u"%rscpath/default.mac", u"/opt/vm/share/velmora/rsc/default.mac"},
      {u"%Home", u"/home/u"},
      {u"%Nope/x", u"%Nope/x"},
      {u"#a/b.txt", u"/opt/vm/bin/a/b.txt"},
      {u"|a/b.txt", u"/opt/vm/a/b.txt"},
      {u"!a/b.txt", u"/home/u/.config/velmora/a/b.txt"},
      {u"~notes.txt", u"/home/u/notes.txt"},
      {u"~/notes.txt", u"/home/u/notes.txt"},
      {u"@x", u"/opt/vm/bin/x"},
      {u"//LOCALHOST/dir/file", u"/dir/file"},
      {u"\\\\localhost\\dir\\file", u"/dir/file"},
      {u"/a/b/../c/./d", u"/a/c/d"},
      {u"/../x", u"/x"},
      {u"/a/..", u"/a/.."},
      {u"/my../x", u"/my../x"},
      {u"file.txt", u"/work/cur/file.txt"},
      {u"a/../../x", u"/work/x"},
      {u"\\dir\\file", u"/dir/file"},
      {u"$x.txt", u"$x.txt"},  // no document manager
      {u"", u""},
      {u"x%Home", u"/work/cur/x%Home"},
  };
  for (const PathCase& c : cases) EXPECT_EQ(Expand(f.svc, c.in), c.want) << A(c.in);
  EXPECT_EQ(Expand(f.svc, nullptr), u"");
}

// A bare name is what the expansion would take relative to the current
// folder: no separator of either kind, no macro and no prefix character.
TEST(Path, BareNames) {
  // A prefix character matters only in first place, which is why x~.xp is still bare.
  struct Case {
    const char16_t* path;
    bool bare;
  } cases[] = {
      {u"CipherBox.xp", true}, {u"a b.xp", true},     {u"", false},         {u"./x.xp", false},
      {u"sub/x.xp", false},    {u"sub\\x.xp", false}, {u"%AppData", false}, {u"~x.xp", false},
      {u"!x.xp", false},       {u"#x.xp", false},     {u"|x.xp", false},    {u"@x.xp", false},
      {u"$x.xp", false},       {u"x~.xp", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(svc::IsBareName(c.path), c.bare)
        << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
}

TEST(Path, ExpandsIntoTheInputBuffer) {
  ServicesFixture f;
  // The result has 13 units and the input 7, so the input must be read before the output
  // overwrites it.
  char16_t buf[SVC_MAX_PATH] = u"#x/../y";
  f.svc->SvcExpandPath(buf, buf);
  EXPECT_EQ(std::u16string(buf), u"/opt/vm/bin/y");
}

TEST(Path, BasePathAndDocumentFolder) {
  ServicesFixture f;
  f.svc->SvcSetBasePath(u"/work/base");
  EXPECT_EQ(Expand(f.svc, u"@x"), u"/work/base/x");
  // A base path may end in a separator or not; the join has one separator either way.
  f.svc->SvcSetBasePathA("/work/b8/");
  EXPECT_EQ(Expand(f.svc, u"@x"), u"/work/b8/x");

  f.WithDocMgr();
  EXPECT_EQ(Expand(f.svc, u"$x.txt"), u"$x.txt");  // no current document
  // The folder may end in no, one or several separators, and the joined path still has exactly
  // one.
  for (const char16_t* folder : {u"/docs/d1", u"/docs/d1/", u"/docs/d1//"}) {
    f.docs.folder = folder;
    EXPECT_EQ(Expand(f.svc, u"$x.txt"), u"/docs/d1/x.txt") << A(folder);
  }
}

TEST(Path, OverlongPathsAreRefusedNotCut) {
  ServicesFixture f;
  std::u16string name(SVC_MAX_PATH - 10, u'n');  // "/work/cur/" + name: 260 units
  EXPECT_EQ(Expand(f.svc, name.c_str()), u"");
  std::u16string fits(SVC_MAX_PATH - 11, u'n');  // exactly 259 units
  // One unit of the buffer is kept for the terminator, so 259 is the longest result.
  EXPECT_EQ(Expand(f.svc, fits.c_str()).size(), SVC_MAX_PATH - 1);
  // Long before normalising, short after it.
  std::u16string up = u"/a/";
  // The text grows to 3 + 60 * 6 = 363 units before the final c, well past the limit, yet folds to
  // four. The length must therefore be judged after normalising, not before.
  for (int i = 0; i < 60; ++i) up += u"bb/../";
  EXPECT_EQ(Expand(f.svc, (up + u"c").c_str()), u"/a/c");
  std::u16string huge(5000, u'x');
  EXPECT_EQ(Expand(f.svc, (u"/" + huge).c_str()), u"");

  // A base path that does not fit is refused and the old one kept.
  f.svc->SvcSetBasePath(u"/keep");
  f.svc->SvcSetBasePath(huge.c_str());
  EXPECT_EQ(std::u16string(f.svc->BasePath()), u"/keep");
  std::string huge8(400, 'x');
  f.svc->SvcSetBasePathA(huge8.c_str());
  EXPECT_EQ(std::u16string(f.svc->BasePath()), u"/keep");

  char16_t path[SVC_MAX_PATH] = u"/a/b.txt";
  // The new extension is longer than a whole path, and the old path must survive complete, with
  // its own extension.
  std::u16string ext = u"." + std::u16string(SVC_MAX_PATH, u'e');
  f.svc->SvcSetExt(path, ext.c_str());
  EXPECT_EQ(std::u16string(path), u"/a/b.txt");
}

TEST(Path, NormalisesComponents) {
  // A .. takes away the component before it. With none left, a rooted path drops the .. and a
  // relative one keeps it, so a/../../x becomes ../x. Names that merely contain dots, such as my..
  // or three dots, are ordinary components.
  const PathCase cases[] = {
      {u"/a/b/../c/./d", u"/a/c/d"},
      {u"/../x", u"/x"},
      {u"/a/../../x", u"/x"},
      {u"/a/..", u"/a/.."},
      {u"/my../x", u"/my../x"},
      {u"/a./b", u"/a./b"},
      {u"a/../b", u"b"},
      {u"../x", u"../x"},
      {u"a/../../x", u"../x"},
      {u"../../x", u"../../x"},
      {u"./x", u"x"},
      {u"/a/./b/.", u"/a/b/."},
      {u"/x/.../y", u"/x/.../y"},
      {u"", u""},
  };
  for (const PathCase& c : cases) {
    std::u16string s = c.in;
    svc::NormPath(s.data());
    // The text is shortened in place while s keeps its old size, so the comparison goes through
    // c_str() to stop at the new terminator.
    EXPECT_EQ(std::u16string(s.c_str()), c.want) << A(c.in);
  }
}

TEST(Path, FileNamesAndExtensions) {
  ServicesFixture f;
  struct Case {
    const char16_t* path;
    const char16_t* name;
    const char16_t* ext;
  };
  // Both kinds of separator end a folder name. A dot in a folder does not count once a file name
  // follows, but a path that ends in a separator still yields .ir/ from its last folder.
  const Case cases[] = {
      {u"/dir.old/file", u"file", u""}, {u"/dir/archive.tar.gz", u"archive.tar.gz", u".gz"},
      {u"/d.ir/", u"", u".ir/"},        {u"name", u"name", u""},
      {u"a\\b.c", u"b.c", u".c"},       {u"", u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::u16string(f.svc->SvcFindFileName(c.path)), c.name) << A(c.path);
    EXPECT_EQ(std::u16string(f.svc->SvcFindExt(c.path)), c.ext) << A(c.path);
  }
  char16_t p[SVC_MAX_PATH] = u"/a/b.txt";
  // The separator stays, so a new name can be appended directly.
  EXPECT_EQ(std::u16string(f.svc->SvcStripFileName(p)), u"/a/");
  char16_t q[SVC_MAX_PATH] = u"/a/b.txt";
  f.svc->SvcSetExt(q, u".bak");
  EXPECT_EQ(std::u16string(q), u"/a/b.bak");
  char16_t r[SVC_MAX_PATH] = u"/a.d/b";
  // The only dot belongs to the folder, so the extension is appended and nothing is replaced.
  f.svc->SvcSetExt(r, u".ini");
  EXPECT_EQ(std::u16string(r), u"/a.d/b.ini");
}

TEST(Path, MasksSameAndKinds) {
  ServicesFixture f;
  // Masks are separated by semicolons and ignore case, and a mask must cover the whole name.
  EXPECT_TRUE(f.svc->SvcMatchAny(u"*.txt;*.doc", u"a.DOC"));
  EXPECT_FALSE(f.svc->SvcMatchAny(u"*.txt;*.doc", u"a.docx"));
  EXPECT_FALSE(f.svc->SvcMatchAny(u"", u"a"));
  // The empty mask between the semicolons matches the empty name, whereas an empty list matches
  // nothing.
  EXPECT_TRUE(f.svc->SvcMatchAny(u"x;;", u""));
  // Both texts are longer than SVC_MAX_PATH, so matching may not depend on a path-sized copy.
  std::u16string longMask(300, u'?');
  EXPECT_TRUE(f.svc->SvcMatchAny((u"*.q;" + longMask).c_str(), std::u16string(300, u'z').c_str()));

  // One separator at the end is ignored, but two are not.
  EXPECT_TRUE(f.svc->SvcSamePath(u"/a/b/", u"/a/b"));
  EXPECT_TRUE(f.svc->SvcSamePath(u"/a\\b", u"/a/b"));
  EXPECT_FALSE(f.svc->SvcSamePath(u"/a/B", u"/a/b"));  // case-sensitive on disk
  EXPECT_FALSE(f.svc->SvcSamePath(u"/a/b//", u"/a/b"));

  struct Kind {
    const char16_t* path;
    uint32_t kind;
  };
  // Kind 1 covers text and markup, 2 pictures and 3 the rest. Only the last extension decides, in
  // either case, so a.txt.z is 3.
  const Kind kinds[] = {{u"a.HTML", 1}, {u"a.htm", 1},  {u"a.txt", 1}, {u"a.xml", 1},  {u"a.Json", 1},
                        {u"a.png", 2},  {u"a.JPEG", 2}, {u"a.jpg", 2}, {u"a.bmp", 2},  {u"a.ico", 2},
                        {u"a.gif", 2},  {u"a.tif", 3},  {u"a", 3},     {u"a.txt.z", 3}};
  for (const Kind& k : kinds) EXPECT_EQ(f.svc->SvcFileKind(k.path), k.kind) << A(k.path);
}

TEST(Path, RelativePathsRoundTrip) {
  ServicesFixture f;
  struct Case {
    const char16_t* path;
    const char16_t* base;
    const char16_t* want;
  };
  // A folder matches only up to a separator, so /opt/vm/binx is not inside /opt/vm/bin, and the
  // folder itself is left whole. The comparison respects case, as D1 shows. The # prefix stands
  // for the program folder and $ for the base passed in.
  const Case cases[] = {
      {u"/opt/vm/bin/a/b.txt", nullptr, u"#a/b.txt"},
      {u"#a/b.txt", nullptr, u"#a/b.txt"},
      {u"/opt/vm/binx/a", nullptr, u"/opt/vm/binx/a"},
      {u"/opt/vm/bin", nullptr, u"/opt/vm/bin"},
      {u"/docs/d1/x.vmdwg", u"/docs/d1", u"$x.vmdwg"},
      {u"/docs/d1/x.vmdwg", u"/docs/d1/", u"$x.vmdwg"},
      {u"/docs/D1/x.vmdwg", u"/docs/d1", u"/docs/D1/x.vmdwg"},
      {u"/other/x", u"/docs/d1", u"/other/x"},
  };
  for (const Case& c : cases) {
    char16_t out[SVC_MAX_PATH];
    f.svc->SvcMakeRelPath(c.path, c.base, out);
    EXPECT_EQ(std::u16string(out), c.want) << A(c.path);
  }
  char16_t rel[SVC_MAX_PATH], back[SVC_MAX_PATH];
  // Expanding the shortened path has to restore the original, so the two functions must agree on
  // the prefixes.
  f.svc->SvcMakeRelPath(u"/opt/vm/bin/rsc/x.rsc", nullptr, rel);
  EXPECT_EQ(std::u16string(f.svc->SvcExpandPath(back, rel)), u"/opt/vm/bin/rsc/x.rsc");
}

TEST(Path, ProgramAndApplicationPaths) {
  ServicesFixture f;
  char16_t out[SVC_MAX_PATH];
  f.svc->SvcMakeAppPath(out, nullptr, u"x.dll");
  EXPECT_EQ(std::u16string(out), u"/opt/vm/bin/x.dll");
  f.svc->SvcMakeAppPath(out, u"plugins", u"x.xp");
  EXPECT_EQ(std::u16string(out), u"/opt/vm/bin/plugins/x.xp");
  // An absolute name wins over the program folder and the subfolder.
  f.svc->SvcMakeAppPath(out, u"plugins", u"/abs/x");
  EXPECT_EQ(std::u16string(out), u"/abs/x");
  std::u16string huge(SVC_MAX_PATH, u'h');
  f.svc->SvcMakeAppPath(out, nullptr, huge.c_str());
  EXPECT_EQ(std::u16string(out), u"");

  // The stem is the name of the running test program, so renaming that target changes this text.
  EXPECT_EQ(std::u16string(f.svc->SvcProgramFile(out, u".ini")), u"/opt/vm/bin/tarnc_services_svc_tests.ini");
}

}  // namespace

}  // namespace path_test
