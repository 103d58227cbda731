// The metadata service: field lists, finding fields by name, and reading and
// writing values by type.
#include <cstring>

#include "object/tests/ProbeObject.h"
#include "services/metadata/MdValueRecordsImpl.h"
#include "services/metadata/tests/MetadataTestUtil.h"

namespace metadata_test {

namespace {

using mdtest::A;
using mdtest::Field;
using mdtest::MetadataFixture;
using mdtest::Sample;

// The tests call the service object directly, apart from the slot test, which goes through the
// wrapper functions and the global slot.
class Metadata : public MetadataFixture {};

// The written zero after the last name and the literal's own one together make the empty name that
// ends the list.
constexpr char16_t kSides[] = u"Left\0Right\0Up\0";
// Pairs with the names by position up to the closing -1; the values differ from the positions 0, 1
// and 2, so the two cannot be confused in a result.
constexpr int32_t kSideValues[] = {5, 7, 9, -1};

TEST_F(Metadata, RegistersInItsSlot) {
  // The slot is shared by the whole process and is empty once the service made here is gone, so
  // its former content is kept and put back at the end.
  IMObject* saved = pgp[hMetadata];
  IMetadata* m = MakeMetadata();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(pgp[hMetadata], m);
  double d = 0, v = 2.5;
  MRef<Sample> obj(new Sample());
  obj->fields = {{u"d", &d, ENTDATA_DBL}};
  // The wrapper takes no service; it has to find the one that MakeMetadata has just put into the
  // slot.
  EXPECT_TRUE(MDMObjSetData(obj.get(), u"d", &v, ENTDATA_DBL));
  EXPECT_EQ(d, 2.5);
  m->Release();
  // The last release must also clear the slot, or later calls of the wrapper would reach a
  // destroyed object.
  EXPECT_EQ(pgp[hMetadata], nullptr);
  // Without the service the wrapper changes nothing.
  v = 4;
  EXPECT_FALSE(MDMObjSetData(obj.get(), u"d", &v, ENTDATA_DBL));
  EXPECT_EQ(d, 2.5);
  pgp[hMetadata] = saved;
}

TEST_F(Metadata, FieldListsOwnAttributesAndAliases) {
  int32_t a = 0, b = 0, c = 0, t = 0, x = 0;
  MRef<Sample> obj(new Sample());
  // One plain field, one alias and one with another flag: only the alias is left out by default,
  // which shows that the filter looks at that flag alone.
  obj->fields = {{u"a", &a, ENTDATA_INT, nullptr, nullptr, u"the a", MDF_RO},
                 {u"b", &b, ENTDATA_INT, nullptr, nullptr, nullptr, MDF_ALIAS},
                 {u"c", &c, ENTDATA_UINT, nullptr, nullptr, nullptr, MDF_DELATR}};
  obj->altFields = {{u"alt", &x, ENTDATA_INT}};
  // Passing the parent to the constructor makes the object its child, and the test does not
  // release it itself.
  auto* tag = new Sample(obj.get(), DBATR_TAG);
  tag->fields = {{u"tag", &t, ENTDATA_INT}};
  auto* plain = new Sample(obj.get(), DBATR_NONE);  // a child that is no attribute
  plain->fields = {{u"plain", &t, ENTDATA_INT}};

  struct Case {
    const char* what;
    // The first three are arguments of the call. The last two set how the object answers: whether
    // it enumerates its alternative fields, and whether it says that it lists its own properties.
    bool altFirst, skipOwn, aliases, answerAlt, hasProps;
    std::vector<std::u16string> names;
  };
  // The alternative replaces only the own fields, so "tag" still follows "alt". An object that
  // lists its own properties loses the attributes instead, and together with skipOwn nothing is
  // left.
  const Case cases[] = {
      {"plain", false, false, false, false, false, {u"a", u"c", u"tag"}},
      {"with aliases", false, false, true, false, false, {u"a", u"b", u"c", u"tag"}},
      {"lists its own properties", false, false, false, false, true, {u"a", u"c"}},
      {"alternative answered", true, false, false, true, false, {u"alt", u"tag"}},
      {"alternative not answered", true, false, false, false, false, {u"a", u"c", u"tag"}},
      {"alternative not asked for", false, false, false, true, false, {u"a", u"c", u"tag"}},
      {"only the attributes", false, true, false, false, false, {u"tag"}},
      {"nothing at all", false, true, false, false, true, {}},
  };
  for (const Case& k : cases) {
    obj->answerAlt = k.answerAlt;
    obj->hasProps = k.hasProps;
    auto f = Fields(obj.get(), false, k.altFirst, k.skipOwn, k.aliases);
    EXPECT_EQ(Names(f), k.names) << k.what;
    // The service keeps the alias choice of the latest field request, so the answer has to change
    // from case to case.
    EXPECT_EQ(svc->IncludeAliases(), k.aliases) << k.what;
  }

  // The last case left hasProps set, which would drop the attribute from the list counted below.
  obj->answerAlt = false;
  obj->hasProps = false;
  auto f = Fields(obj.get(), false, false, false, true);
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[0].value, &a);
  EXPECT_EQ(f[0].type, ENTDATA_INT);
  EXPECT_EQ(std::u16string(f[0].label), u"the a");
  EXPECT_EQ(f[0].flags, MDF_RO);
  EXPECT_EQ(f[1].flags, MDF_ALIAS);
  EXPECT_EQ(f[2].flags, MDF_DELATR);
  for (const MDFIELD& d : f) EXPECT_EQ(d.depth, 0);
  // No object gives no list at all, and not an empty one, so a caller has to check the result
  // before using it.
  EXPECT_EQ(svc->MDMGetFields(nullptr, false, false, false, false), nullptr);
}

TEST_F(Metadata, NestedReportsAreMarked) {
  int32_t a = 0;
  MRef<Sample> obj(new Sample());
  obj->fields = {{u"a", &a, ENTDATA_INT, nullptr, nullptr, nullptr, MDF_RO}};
  // Makes the object report while it is nested. The mark must be added to the field's own flags,
  // so read-only has to survive beside it.
  obj->nestingWhileReporting = 2;
  auto f = Fields(obj.get());
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].flags, MDF_RO | MDF_NESTED);
}

