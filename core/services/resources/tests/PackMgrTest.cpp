/*
 * Checks the pack manager from registering a pack to finding, listing and loading its files. Packs
 * come from three sources: the built-in one, small ones made in memory, and files written to the
 * test's directory. A test registers a pack first, gets the address of its first entry (4 bytes
 * in, behind the magic) from PackFind, and hands that address to the calls that work on one pack.
 * Other tests read the raw bytes to pin down the entry layout, or damage single fields and expect
 * the pack to be refused.
 */
#include <fstream>
#include <iterator>

#include "services/resources/tests/PackTestUtil.h"
#include "tarnc/Array.h"
#include "tarnc/Image.h"

namespace pack_mgr_test {

using packtest::Entry;
using packtest::MakePack;
using packtest::W;

namespace {

// Reads byte by byte, so p needs no alignment and the host's byte order does not matter. The top
// byte is widened to unsigned before the shift, as a value of 128 or more would not fit a signed
// int.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Records what the pack manager sends to a receiver.
class Receiver : public IMObject {
 public:
  std::vector<const uint8_t*> packs;
  // Data address, then stored and original size. The record is taken apart during the call, but
  // the data address itself is kept as it is, so it is good only while the pack's bytes stay in
  // place.
  std::vector<std::pair<const void*, std::pair<int32_t, int32_t>>> files;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_PackOnPack) packs.push_back(MPARMPTR(const uint8_t*));
    if (idMsg == MSG_PackOnFile) {
      auto* r = MPARMPTR(const MSGS_PackOnFile*);
      files.push_back({r->data, {r->stored, r->original}});
    }
    return nullptr;
  }
};

