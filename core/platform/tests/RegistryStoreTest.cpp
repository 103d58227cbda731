/*
 * Tests RegistryStore, which keeps registry keys and typed values in a text file. Small builders
 * make a RegValue with one payload field filled, and the tests write it, read it back and compare,
 * in places through a second store on the same file. Other tests look at the file itself: its
 * text, its mode, and what happens when its text is damaged or edited by hand. Each test, or each
 * damaged text, has a temporary folder of its own, so no stored state passes between them.
 */
#include "TestSupport.h"

namespace registry_store_test {

namespace {

using vplat::Err;
using vplat::RegValue;

// Fills only the text; number and bytes keep their defaults, which ExpectSameValue compares as
// well. Number and Bytes below work the same way for their own field.
RegValue Text(uint32_t type, std::string text) {
  RegValue v;
  v.type = type;
  v.text = std::move(text);
  return v;
}

RegValue Number(uint32_t type, uint64_t number) {
  RegValue v;
  v.type = type;
  v.number = number;
  return v;
}

RegValue Bytes(uint32_t type, std::vector<uint8_t> bytes) {
  RegValue v;
  v.type = type;
  v.bytes = std::move(bytes);
  return v;
}

// Compares all payload fields whatever the type, so data that a read leaves in a field the type
// does not use is caught too.
void ExpectSameValue(const RegValue& a, const RegValue& b, const std::string& what) {
  EXPECT_EQ(a.type, b.type) << what;
  EXPECT_EQ(a.text, b.text) << what;
  EXPECT_EQ(a.number, b.number) << what;
  EXPECT_EQ(a.bytes, b.bytes) << what;
}

TEST(RegistryStore, EveryValueTypeRoundTripsThroughTheFile) {
  vtest::TempDir dir;
  // Neither config nor velmora exists yet, so the first write has to create the folders as well as
  // the file.
  std::string path = dir / "config/velmora/registry.ini";
  // The names and texts hold quotes, backslashes and control characters that the file format has
  // to escape. The list needs its length spelled out, 3 + 1 + 3 + 2 = 9 bytes, because a
  // conversion from the plain literal would stop after "one". A type the store has no name for,
  // 0x99, must survive with its bytes.
  struct Case {
    const char* name;
    RegValue value;
  } cases[] = {
      {"", Text(vplat::kRegSz, "the default value")},
      {"Plain", Text(vplat::kRegSz, "Velmora Drawing")},
      {"Tricky \"name\"\n",
       Text(vplat::kRegSz, "quote \" backslash \\ tab \t cr \r nl \n bell \x07 del \x7f")},
      {"Unicode", Text(vplat::kRegSz, "\xc3\xa9t\xc3\xa9 \xe2\x82\xac")},
      {"Empty", Text(vplat::kRegSz, "")},
      {"Command", Text(vplat::kRegExpandSz, "%HOME%/bin/velmora \"%1\"")},
      {"List", Text(vplat::kRegMultiSz, std::string("one\0two\0\0", 9))},
      {"Small", Number(vplat::kRegDword, 42)},
      {"Largest", Number(vplat::kRegDword, 0xFFFFFFFFu)},
      {"Wide", Number(vplat::kRegQword, 0x0123456789ABCDEFull)},
      {"Blob", Bytes(vplat::kRegBinary, {0x00, 0xFF, 0x0A, 0x22, 0x5C})},
      {"NoBytes", Bytes(vplat::kRegBinary, {})},
      {"OtherType", Bytes(0x99, {1, 2, 3})},
      {"None", Bytes(vplat::kRegNone, {})},
  };
  {
    // This store is gone before the file is opened again, so what the second store reads must come
    // from the file and not from memory.
    vplat::RegistryStore store(path);
    for (const Case& c : cases) {
      vplat::Status st = store.Write(vplat::kRegCurrentUser, "Software\\Velmora\\Test", c.name, c.value);
      ASSERT_TRUE(st.Ok()) << c.name << ": " << st.Text();
    }
  }
  EXPECT_EQ(vtest::ModeOf(path), 0600u);
  vplat::RegistryStore reopened(path);
  for (const Case& c : cases) {
    RegValue read;
    vplat::Status st = reopened.Read(vplat::kRegCurrentUser, "Software\\Velmora\\Test", c.name, &read);
    ASSERT_TRUE(st.Ok()) << c.name << ": " << st.Text();
    ExpectSameValue(read, c.value, c.name);
  }
}

// A link planted in the store's place is replaced by the store: the file it
// names (empty, so that it reads as a store) keeps its text and its mode.
TEST(RegistryStore, ALinkInTheStoresPlaceIsReplacedNotWrittenThrough) {
  vtest::TempDir dir;
  const std::string path = dir / "registry.ini";
  const std::string victim = dir / "victim.txt";
  vtest::WriteText(victim, "");
  // A mode other than the store's own 0600, so that a change made through the link would show.
  ASSERT_EQ(::chmod(victim.c_str(), 0644), 0);
  ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
  vplat::RegistryStore store(path);
  ASSERT_TRUE(
      store.Write(vplat::kRegCurrentUser, "Software\\Velmora", "A", Number(vplat::kRegDword, 1)).Ok());
  EXPECT_EQ(vtest::ReadText(victim), "");
  EXPECT_EQ(vtest::ModeOf(victim), 0644u);
  struct stat st;
  // lstat looks at the path itself; stat would follow a link that was still there and report the
  // victim.
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(RegistryStore, KeysRootsAndNamesAsTheSystemUsesThem) {
  vtest::TempDir dir;
  vplat::RegistryStore store(dir / "registry.ini");
  ASSERT_TRUE(store.Write(vplat::kRegClassesRoot, ".vmdwg", "", Text(vplat::kRegSz, "Velmora.Drawing")).Ok());
  ASSERT_TRUE(store
                  .Write(vplat::kRegLocalMachine, "\\SOFTWARE\\Uninstall\\Velmora\\", "DisplayName",
                         Text(vplat::kRegSz, "Velmora"))
                  .Ok());
  // A root without a known name is accepted, and the key holds characters that have a meaning in
  // the file, such as the ] that ends a header.
  ASSERT_TRUE(store.Write(0x80000042u, "odd]key%with\x01", "v", Number(vplat::kRegDword, 1)).Ok());

  RegValue v;
  // Keys and names compare without case; leading and trailing '\' do not count.
  ASSERT_TRUE(store.Read(vplat::kRegLocalMachine, "software\\uninstall\\VELMORA", "displayname", &v).Ok());
  EXPECT_EQ(v.text, "Velmora");
  ASSERT_TRUE(store.Read(vplat::kRegClassesRoot, ".VMDWG", "", &v).Ok());
  EXPECT_EQ(v.text, "Velmora.Drawing");
  ASSERT_TRUE(store.Read(0x80000042u, "odd]key%with\x01", "V", &v).Ok());
  EXPECT_EQ(v.number, 1u);
  // Same key under another root is another key.
  EXPECT_EQ(store.Read(vplat::kRegCurrentUser, ".vmdwg", "", &v).Code(), Err::kNotFound);

  // Writing again replaces the value, and its type.
  ASSERT_TRUE(store.Write(vplat::kRegClassesRoot, ".vmdwg", "", Number(vplat::kRegQword, 7)).Ok());
  ASSERT_TRUE(store.Read(vplat::kRegClassesRoot, ".vmdwg", "", &v).Ok());
  EXPECT_EQ(v.type, vplat::kRegQword);
  EXPECT_EQ(v.number, 7u);
  // v held text after an earlier read, and none of it may remain beside the number.
  EXPECT_TRUE(v.text.empty());

  // Checks the format on disk: the default value is written as @, a qword as 16 hex digits, and
  // the key in the case it was written with but without its outer backslashes.
  std::string file = vtest::ReadText(dir / "registry.ini");
  EXPECT_NE(file.find("[HKEY_CLASSES_ROOT\\.vmdwg]\n@=qword:0000000000000007\n"), std::string::npos) << file;
  EXPECT_NE(file.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Uninstall\\Velmora]\n\"DisplayName\"=sz:\"Velmora\"\n"),
            std::string::npos)
      << file;
}

TEST(RegistryStore, KeysValuesAndDeletion) {
  vtest::TempDir dir;
  vplat::RegistryStore store(dir / "registry.ini");
  // Starts as true so that the check below proves KeyExists wrote the answer, even with no file to
  // read.
  bool exists = true;
  ASSERT_TRUE(store.KeyExists(vplat::kRegCurrentUser, "Software\\A", &exists).Ok());  // no file yet
  EXPECT_FALSE(exists);
  ASSERT_TRUE(store.CreateKey(vplat::kRegCurrentUser, "Software\\A").Ok());
  ASSERT_TRUE(store.KeyExists(vplat::kRegCurrentUser, "software\\a", &exists).Ok());
  EXPECT_TRUE(exists);

  ASSERT_TRUE(store.Write(vplat::kRegCurrentUser, "Software\\A", "x", Number(vplat::kRegDword, 5)).Ok());
  ASSERT_TRUE(store.Write(vplat::kRegCurrentUser, "Software\\A", "y", Number(vplat::kRegDword, 6)).Ok());
  ASSERT_TRUE(store.Delete(vplat::kRegCurrentUser, "Software\\A", "X").Ok());
  RegValue v;
  EXPECT_EQ(store.Read(vplat::kRegCurrentUser, "Software\\A", "x", &v).Code(), Err::kNotFound);
  EXPECT_EQ(v.type, vplat::kRegNone);
  ASSERT_TRUE(store.Read(vplat::kRegCurrentUser, "Software\\A", "y", &v).Ok());
  EXPECT_EQ(v.number, 6u);
  // Deleting reports a missing value the same way whether its key exists, as A does, or was never
  // made, as B.
  EXPECT_EQ(store.Delete(vplat::kRegCurrentUser, "Software\\A", "x").Code(), Err::kNotFound);
  EXPECT_EQ(store.Delete(vplat::kRegCurrentUser, "Software\\B", "x").Code(), Err::kNotFound);
  // The key stays when its last value goes.
  ASSERT_TRUE(store.Delete(vplat::kRegCurrentUser, "Software\\A", "y").Ok());
  ASSERT_TRUE(store.KeyExists(vplat::kRegCurrentUser, "Software\\A", &exists).Ok());
  EXPECT_TRUE(exists);

  // 0x100000000 is one more than the largest dword, 0xFFFFFFFF; cut to 32 bits it would be stored
  // as 0, so it must be refused.
  EXPECT_EQ(store.Write(vplat::kRegCurrentUser, "K", "big", Number(vplat::kRegDword, 0x100000000ull)).Code(),
            Err::kInvalidArgument);
}

TEST(RegistryStore, ADamagedFileIsReportedAndNeverOverwritten) {
  struct Case {
    const char* text;
    const char* line;
  } cases[] = {
      {"[HKEY_CURRENT_USER\\K]\n\"v\"=dword:2a\n", "line 2"},
      {"[HKEY_CURRENT_USER\\K\n", "line 1"},
      {"[HKEY_NOWHERE\\K]\n", "line 1"},
      {"\"v\"=sz:\"x\"\n", "line 1"},
      {"; comment\n\n[HKEY_USERS\\K]\n\"v\"=sz:\"unterminated\n", "line 4"},
      {"[HKEY_USERS\\K]\n\"v\"=sz:\"bad \\q escape\"\n", "line 2"},
      {"[HKEY_USERS\\K]\n\"v\"=hex(3):0g\n", "line 2"},
      {"[HKEY_USERS\\K]\n\"v\"=hex(3):01,\n", "line 2"},
      {"[HKEY_USERS\\K]\n\"v\"=hex(1):01\n", "line 2"},
      {"[HKEY_USERS\\K]\n\"v\"=float:1\n", "line 2"},
      {"[HKEY_USERS\\K]\n\"v\"=sz:\"a\"\n\"V\"=sz:\"b\"\n", "line 3"},
      {"[HKEY_USERS\\K]\n[HKEY_USERS\\k]\n", "line 2"},
      {"[HKEY_USERS\\K%4]\n", "line 1"},
  };
  for (const Case& c : cases) {
    vtest::TempDir dir;
    std::string path = dir / "registry.ini";
    vtest::WriteText(path, c.text);
    vplat::RegistryStore store(path);
    RegValue v;
    // Some of the texts have their damage under another root than the one asked for, and the
    // answer is still kBadData, not kNotFound: one bad line makes the whole file unusable.
    vplat::Status st = store.Read(vplat::kRegUsers, "K", "v", &v);
    EXPECT_EQ(st.Code(), Err::kBadData) << c.text;
    EXPECT_NE(st.Text().find(c.line), std::string::npos) << st.Text();
    // A write has to fail as well, since saving what could be understood would lose the rest of
    // the user's file.
    EXPECT_EQ(store.Write(vplat::kRegUsers, "K", "w", Number(vplat::kRegDword, 1)).Code(), Err::kBadData);
    EXPECT_EQ(vtest::ReadText(path), c.text);
  }
}

TEST(RegistryStore, AcceptsWhatAHandEditCommonlyAdds) {
  vtest::TempDir dir;
  std::string path = dir / "registry.ini";
  // Covers CR LF line ends, blanks around the header and the equals sign, and an upper case hex
  // digit: 0000000A reads as 10.
  vtest::WriteText(path,
                   "; edited\r\n\r\n  [HKEY_CURRENT_USER\\Software\\Velmora]  \r\n"
                   "  \"Name\" = sz:\"Ann\"\r\n@=dword:0000000A\r\n");
  vplat::RegistryStore store(path);
  RegValue v;
  ASSERT_TRUE(store.Read(vplat::kRegCurrentUser, "Software\\Velmora", "Name", &v).Ok());
  EXPECT_EQ(v.text, "Ann");
  ASSERT_TRUE(store.Read(vplat::kRegCurrentUser, "Software\\Velmora", "", &v).Ok());
  EXPECT_EQ(v.number, 10u);
}

}  // namespace

}  // namespace registry_store_test