TEST_F(Metadata, FindsByNameWithCaseAndTheLastReportWins) {
  double p1[2] = {1, 2}, later[2] = {5, 6}, out[2] = {};
  MRef<Sample> obj(new Sample());
  // Both fields have the same name and type. A search that stopped at the first would read 1 and
  // 2; the expected 5 and 6 come from the second.
  obj->fields = {{u"p1", p1, ENTDATA_GPOINT2D}, {u"p1", later, ENTDATA_GPOINT2D}};
  auto* atr = new Sample(obj.get(), DBATR_TAG);
  double atrValue = 9;
  atr->fields = {{u"q", &atrValue, ENTDATA_DBL}};

  struct Case {
    const char16_t* name;
    int32_t type;
    bool found;
  };
  // The type has to match as well as the name. A 3D point must be refused before anything is
  // copied, because the field and out have room for two doubles only.
  const Case cases[] = {
      {u"p1", ENTDATA_GPOINT2D, true},    {u"P1", ENTDATA_GPOINT2D, false},
      {u"p", ENTDATA_GPOINT2D, false},    {u"p1", ENTDATA_GPOINT3D, false},  // a type mismatch
      {u"q", ENTDATA_DBL, false},                                            // attributes take no part
      {nullptr, ENTDATA_GPOINT2D, false},
  };
  for (const Case& c : cases) {
    // Reset for each case, so that a failed read can be seen to leave the caller's buffer alone.
    out[0] = out[1] = -1;
    EXPECT_EQ(svc->MDMObjGetData(obj.get(), c.name, out, c.type), c.found) << (c.name ? A(c.name) : "null");
    if (c.found) {
      EXPECT_EQ(out[0], 5);
      EXPECT_EQ(out[1], 6);
    } else {
      EXPECT_EQ(out[0], -1);
    }
  }
  EXPECT_FALSE(svc->MDMObjGetData(nullptr, u"p1", out, ENTDATA_GPOINT2D));
}