class PackMgrTest : public packtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    m_mgr = MakePackMgr();
    ASSERT_NE(m_mgr, nullptr);
    // Making the manager also enters it in the global slot.
    ASSERT_EQ(pgp[hPackMgr], m_mgr);
  }
  // The pack's bytes are handed over in memory without a name; the tests find such a pack as
  // "packrsc".
  bool AddBuiltin() {
    uint32_t size = 0;
    const uint8_t* pack = PackBuiltin(&size);
    return m_mgr->PackAddMem(pack, size);
  }
  // Reads the file the pack was built from, so that packed bytes can be compared with their
  // source. A file that cannot be opened gives an empty string, which callers must rule out before
  // comparing.
  std::string BuiltFile(const char* name) {
    std::ifstream in(std::string(VELMORA_BINARY_DIR) + "/resources-build/pack/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  IPackMgr* m_mgr = nullptr;
};

TEST_F(PackMgrTest, FindsFilesOfTheBuiltinPackWithoutCase) {
  ASSERT_TRUE(AddBuiltin());
  const std::string about = BuiltFile("about.bmp");
  ASSERT_FALSE(about.empty());
  int32_t size = -1;
  auto* data = m_mgr->PackFindAny(nullptr, u"ABOUT.BMP", &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, static_cast<int32_t>(about.size()));
  EXPECT_EQ(std::memcmp(data, about.data(), about.size()), 0);

  // Preset to -1, so that the 0 expected below proves that a failed look-up writes the size too.
  size = -1;
  EXPECT_EQ(m_mgr->PackFindAny(nullptr, u"nothing.png", &size), nullptr);
  EXPECT_EQ(size, 0);
  // The first argument is a mask on pack names: about.bmp exists, but no registered pack matches
  // "other*".
  EXPECT_EQ(m_mgr->PackFindAny(u"other*", u"about.bmp", &size), nullptr);
}

TEST_F(PackMgrTest, BuiltinPackHasOneResourceScript) {
  ASSERT_TRUE(AddBuiltin());
  const uint8_t* pack = m_mgr->PackFind(u"PACKRSC", nullptr);
  ASSERT_NE(pack, nullptr);
  Receiver rcv;
  m_mgr->PackEnumFiles(pack, u"*.RSC", &rcv);
  ASSERT_EQ(rcv.files.size(), 1u);
  // Equal stored and original sizes: the script lies in the pack as plain bytes, which is why its
  // text can be read directly below.
  EXPECT_EQ(rcv.files[0].second.first, rcv.files[0].second.second);
  int32_t size = 0;
  // Enumeration and look-up must give the same address, not merely equal bytes.
  EXPECT_EQ(rcv.files[0].first, m_mgr->PackFindFile(pack, u"tarnw.rsc", &size));
  EXPECT_EQ(std::string(static_cast<const char*>(rcv.files[0].first), 29), "XPID 0 // Framework Resources");
}

// Everything the framework asks the built-in pack for by name.
TEST_F(PackMgrTest, BuiltinPackHoldsWhatTheSystemAsksFor) {
  ASSERT_TRUE(AddBuiltin());
  const char16_t* pictures[] = {u"about.bmp",      u"close.bmp",      u"minimize.bmp",  u"domax.ico",
                                u"dounmax.ico",    u"Save.ico",       u"file.ico",      u"open.ico",
                                u"UpArrow.png",    u"DownArrow.png",  u"LeftArrow.png", u"RightArrow.png",
                                u"uplevel.png",    u"nestp.png",      u"nestm.png",     u"markitem.png",
                                u"check.png",      u"cmenucheck.png", u"cmenuctr.png",  u"cmenubkgnd.png",
                                u"cmenubkgnd2.png"};
  for (const char16_t* name : pictures) {
    MRef<IImage> img(m_mgr->PackLoadImage(nullptr, name));
    EXPECT_TRUE(img) << svctest::A(name);
  }
  const char16_t* fonts[] = {u"arial.ttf",   u"Courier New.ttf", u"verdana.ttf",       u"trebuc.ttf",
                             u"unicode.ttf", u"DejaVuSans.ttf",  u"DejaVuSansMono.ttf"};
  for (const char16_t* name : fonts) {
    int32_t size = 0;
    auto* data = m_mgr->PackFindAny(nullptr, name, &size);
    ASSERT_NE(data, nullptr) << svctest::A(name);
    EXPECT_GT(size, 10000);
    // The file begins with the bytes 00 01 00 00, which read in little-endian order make
    // 0x00000100.
    EXPECT_EQ(Le32(data), 0x00000100u) << svctest::A(name);  // a TrueType file
  }
  // These look-ups also show that a null size pointer is accepted.
  for (const char16_t* name : {u"vel.mnu", u"qr.mnu", u"minimal.mnu", u"tarnw.rsc"})
    EXPECT_NE(m_mgr->PackFindAny(nullptr, name, nullptr), nullptr) << svctest::A(name);
}

// The class table is generated from the Unicode data at build time.
TEST_F(PackMgrTest, BidiClassTableHasTheClassOfEveryCharacter) {
  ASSERT_TRUE(AddBuiltin());
  int32_t size = 0;
  auto* t = m_mgr->PackFindAny(nullptr, u"bidiclass.dat", &size);
  ASSERT_NE(t, nullptr);
  // One byte for each 16-bit code, so the code itself is the index into the table.
  ASSERT_EQ(size, 65536);
  // Besides plain characters the cases cover codes without an entry of their own in the Unicode
  // data. 0x9FA5 lies inside a range given there only by its ends. The unassigned 0x05FF must get
  // the class of the Hebrew letter 0x05D0, and 0x07BF and 0xFDC8 that of the Arabic letter 0x0627,
  // whereas the unassigned 0x0378 and the surrogates stay 0.
  const struct {
    uint32_t code;
    uint8_t cls;
  } cases[] = {
      {'A', 1},     {0x05D0, 2},  {'0', 3},     {'+', 4},     {'$', 5},     {0x0660, 6},
      {',', 7},     {0x000A, 8},  {0x000D, 8},  {0x001C, 8},  {0x0085, 8},  {0x2029, 8},
      {0x0009, 9},  {0x000B, 9},  {0x001F, 9},  {' ', 10},    {'!', 11},    {0x200B, 12},
      {0x0300, 13}, {0x0627, 14}, {0x202D, 15}, {0x202E, 16}, {0x202A, 17}, {0x202B, 18},
      {0x202C, 19}, {0xD800, 0},  {0xDFFF, 0},  {0x0378, 0},  {0x2066, 0},  {0x4E00, 1},
      {0x9FA5, 1},  {0xAC00, 1},  {0xE000, 1},  {0x05FF, 2},  {0x07BF, 14}, {0xFDC8, 14},
  };
  for (const auto& c : cases) EXPECT_EQ(t[c.code], c.cls) << std::hex << c.code;
}

// The packer's layout: the data right behind the padded name, then one to
// four zero bytes up to the next multiple of 4.
TEST_F(PackMgrTest, BuiltinPackEntriesHaveTheStandardLayout) {
  uint32_t size = 0;
  const uint8_t* pack = PackBuiltin(&size);
  ASSERT_GT(size, 8u);
  EXPECT_EQ(std::memcmp(pack, "pack", 4), 0);
  // These record whether the pack holds the two edge cases of the padding at all; without such
  // entries the formulas below would pass untested there.
  bool nameOnBoundary = false, dataOnBoundary = false;
  size_t at = 4, entries = 0;
  // Entries follow each other without gaps, each giving its own length, until four 0xFF bytes
  // stand where the next length would be.
  while (Le32(pack + at) != 0xFFFFFFFFu) {
    const uint8_t* e = pack + at;
    // In an entry the length is at byte 0, the stored size at 4, the original size at 8, the
    // 16-bit data offset at 20 and the name at 28.
    const uint32_t length = Le32(e), stored = Le32(e + 4), offset = e[20] | e[21] << 8;
    const size_t nameLen = std::strlen(reinterpret_cast<const char*>(e + 28));
    EXPECT_EQ(Le32(e + 8), stored);
    // The header, the name and its terminator, rounded up to 4: "a.txt" ends at 28 + 5 + 1 = 34,
    // so its data starts at 36.
    EXPECT_EQ(offset, (28 + nameLen + 1 + 3) & ~size_t{3});
    // The extra 1 forces at least one zero byte behind the data. With data at 36, 5 bytes end at
    // 41 and the length is 44; 8 bytes end at 44 and the length is 48, not 44.
    EXPECT_EQ(length, (offset + stored + 1 + 3) & ~size_t{3});
    for (uint32_t i = offset + stored; i < length; ++i) ASSERT_EQ(e[i], 0);
    nameOnBoundary |= (28 + nameLen + 1) % 4 == 0;
    dataOnBoundary |= (offset + stored) % 4 == 0;
    if ((offset + stored) % 4 == 0) {
      EXPECT_EQ(length - offset - stored, 4u);
    }
    at += length;
    ++entries;
  }
  // The walk stops on the end mark, and its four bytes must be the last of the pack.
  EXPECT_EQ(at + 4, size);
  // One entry for each line of the packer's manifest.
  std::ifstream manifest(VELMORA_BINARY_DIR "/resources-build/pack/pack.manifest");
  ASSERT_TRUE(manifest) << "the pack's manifest is missing from the build tree";
  size_t lines = 0;
  for (std::string line; std::getline(manifest, line);) lines += !line.empty();
  EXPECT_EQ(entries, lines);
  EXPECT_TRUE(nameOnBoundary);
  EXPECT_TRUE(dataOnBoundary);
}

TEST_F(PackMgrTest, PackFileIsRegisteredUnderItsName) {
  auto pack = MakePack({{"one.txt", "first"}, {"caf\xC3\xA9.txt", "second"}});
  const std::string path = Write("extra.pack", std::string(pack.begin(), pack.end()));
  EXPECT_TRUE(m_mgr->PackAddFile(W(path).c_str()));
  int32_t size = 0;
  // The name is the file's name without its extension, compared without case. The size is that of
  // the whole file, magic included, although the address returned is that of the first entry.
  const uint8_t* first = m_mgr->PackFind(u"EXTRA", &size);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(size, static_cast<int32_t>(pack.size()));
  EXPECT_EQ(m_mgr->PackFind(u"extra.pack", nullptr), nullptr);

  auto* data = m_mgr->PackFindFile(first, u"ONE.TXT", &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "first");
  // Names are UTF-8 in the pack; ASCII letters compare without case.
  data = m_mgr->PackFindFile(first, u"CAF\u00E9.TXT", &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "second");

  auto* list = m_mgr->PackGetList();
  ASSERT_EQ(list->ArCount(), 1u);
  auto* rec = static_cast<PACKREC*>(list->ArAt(0));
  EXPECT_EQ(rec->first, first);
  EXPECT_EQ(rec->borrowed, 0u);
  EXPECT_EQ(std::u16string(rec->name), u"extra");

  EXPECT_FALSE(m_mgr->PackAddFile(W((m_dir / "missing.pack").string()).c_str()));
  // The same list pointer is still good after the failed call, and no half-made record was added.
  EXPECT_EQ(list->ArCount(), 1u);
}

TEST_F(PackMgrTest, EmptyPackFindsNothing) {
  const std::vector<uint8_t> pack = MakePack({});
  ASSERT_TRUE(m_mgr->PackAddMem(pack.data(), static_cast<uint32_t>(pack.size())));
  const uint8_t* first = m_mgr->PackFind(u"packrsc", nullptr);
  // The manager uses the caller's block in place, so the vector must outlive the look-ups. With no
  // entries, the first entry's address is that of the end mark.
  ASSERT_EQ(first, pack.data() + 4);
  int32_t size = -1;
  EXPECT_EQ(m_mgr->PackFindFile(first, u"a.txt", &size), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(m_mgr->PackFindAny(nullptr, u"a.txt", &size), nullptr);
  MRef<IImage> img(m_mgr->PackLoadImage(nullptr, u"a.png"));
  EXPECT_FALSE(img);
  Receiver rcv;
  m_mgr->PackEnumFiles(first, nullptr, &rcv);
  EXPECT_TRUE(rcv.files.empty());
}

TEST_F(PackMgrTest, EnumOffersPacksInOrderByNameMask) {
  const std::vector<uint8_t> mem = MakePack({{"a.rsc", "x"}});
  ASSERT_TRUE(m_mgr->PackAddMem(mem.data(), static_cast<uint32_t>(mem.size())));
  auto file = MakePack({{"b.rsc", "y"}, {"c.mnu", "z"}});
  ASSERT_TRUE(m_mgr->PackAddFile(W(Write("extra.pack", std::string(file.begin(), file.end()))).c_str()));
  const uint8_t* extra = m_mgr->PackFind(u"extra", nullptr);

  Receiver all;
  m_mgr->PackEnum(nullptr, &all, MSG_PackOnPack);
  // A null mask offers every pack, in the order of registration.
  EXPECT_EQ(all.packs, (std::vector<const uint8_t*>{mem.data() + 4, extra}));
  Receiver some;
  m_mgr->PackEnum(u"EX*", &some, MSG_PackOnPack);
  EXPECT_EQ(some.packs, std::vector<const uint8_t*>{extra});

  Receiver files;
  m_mgr->PackEnumFiles(extra, nullptr, &files);
  EXPECT_EQ(files.files.size(), 2u);
  // A pack that is not registered has no known size: nothing is read.
  Receiver none;
  // The block is registered, but under its first entry's address, data() + 4; its plain start is
  // not known as a pack.
  m_mgr->PackEnumFiles(mem.data(), nullptr, &none);
  EXPECT_TRUE(none.files.empty());
  EXPECT_EQ(m_mgr->PackFindFile(mem.data(), u"a.rsc", nullptr), nullptr);
  // The first pack registered wins.
  EXPECT_EQ(m_mgr->PackFindAny(nullptr, u"b.rsc", nullptr), extra + 36);
}

// Every damaged pack is refused whole, with a log line, and reads nothing
// outside its block (the blocks are exactly their size, for the sanitizer).
TEST_F(PackMgrTest, DamagedPacksAreRefused) {
  const std::vector<uint8_t> good = MakePack({{"a.txt", "hello"}, {"b.txt", "world!"}});
  // The helpers take the pack by value and return the changed copy, so each case starts from the
  // same good bytes and differs from them in one place.
  auto set32 = [](std::vector<uint8_t> p, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return p;
  };
  auto set16 = [](std::vector<uint8_t> p, size_t at, uint16_t v) {
    p[at] = static_cast<uint8_t>(v);
    p[at + 1] = static_cast<uint8_t>(v >> 8);
    return p;
  };
  auto cut = [](std::vector<uint8_t> p, size_t n) {
    p.resize(n);
    return p;
  };
  const uint32_t firstLen = Le32(good.data() + 4);
  // Position 4 is the first entry's length, 4 + 4 its stored size and 4 + 20 its data offset. A
  // length of 28 leaves no room for a name. The huge stored size added to the offset 36 wraps to
  // 20 in 32 bits, so a check on the plain sum would let it through. Offset 29 leaves one byte for
  // the name, the "a", with no zero behind it.
  const struct {
    const char* what;
    std::vector<uint8_t> pack;
  } cases[] = {
      {"no end mark", cut(good, good.size() - 4)},
      {"end mark cut short", cut(good, good.size() - 2)},
      {"only the magic", cut(good, 4)},
      {"shorter than the magic", cut(good, 3)},
      {"zero length", set32(good, 4, 0)},
      {"length within the header", set32(good, 4, 28)},
      {"length past the end", set32(good, 4, static_cast<uint32_t>(good.size()))},
      {"second length past the end", set32(good, 4 + firstLen, 0x7FFFFFF0)},
      {"data offset past the entry", set16(good, 4 + 20, 0xFFF0)},
      {"data offset inside the header", set16(good, 4 + 20, 20)},
      {"stored size past the entry", set32(good, 4 + 4, firstLen)},
      {"stored size huge", set32(good, 4 + 4, 0xFFFFFFF0)},
      {"name without terminator", set16(good, 4 + 20, 29)},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that the line expected below cannot stem from an earlier one.
    m_sys.log.clear();
    // An exact-size heap block, so that a read past it is caught.
    std::vector<uint8_t> block(c.pack.begin(), c.pack.end());
    block.shrink_to_fit();
    EXPECT_FALSE(m_mgr->PackAddMem(block.data(), static_cast<uint32_t>(block.size()))) << c.what;
    EXPECT_EQ(m_mgr->PackFind(u"packrsc", nullptr), nullptr) << c.what;
    EXPECT_TRUE(m_sys.Logged(u"Damaged resource pack refused: packrsc")) << c.what;
    // The same bytes must be refused when they come from a file as well.
    const std::string path = Write("bad.pack", std::string(block.begin(), block.end()));
    EXPECT_FALSE(m_mgr->PackAddFile(W(path).c_str())) << c.what;
  }
  EXPECT_EQ(m_mgr->PackGetList()->ArCount(), 0u);
  // The undamaged pack is still taken, so the refusals came from the damage and left the manager
  // usable.
  ASSERT_TRUE(m_mgr->PackAddMem(good.data(), static_cast<uint32_t>(good.size())));
  EXPECT_NE(m_mgr->PackFindAny(nullptr, u"b.txt", nullptr), nullptr);
}

}  // namespace

// Look-ups by name answer the same from a registered pack (indexed) and from
// a record added through the list itself (walked): the first entry of the
// name, ASCII letters without case, other characters exactly.
TEST_F(PackMgrTest, NameLookupsAgreeIndexedAndWalked) {
  const std::string longAscii(900, 'a');
  std::string longWide;
  for (int i = 0; i < 800; ++i) longWide += "\xC3\xA9";  // U+00E9, 800 units
  const std::vector<uint8_t> pack = MakePack({{"Readme.TXT", "first"},
                                              {"readme.txt", "shadowed"},
                                              {"caf\xC3\xA9.png", "cafe"},
                                              {"\xCE\xA3igma.rsc", "sigma"},
                                              {"bad\xFFname", "ill-formed"},
                                              {longAscii, "long ascii"},
                                              {longWide, "long wide"},
                                              {"", "empty name"}});
  ASSERT_TRUE(m_mgr->PackAddMem(pack.data(), static_cast<uint32_t>(pack.size())));
  // The same block again, as a record the manager never indexed.
  std::vector<uint8_t> copy = pack;
  // The record has no name and is reached only through its first entry's address. It counts as
  // borrowed because the bytes belong to the vector here.
  PACKREC raw{};
  raw.first = copy.data() + 4;
  raw.borrowed = 1;
  raw.size = static_cast<int32_t>(copy.size());
  ASSERT_NE(m_mgr->PackGetList()->ArAppend(&raw, 1), nullptr);

  std::u16string longWide16(800, u'\u00E9');
  // The names one or more characters short of a long entry make sure that whole names are
  // compared, not just their beginnings. "shadowed" is never expected, since the entry before it
  // has the same name but for case.
  const struct {
    std::u16string name;
    const char* data;  // null: not found
  } cases[] = {
      {u"README.txt", "first"},
      {u"readme.txt", "first"},
      {u"CAF\u00E9.PNG", "cafe"},
      {u"CAF\u00C9.PNG", nullptr},  // only ASCII letters fold
      {u"\u03A3IGMA.RSC", "sigma"},
      {u"\u03C3igma.rsc", nullptr},
      {u"bad", "ill-formed"},  // the name ends at its first ill-formed byte
      {u"badname", nullptr},
      {std::u16string(900, u'A'), "long ascii"},
      {std::u16string(899, u'a'), nullptr},
      {longWide16, "long wide"},
      {longWide16.substr(0, 780), nullptr},
      {u"", "empty name"},
      {u"missing.txt", nullptr},
  };
  const uint8_t* firsts[] = {pack.data() + 4, copy.data() + 4};
  for (const auto& c : cases) {
    // Pass 0 asks the registered pack, pass 1 the record appended by hand.
    for (int which = 0; which < 2; ++which) {
      SCOPED_TRACE(std::string(c.data ? c.data : "(none)") + (which ? " walked" : " indexed"));
      int32_t size = -1;
      const auto* data = m_mgr->PackFindFile(firsts[which], c.name.c_str(), &size);
      if (!c.data) {
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0);
        continue;
      }
      ASSERT_NE(data, nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), c.data);
      // Both blocks hold equal bytes, so only the address shows that the answer came from the pack
      // that was asked.
      EXPECT_GE(data, firsts[which]);
      EXPECT_LT(data, firsts[which] + pack.size());
    }
  }
}

}  // namespace pack_mgr_test