// Every type that is copied as it stands: set writes exactly its width,
// get reads it back, and a write of another type changes nothing.
TEST_F(Metadata, PlainValuesByType) {
  struct Case {
    int32_t type;
    // The number of bytes that one copy must move, no more and no less.
    size_t width;
  };
  const Case cases[] = {
      {ENTDATA_BOOL, 1},      {ENTDATA_CHAR, 1},    {ENTDATA_UCHAR, 1},     {ENTDATA_SHORT, 2},
      {ENTDATA_USHORT, 2},    {ENTDATA_ENTID, 4},   {ENTDATA_INT, 4},       {ENTDATA_UINT, 4},
      {ENTDATA_ENUM, 4},      {ENTDATA_FLOAT, 4},   {ENTDATA_COLOR, 4},     {ENTDATA_LWEIGHT, 4},
      {ENTDATA_FONTID, 4},    {ENTDATA_INT64, 8},   {ENTDATA_UINT64, 8},    {ENTDATA_TIME, 8},
      {ENTDATA_DBL, 8},       {ENTDATA_BRNG, 8},    {ENTDATA_AWID, 8},      {ENTDATA_DIST, 8},
      {ENTDATA_GPOINT2D, 16}, {ENTDATA_GSIZE2, 16}, {ENTDATA_GPOINT3D, 24}, {ENTDATA_GSIZE3, 24},
      {ENTDATA_TMATD, 128},   {ENTDATA_QROT, 32},   {ENTDATA_TSTY, 48},
  };
  for (const Case& c : cases) {
    // Larger than the widest value, the 128-byte matrix, so that there is a byte behind each value
    // to check for overruns.
    uint8_t field[160], value[160], out[160];
    std::memset(field, 0xAA, sizeof field);
    // The bytes run from 1 to 160, so none equals the 0xAA in the field, and an overrun by even
    // one byte changes the guard.
    for (size_t i = 0; i < sizeof value; ++i) value[i] = static_cast<uint8_t>(i + 1);
    MRef<Sample> obj(new Sample());
    obj->fields = {{u"f", field, c.type}};
    // Any type but the field's own must be refused, even one of the same width, as with int and
    // unsigned int.
    const int32_t other = c.type == ENTDATA_INT ? ENTDATA_UINT : ENTDATA_INT;
    EXPECT_FALSE(svc->MDMObjSetData(obj.get(), u"f", value, other)) << c.type;
    EXPECT_EQ(field[0], 0xAA) << c.type;
    // A refused write sends no change notice, so the count of 1 further down belongs to the
    // accepted write alone.
    EXPECT_EQ(obj->dataChanged, 0) << c.type;

    EXPECT_TRUE(svc->MDMObjSetData(obj.get(), u"f", value, c.type)) << c.type;
    EXPECT_EQ(std::memcmp(field, value, c.width), 0) << c.type;
    EXPECT_EQ(field[c.width], 0xAA) << c.type << ": wrote past the value";
    EXPECT_EQ(obj->dataChanged, 1) << c.type;
    EXPECT_EQ(obj->lastChanged, field) << c.type;
    EXPECT_TRUE(obj->DbHasChanged()) << c.type;

    std::memset(out, 0x55, sizeof out);
    EXPECT_TRUE(svc->MDMObjGetData(obj.get(), u"f", out, c.type)) << c.type;
    EXPECT_EQ(std::memcmp(out, value, c.width), 0) << c.type;
    // A copy that ran on would put width + 1 here, the next byte of the value; for none of the
    // widths is that 0x55.
    EXPECT_EQ(out[c.width], 0x55) << c.type;
  }
}

TEST_F(Metadata, BitFlags) {
  // Bit 0x100 lies outside the mask 0x6 and must survive both setting and clearing.
  uint32_t word = 0x100;
  MRef<Sample> obj(new Sample());
  obj->fields = {{u"hidden", &word, ENTDATA_BITFLAG, nullptr, MdMaskPtr(0x6)}};
  struct Step {
    uint8_t set;
    uint32_t word;
    uint8_t get;
  };
  // Any value other than zero sets the whole mask, 0x100 | 0x6 = 0x106, and zero clears it back to
  // 0x100. The 7 is not stored as bits; it reads back as 1.
  const Step steps[] = {{1, 0x106, 1}, {0, 0x100, 0}, {7, 0x106, 1}};
  for (const Step& s : steps) {
    // A flag is passed as one byte holding yes or no, although the field behind it is a 32-bit
    // word.
    uint8_t v = s.set;
    EXPECT_TRUE(svc->MDMObjSetData(obj.get(), u"hidden", &v, ENTDATA_BITFLAG));
    EXPECT_EQ(word, s.word);
    uint8_t got = 9;
    EXPECT_TRUE(svc->MDMObjGetData(obj.get(), u"hidden", &got, ENTDATA_BITFLAG));
    EXPECT_EQ(got, s.get);
  }
  // Any one bit of the mask answers 1.
  word = 0x4;
  uint8_t got = 0;
  svc->MDMObjGetData(obj.get(), u"hidden", &got, ENTDATA_BITFLAG);
  EXPECT_EQ(got, 1);
}

TEST_F(Metadata, Texts) {
  // The value of a string field is the address of a string pointer, both in the object and in the
  // caller's argument.
  IStr* field = nullptr;
  MRef<Sample> obj(new Sample());
  obj->fields = {{u"name", &field, ENTDATA_STG}};

  // A field without a string gets one that copies the given text.
  MRef<IStr> given(MakeStr(u"first"));
  IStr* g = given.get();
  EXPECT_TRUE(svc->MDMObjSetData(obj.get(), u"name", &g, ENTDATA_STG));
  ASSERT_NE(field, nullptr);
  // The field must hold a string of its own; if it shared the caller's, the later change of given
  // would show in the field at once.
  EXPECT_NE(field, g);
  EXPECT_EQ(std::u16string(field->StrPtr()), u"first");
  IStr* kept = field;
  given->StrSet(u"second");
  EXPECT_TRUE(svc->MDMObjSetData(obj.get(), u"name", &g, ENTDATA_STG));
  // An existing string is refilled and not replaced, so pointers to it taken earlier stay good.
  EXPECT_EQ(field, kept);
  EXPECT_EQ(std::u16string(field->StrPtr()), u"second");
  // The field's own string given back changes nothing.
  EXPECT_TRUE(svc->MDMObjSetData(obj.get(), u"name", &kept, ENTDATA_STG));
  EXPECT_EQ(std::u16string(field->StrPtr()), u"second");
  IStr* out = nullptr;
  EXPECT_TRUE(svc->MDMObjGetData(obj.get(), u"name", &out, ENTDATA_STG));
  // Reading gives out the field's own string pointer and not a copy of the text.
  EXPECT_EQ(out, field);
  field->Release();
}

TEST_F(Metadata, TextsInPlaceAreBoundedByTheirText) {
  char16_t buf[8] = u"abcd";
  MRef<Sample> obj(new Sample());
  // No buffer size is declared here, so only the length of the present text is known to be
  // writable.
  obj->fields = {{u"label", buf, ENTDATA_WCHARZ}};
  struct Case {
    const char16_t* text;
    bool stored;
    const char16_t* after;
  };
  // The cases share the buffer and their order matters: once "ab" is stored the limit is two
  // units, so "abc" is refused although it would have fitted into the text before. After the empty
  // text, nothing longer could be stored.
  const Case cases[] = {
      {u"wxyz", true, u"wxyz"},
      {u"ab", true, u"ab"},
      {u"abc", false, u"ab"},  // longer than what the field holds now
      {u"", true, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(svc->MDMObjSetData(obj.get(), u"label", const_cast<char16_t*>(c.text), ENTDATA_WCHARZ),
              c.stored)
        << A(c.text);
    EXPECT_EQ(std::u16string(buf), c.after) << A(c.text);
  }
  // Three of the four texts were stored; the refused one sends no notice.
  EXPECT_EQ(obj->dataChanged, 3);
  // Filled with letters, so that the empty result shows the closing zero was really copied.
  char16_t out[8] = u"zzzzzzz";
  EXPECT_TRUE(svc->MDMObjGetData(obj.get(), u"label", out, ENTDATA_WCHARZ));
  EXPECT_EQ(std::u16string(out), u"");
}

// A field that says how large its buffer is takes any text that fits, an
// empty one included; every way of setting it keeps to that size.
TEST_F(Metadata, TextsInPlaceTakeWhatTheirDeclaredBufferHolds) {
  // The three routes to a text in place: the typed copy, setting from a text, and reading all
  // fields from lines.
  enum Way { kData, kText, kReadAll };
  struct Case {
    Way way;
    const char16_t* text;
    bool stored;
  };
  // The declared size of 8 includes the closing zero, so seven letters fit and eight do not.
  const Case cases[] = {
      {kData, u"1234567", true},      {kData, u"12345678", false}, {kData, u"", true},
      {kText, u"abcdefg", true},      {kText, u"abcdefgh", false}, {kReadAll, u"xyz", true},
      {kReadAll, u"xyzxyzxy", false},
  };
  for (const Case& c : cases) {
    char16_t buf[9] = {};  // the last unit shows a write past the declared 8
    buf[8] = u'#';
    MRef<Sample> obj(new Sample());
    // The size travels in the place of the values table, which a text has no other use for.
    obj->fields = {{u"label", buf, ENTDATA_WCHARZ, nullptr, MdTextCapPtr(8)}};
    bool answer = true;
    if (c.way == kData) {
      answer = svc->MDMObjSetData(obj.get(), u"label", const_cast<char16_t*>(c.text), ENTDATA_WCHARZ);
    } else if (c.way == kText) {
      svc->MDMObjSetText(obj.get(), u"label", c.text);
    } else {
      // Builds a line in the form the reader looks for: a line feed before the name, then the
      // equals sign and the text in quotes.
      MRef<IStr> all(MakeStr((u"\nlabel=\"" + std::u16string(c.text) + u"\"\r\n").c_str()));
      answer = svc->MDMObjReadText(obj.get(), all.get());
    }
    // Setting from a text gives no answer to compare, so for that route the buffer alone tells the
    // result.
    if (c.way != kText) {
      EXPECT_EQ(answer, c.stored) << A(c.text);
    }
    // A text that is too long is refused as a whole: the buffer stays empty and does not get the
    // part that would fit.
    EXPECT_EQ(std::u16string(buf), c.stored ? std::u16string(c.text) : u"") << A(c.text);
    EXPECT_EQ(buf[8], u'#') << A(c.text);
  }
}

// Counts its own end.
using Counted = objtest::Probe;

TEST_F(Metadata, ObjectPointersPassTheCallersReference) {
  for (int32_t type : {ENTDATA_IMAGE, ENTDATA_NLIST2, ENTDATA_NLIST3, ENTDATA_OBJREF}) {
    int ended = 0;
    IMObject* field = new Counted(&ended);
    MRef<Sample> obj(new Sample());
    obj->fields = {{u"o", &field, type}};
    IMObject* next = new Counted(&ended);
    // The field takes over the caller's reference and gives up the one it had on the old object.
    // The caller must therefore not release next afterwards.
    EXPECT_TRUE(svc->MDMObjSetData(obj.get(), u"o", &next, type)) << type;
    EXPECT_EQ(field, next) << type;
    EXPECT_EQ(ended, 1) << type;  // the old one
    // A count of 2 would mean that the service had taken a reference of its own beside the one
    // handed over.
    EXPECT_EQ(field->RefCount(), 1) << type;
    IMObject* out = nullptr;
    EXPECT_TRUE(svc->MDMObjGetData(obj.get(), u"o", &out, type)) << type;
    EXPECT_EQ(out, field) << type;
    IMObject* none = nullptr;
    EXPECT_TRUE(svc->MDMObjSetData(obj.get(), u"o", &none, type)) << type;
    EXPECT_EQ(field, nullptr) << type;
    // Setting null ends the second object too. This also shows that the read above added no
    // reference, since one left in out would have kept it alive.
    EXPECT_EQ(ended, 2) << type;
  }
}

TEST_F(Metadata, DimensionStylesKeepTheirOwnTemplate) {
  MDDSTY field{};
  field.fmttext = MakeStr(u"<>");
  IStr* own = field.fmttext;
  MDDSTY given{};
  given.styleId = 3;
  given.ldrext = 0.25f;
  given.arrowStyle.length = 0.5f;
  given.tolfmt = 2;
  given.fmttext = MakeStr(u"<> mm");
  MRef<Sample> obj(new Sample());
  obj->fields = {{u"style", &field, ENTDATA_DSTY}};
  EXPECT_TRUE(svc->MDMObjSetData(obj.get(), u"style", &given, ENTDATA_DSTY));
  EXPECT_EQ(field.styleId, 3);
  EXPECT_EQ(field.ldrext, 0.25f);
  EXPECT_EQ(field.arrowStyle.length, 0.5f);
  EXPECT_EQ(field.tolfmt, 2);
  // The plain members are copied over, but the field keeps its own string and only takes on the
  // text. With the pointer copied, both records would hold one string and the releases below would
  // hit it twice.
  EXPECT_EQ(field.fmttext, own);
  EXPECT_EQ(std::u16string(field.fmttext->StrPtr()), u"<> mm");
  // The record given back to itself changes nothing.
  EXPECT_TRUE(svc->MDMObjSetData(obj.get(), u"style", &field, ENTDATA_DSTY));
  EXPECT_EQ(std::u16string(field.fmttext->StrPtr()), u"<> mm");
  MDDSTY out{};
  EXPECT_TRUE(svc->MDMObjGetData(obj.get(), u"style", &out, ENTDATA_DSTY));
  // Reading copies the record as it stands, string pointer included. The out record thus shares
  // the field's string and gets no release of its own.
  EXPECT_EQ(std::memcmp(&out, &field, sizeof out), 0);
  own->Release();
  given.fmttext->Release();
}

// For these types an answer of true says that the field was found with the right type, not that a
// value was moved. The write still sends its change notice.
TEST_F(Metadata, TypesWithoutACopyAnswerDoneAndChangeNothing) {
  for (int32_t type :
       {ENTDATA_LAYER, ENTDATA_HEX, ENTDATA_URL, ENTDATA_EPROPS, ENTDATA_GVIEW, ENTDATA_ENTSTART}) {
    uint32_t field[4] = {1, 2, 3, 4}, value[4] = {9, 9, 9, 9};
    MRef<Sample> obj(new Sample());
    obj->fields = {{u"f", field, type}};
    EXPECT_TRUE(svc->MDMObjSetData(obj.get(), u"f", value, type)) << type;
    EXPECT_EQ(field[0], 1u) << type;
    EXPECT_EQ(obj->dataChanged, 1) << type;
    EXPECT_TRUE(svc->MDMObjGetData(obj.get(), u"f", value, type)) << type;
    EXPECT_EQ(value[0], 9u) << type;
  }
}

TEST_F(Metadata, EnumerationTexts) {
  int32_t side = 7, pos = 1, other = 0;
  MRef<Sample> obj(new Sample());
  obj->fields = {{u"side", &side, ENTDATA_ENUM, kSides, kSideValues},
                 {u"pos", &pos, ENTDATA_ENUM, kSides},
                 {u"other", &other, ENTDATA_INT}};
  // Turns a missing text into a visible word, so that it can be compared like the others.
  auto text = [&](const char16_t* name) {
    const char16_t* t = svc->MDMObjGetEnumText(obj.get(), name);
    return t ? std::u16string(t) : std::u16string(u"(null)");
  };
  // Value 7 is the second entry of the table and gives the second name. The field "pos" has no
  // table, so its value 1 is itself the position of the same name.
  EXPECT_EQ(text(u"side"), u"Right");
  EXPECT_EQ(text(u"pos"), u"Right");
  EXPECT_EQ(text(u"other"), u"(null)");
  EXPECT_EQ(text(u"none"), u"(null)");

  struct Case {
    const char16_t* field;
    const char16_t* name;
    // The variable behind the field, set to -1 before each call so that a stored 0 can be told
    // from no write.
    int32_t* target;
    int32_t want;
  };
  const Case cases[] = {
      {u"side", u"up", &side, 9},                                    // names ignore case
      {u"side", u"Left", &side, 5},   {u"side", u"Down", &side, 0},  // unknown
      {u"pos", u"UP", &pos, 2},                                      // no table: the position
      {u"pos", u"Sideways", &pos, 0},
  };
  for (const Case& c : cases) {
    *c.target = -1;
    // The answer is true even for an unknown name, which stores 0. For "pos" that is also the
    // value of Left, so the answer does not tell the two apart.
    EXPECT_TRUE(svc->MDMObjSetEnumText(obj.get(), c.field, c.name));
    EXPECT_EQ(*c.target, c.want) << A(c.name);
  }
  EXPECT_FALSE(svc->MDMObjSetEnumText(obj.get(), u"other", u"Left"));
  EXPECT_EQ(other, 0);
  EXPECT_EQ(obj->dataChanged, 0);  // no change notice
}

TEST_F(Metadata, EnumerationNamesPastTheValuesTableHaveNoValue) {
  // The -1 stands at the position of the second name, so only Left has a value here.
  constexpr int32_t kShort[] = {5, -1};  // fewer values than names
  int32_t v = 3;
  MRef<Sample> obj(new Sample());
  obj->fields = {{u"e", &v, ENTDATA_ENUM, kSides, kShort}};
  // Up is the third name, but the search for its value has to stop at the -1 in second place. The
  // field gets 0 and loses its former 3; nothing behind the short table is read.
  EXPECT_TRUE(svc->MDMObjSetEnumText(obj.get(), u"e", u"Up"));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(svc->MDMObjSetEnumText(obj.get(), u"e", u"left"));
  EXPECT_EQ(v, 5);
}

TEST_F(Metadata, OtherMessagesAndStrayContexts) {
  // Messages that the service does not handle itself get a null answer, among them two that are
  // meant for the objects that hold the fields.
  EXPECT_EQ(svc->Msg(MSG_MDMHasProps, 0), nullptr);
  EXPECT_EQ(svc->Msg(MSG_MDMEnumData, 0), nullptr);
  EXPECT_EQ(svc->Msg(MSG_MDMFormatField + 1, 0), nullptr);
  // A report whose context has another purpose is not collected or found.
  MDFIND find{nullptr, 0, nullptr, nullptr, u"a"};
  MDCONTEXT ctx{};
  ctx.find = &find;
  ctx.purpose = MDPURPOSE_FIND;
  int32_t a = 1;
  MDPARM p{&ctx, u"a", &a, ENTDATA_INT, nullptr, nullptr, nullptr, 0};
  // The context is set up for finding, so the collector must turn the report away.
  EXPECT_EQ(svc->Msg(MSG_MDMCollect, MpPtr(&p)), nullptr);
  // The general report goes by the purpose in the context. Here it reaches the search, which
  // compares the name and leaves the field's address in the find record.
  EXPECT_NE(svc->Msg(MSG_MDMReportField, MpPtr(&p)), nullptr);
  EXPECT_EQ(find.value, &a);
  // The find record is still attached and still matches by name, so only the unknown purpose can
  // make both reports fail.
  ctx.purpose = 0x1234;
  EXPECT_EQ(svc->Msg(MSG_MDMReportField, MpPtr(&p)), nullptr);
  EXPECT_EQ(svc->Msg(MSG_MDMFindField, MpPtr(&p)), nullptr);
}

}  // namespace

}  // namespace metadata_test
