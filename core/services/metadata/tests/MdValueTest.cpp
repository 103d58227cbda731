// Metadata values as text: setting fields from text, exporting them, the
// parts of compound values, and all fields as lines name=value.
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "services/metadata/MdValueRecordsImpl.h"
#include "services/metadata/tests/MetadataTestUtil.h"

namespace md_value_test {

namespace {

using mdtest::A;
using mdtest::Field;
using mdtest::Handed;
using mdtest::MetadataFixture;
using mdtest::Receiver;
using mdtest::Sample;

// Export works on the fixture's svc, so each test reads results from the same service object that
// it set values through.
class MdValue : public MetadataFixture {
 protected:
  // The receiver lives only for the call, so the list it gathered is returned as a copy. An entry
  // carries the field's name, its type and a text that may be absent, which differs from an empty
  // text.
  std::vector<Handed> Export(IMObject* obj) {
    Receiver r;
    svc->MDMExportFields(obj, &r);
    return r.got;
  }
};

// Names are packed one after the other, each closed by a zero. The literal's own closing zero
// follows the last written one and forms the empty name that ends the list.
constexpr char16_t kSides[] = u"Left\0Right\0Up\0";
// Values pair with kSides by position: Left is 5, Right is 7, Up is 9, and -1 closes the table. No
// value equals its position, so a mix-up of the two shows.
constexpr int32_t kSideValues[] = {5, 7, 9, -1};

// ---------------------------------------------------------------------------
// Parts of compound values

struct PartWant {
  const char16_t* name;
  int32_t type;
  size_t offset;  // from the compound value
  // 1 for a direct part, 2 for a part of a part, such as the length inside the arrow style of a
  // dimension style.
  int32_t depth;
};

// Lists one field of each type with explode on and compares the parts by position. The order in
// the tables is therefore part of what is checked, and it is not the storage order: the view lists
// fwd_offset at 104 before field_of_view at 96.
TEST_F(MdValue, CompoundValuesBreakIntoParts) {
  struct Case {
    const char* what;
    int32_t type;
    // Empty for a type that does not break up; then the field itself is the whole list.
    std::vector<PartWant> parts;
  };
  const size_t D = sizeof(double);
  std::vector<PartWant> matrix;
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 4; ++c) {
      // PartWant keeps only a pointer to the name, so the strings must outlive the loop. The
      // static array is not resized, so the pointers from c_str stay valid until the cases are
      // compared.
      static std::u16string names[16];
      std::u16string& n = names[(r - 1) * 4 + (c - 1)];
      // Rows and columns count from 1 with the row first, so r = 2 and c = 3 give "[2,3]".
      n = u"[" + std::u16string(1, char16_t(u'0' + r)) + u"," + std::u16string(1, char16_t(u'0' + c)) + u"]";
      // Elements are stored row by row: "[2,3]" has index (2 - 1) * 4 + (3 - 1) = 6 and lies 6
      // doubles from the start, at byte 48 when a double has 8.
      matrix.push_back({n.c_str(), ENTDATA_DBL, ((r - 1) * 4 + (c - 1)) * D, 1});
    }
  const Case cases[] = {
      {"matrix", ENTDATA_TMATD, matrix},
      // w is stored first; each part lies inside the quaternion.
      {"quaternion",
       ENTDATA_QROT,
       {{u"x", ENTDATA_DBL, 1 * D, 1},
        {u"y", ENTDATA_DBL, 2 * D, 1},
        {u"z", ENTDATA_DBL, 3 * D, 1},
        {u"w", ENTDATA_DBL, 0, 1}}},
      {"entity properties",
       ENTDATA_EPROPS,
       {{u"lcolor", ENTDATA_COLOR, 4, 1},
        {u"layer", ENTDATA_LAYER, 12, 1},
        {u"lstyle", ENTDATA_LSTYLE, 8, 1},
        {u"lweight", ENTDATA_LWEIGHT, 0, 1}}},
      {"fill properties",
       ENTDATA_EFPROPS,
       {{u"fcolor", ENTDATA_COLOR, 4, 1},
        {u"fstyle", ENTDATA_FSTYLE, 0, 1},
        {u"material", ENTDATA_MATERIAL, 8, 1}}},
      {"text style",
       ENTDATA_TSTY,
       {{u"height", ENTDATA_DIST, 0, 1},
        {u"stretch", ENTDATA_DBL, 8, 1},
        {u"line_spacing", ENTDATA_DBL, 16, 1},
        {u"bearing", ENTDATA_BRNG, 24, 1},
        {u"flags", ENTDATA_HEX, 32, 1},
        {u"styleid", ENTDATA_USHORT, 36, 1},
        {u"justification", ENTDATA_ENUM, 40, 1}}},
      {"dimension style, with its arrow style one level further",
       ENTDATA_DSTY,
       {{u"styleid", ENTDATA_USHORT, 0, 1},   {u"dflags", ENTDATA_USHORT, 2, 1},
        {u"ldrext", ENTDATA_FLOAT, 4, 1},     {u"ldrofst", ENTDATA_FLOAT, 8, 1},
        {u"tolplus", ENTDATA_FLOAT, 12, 1},   {u"tolminus", ENTDATA_FLOAT, 16, 1},
        {u"spacing", ENTDATA_FLOAT, 20, 1},   {u"valscale", ENTDATA_FLOAT, 24, 1},
        {u"arrowstyle", ENTDATA_ASTY, 28, 1}, {u"length", ENTDATA_FLOAT, 28, 2},
        {u"height", ENTDATA_FLOAT, 32, 2},    {u"astyle", ENTDATA_UCHAR, 36, 2},
        {u"thick", ENTDATA_UCHAR, 37, 2},     {u"dtdecp", ENTDATA_UCHAR, 40, 1},
        {u"lnthick", ENTDATA_UCHAR, 41, 1},   {u"txheight", ENTDATA_FLOAT, 44, 1},
        {u"fontid", ENTDATA_USHORT, 48, 1},   {u"txlnthick", ENTDATA_UCHAR, 50, 1},
        {u"vpos", ENTDATA_UCHAR, 51, 1},      {u"hpos", ENTDATA_UCHAR, 52, 1},
        {u"tolfmt", ENTDATA_UCHAR, 54, 1},    {u"fmttext", ENTDATA_STG, 56, 1}}},
      {"view",
       ENTDATA_GVIEW,
       {{u"center", ENTDATA_GPOINT3D, 0, 1},
        {u"size", ENTDATA_GSIZE3, 24, 1},
        {u"fwd_dv", ENTDATA_GPOINT3D, 48, 1},
        {u"up_dv", ENTDATA_GPOINT3D, 72, 1},
        {u"fwd_offset", ENTDATA_DIST, 104, 1},
        {u"field_of_view", ENTDATA_AWID, 96, 1},
        {u"perspective", ENTDATA_BOOL, 112, 1},
        {u"render", ENTDATA_BOOL, 113, 1},
        {u"wireframe", ENTDATA_BOOL, 114, 1},
        {u"view_valid", ENTDATA_BOOL, 115, 1}}},
      {"rectangle",
       ENTDATA_RECT,
       {{u"left", ENTDATA_INT, 0, 1},
        {u"top", ENTDATA_INT, 4, 1},
        {u"right", ENTDATA_INT, 8, 1},
        {u"bottom", ENTDATA_INT, 12, 1}}},
      {"plain value", ENTDATA_DBL, {}},
      {"web address", ENTDATA_URL, {}},
  };
  for (const Case& c : cases) {
    // The buffer must hold the largest compound here, the matrix with its 16 doubles, and be
    // aligned for them. Zeros also leave the string pointer inside the dimension style null.
    alignas(8) uint8_t value[160] = {};
    MRef<Sample> obj(new Sample());
    // The read-only flag is there to be inherited: without a flag on the compound, the check of
    // the parts' flags below would show nothing.
    obj->fields = {{u"v", value, c.type, nullptr, nullptr, nullptr, MDF_RO}};
    auto f = Fields(obj.get(), true);
    // The compound comes first and its parts follow, so a quaternion gives 1 + 4 = 5 entries and a
    // plain double 1. The assertion has to stop the test on a short list, as the loop below
    // indexes f[i + 1].
    ASSERT_EQ(f.size(), c.parts.size() + 1) << c.what;
    EXPECT_EQ(f[0].depth, 0) << c.what;
    for (size_t i = 0; i < c.parts.size(); ++i) {
      const PartWant& w = c.parts[i];
      const MDFIELD& d = f[i + 1];
      EXPECT_EQ(A(d.name), A(w.name)) << c.what << " part " << i;
      EXPECT_EQ(d.type, w.type) << c.what << " " << A(w.name);
      // The distance between the addresses shows that a part points into the field's own storage
      // and not at a copy, which is what makes writing through a part possible.
      EXPECT_EQ(static_cast<uint8_t*>(d.value) - value, static_cast<ptrdiff_t>(w.offset))
          << c.what << " " << A(w.name);
      EXPECT_EQ(d.depth, w.depth) << c.what << " " << A(w.name);
      // Parts carry the compound's flags, except the justification.
      EXPECT_EQ(d.flags, w.type == ENTDATA_ENUM ? 0 : MDF_RO) << c.what << " " << A(w.name);
    }
    // Without explode only the compound itself is listed.
    EXPECT_EQ(Fields(obj.get(), false).size(), 1u) << c.what;
  }
}

// Checks what the offsets above leave out: the labels of parts, and the names and values tables
// that the justification brings with it.
TEST_F(MdValue, PartLabelsAndTheJustificationNames) {
  MDEPROPS props{};
  MDTSTY style{};
  MRef<Sample> obj(new Sample());
  obj->fields = {{u"entprops", &props, ENTDATA_EPROPS}, {u"style", &style, ENTDATA_TSTY}};
  auto f = Fields(obj.get(), true);
  // Parts are looked up by name, which works because the two compounds share no part name. The map
  // points into f, so f must stay unchanged while it is used.
  std::map<std::u16string, const MDFIELD*> by;
  for (const MDFIELD& d : f) by[d.name] = &d;
  EXPECT_EQ(std::u16string(by[u"lcolor"]->label), u"line color");
  EXPECT_EQ(std::u16string(by[u"lweight"]->label), u"line weight");
  // A part without a label of its own has a null label, not a copy of its name.
  EXPECT_EQ(by[u"height"]->label, nullptr);
  const MDFIELD* j = by[u"justification"];
  // Looking up a missing name puts a null into the map, so this also catches a justification that
  // was not listed at all, before it is read.
  ASSERT_NE(j, nullptr);
  std::vector<std::pair<std::u16string, int32_t>> names;
  const char16_t* n = j->names;
  // Steps over each name and its closing zero until the empty name: "Bottom Left" has 11 units, so
  // the next name starts 12 further on. The index i keeps the values table in step with the names.
  for (int i = 0; *n; n += std::char_traits<char16_t>::length(n) + 1, ++i) names.push_back({n, j->values[i]});
  ASSERT_EQ(names.size(), 21u);
  // The values table has one entry more than there are names, the closing -1, here at index 21
  // after 21 names.
  EXPECT_EQ(j->values[21], -1);
  EXPECT_EQ(names[0], (std::pair<std::u16string, int32_t>{u"Bottom Left", 0}));
  // The order of the names is not the order of the values: the fourth name stands for 9. A
  // position in this list must not be used as the stored value.
  EXPECT_EQ(names[3], (std::pair<std::u16string, int32_t>{u"Mid Far Left", 9}));
  EXPECT_EQ(names[20], (std::pair<std::u16string, int32_t>{u"Above Far Right", 20}));
}

// A list field gives one part for each point it holds, and lists that cannot be read as points
// stay in the result without parts.
TEST_F(MdValue, PointListsBreakIntoTheirPoints) {
  MRef<IArray> list2(MakeArray(sizeof(GPOINT2D), 4, 8));
  GPOINT2D pts[3] = {{1, 2}, {3, 4}, {5, 6}};
  list2->ArAppend(pts, 3);
  MRef<IArray> list3(MakeArray(sizeof(GPOINT3D), 4, 8));
  GPOINT3D p3{7, 8, 9};
  list3->ArAppend(&p3, 1);
  MRef<IArray> bytes(MakeArray(4u));  // elements too small to be points
  bytes->ArAppend("abcd", 4);
  // The value of a list field is the address of a pointer to the array, so each array needs a
  // pointer variable that lives as long as the object's fields are used.
  IArray *a2 = list2.get(), *a3 = list3.get(), *ab = bytes.get(), *none = nullptr;
  MRef<Sample> obj(new Sample());
  obj->fields = {{u"p2", &a2, ENTDATA_NLIST2},
                 {u"p3", &a3, ENTDATA_NLIST3},
                 {u"bad", &ab, ENTDATA_NLIST2},
                 {u"none", &none, ENTDATA_NLIST3}};
  auto f = Fields(obj.get(), true);
  // Points have no names of their own and are all called "-". Three follow p2 and one follows p3;
  // the array with 4-byte elements and the null array are listed alone, and do not stop the fields
  // after them.
  std::vector<std::u16string> want = {u"p2", u"-", u"-", u"-", u"p3", u"-", u"bad", u"none"};
  EXPECT_EQ(Names(f), want);
  // With p2 at index 0, its points are at 1 to 3 and the point of p3 is at 5. The addresses are
  // those of the array's own elements, so a write through a part would change the list.
  EXPECT_EQ(f[1].value, list2->ArAt(0));
  EXPECT_EQ(f[3].value, list2->ArAt(2));
  EXPECT_EQ(f[3].type, ENTDATA_GPOINT2D);
  EXPECT_EQ(f[5].type, ENTDATA_GPOINT3D);
  EXPECT_EQ(f[5].value, list3->ArAt(0));
}

TEST_F(MdValue, QuaternionPartsReadAndWriteInsideTheValue) {
  // The double behind the quaternion is a guard: a part whose address lay one double too far would
  // overwrite the 99.
  struct Holder {
    QROT q{1, 2, 3, 4};  // w, x, y, z
    double after = 99;
  } h;
  MRef<Sample> obj(new Sample());
  obj->fields = {{u"rot", &h.q, ENTDATA_QROT}};
  auto f = Fields(obj.get(), true);
  ASSERT_EQ(f.size(), 5u);
  std::map<std::u16string, double> got;
  // Starts at 1 to pass over the quaternion itself. Collecting by name makes the check independent
  // of the listing order x, y, z, w, which differs from the stored order w, x, y, z.
  for (size_t i = 1; i < f.size(); ++i) got[f[i].name] = *static_cast<double*>(f[i].value);
  EXPECT_EQ(got, (std::map<std::u16string, double>{{u"w", 1}, {u"x", 2}, {u"y", 3}, {u"z", 4}}));
  // Writing every part through its address leaves what follows alone.
  for (size_t i = 1; i < f.size(); ++i) *static_cast<double*>(f[i].value) = -1;
  EXPECT_EQ(h.after, 99);
}

// ---------------------------------------------------------------------------
// Setting fields from text

struct Values {
  uint8_t b = 0;
  int8_t c = 0;
  uint8_t uc = 0;
  int16_t s = 0;
  uint16_t us = 0;
  int32_t i = 0;
  uint32_t u = 0;
  uint32_t color = 0;
  uint32_t lweight = 0;
  uint32_t font = 0;
  int32_t side = 0;
  int32_t pos = 0;
  // Bit 0x10 lies outside the mask 0x3 of the field "hidden", so it shows whether a write touches
  // only the masked bits: yes gives 0x13, and 0x10 stays in either case.
  uint32_t bits = 0x10;
  float f = 0;
  double d = 0;
  double brng = 0;
  // The coordinates start with values other than zero so that a short text shows what happens to
  // those it does not name.
  double p2[2] = {10, 20};
  double p3[3] = {10, 20, 30};
  double m[16] = {};
  double q[4] = {};
  // Starts null so that setting a text has to make the string. Whatever was made belongs to this
  // struct afterwards.
  IStr* str = nullptr;
  // No size is declared for this field, so the text it holds now is the limit: four letters are
  // accepted although the array has eight units.
  char16_t wz[8] = u"abcd";
  // This value and the layer below start different from zero, because their types take no text and
  // the cases must be able to tell unchanged from cleared.
  int64_t i64 = 5;
  uint32_t layer = 3;

  // The fields hold the addresses of the members, so the struct must outlive the use of the object
  // it describes. Names and values tables are given only where the type needs them; a bit flag
  // carries its mask in the place of the values table.
  std::vector<Field> Fields() {
    return {{u"b", &b, ENTDATA_BOOL},
            {u"c", &c, ENTDATA_CHAR},
            {u"uc", &uc, ENTDATA_UCHAR},
            {u"s", &s, ENTDATA_SHORT},
            {u"us", &us, ENTDATA_USHORT},
            {u"i", &i, ENTDATA_INT},
            {u"u", &u, ENTDATA_UINT},
            {u"color", &color, ENTDATA_COLOR},
            {u"lweight", &lweight, ENTDATA_LWEIGHT},
            {u"font", &font, ENTDATA_FONTID},
            {u"side", &side, ENTDATA_ENUM, kSides, kSideValues},
            {u"pos", &pos, ENTDATA_ENUM, kSides},
            {u"hidden", &bits, ENTDATA_BITFLAG, nullptr, MdMaskPtr(0x3)},
            {u"f", &f, ENTDATA_FLOAT},
            {u"d", &d, ENTDATA_DBL},
            {u"brng", &brng, ENTDATA_BRNG},
            {u"p2", p2, ENTDATA_GPOINT2D},
            {u"p3", p3, ENTDATA_GSIZE3},
            {u"m", m, ENTDATA_TMATD},
            {u"q", q, ENTDATA_QROT},
            {u"str", &str, ENTDATA_STG},
            {u"wz", wz, ENTDATA_WCHARZ},
            {u"i64", &i64, ENTDATA_INT64},
            {u"layer", &layer, ENTDATA_LAYER}};
  }
  // Releases the string that setting the field "str" made; in the other cases it is still null. A
  // copy of the struct would release the same string twice, so the checks take it by reference.
  ~Values() {
    if (str) str->Release();
  }
};

// Sets one field from one text in each case and looks at the stored value, including texts that
// are too large, only partly readable or not readable at all.
TEST_F(MdValue, SetFromText) {
  struct Case {
    const char16_t* field;
    const char16_t* text;
    std::function<bool(const Values&)> check;
  };
  // Integers that are too large keep their low bits: 300 - 256 = 44 in 8 bits, 70000 - 65536 =
  // 4464 in 16. Missing coordinates differ by type: "3" leaves the second coordinate of p2 at 20,
  // while "1,2" turns the third of p3 from 30 to 0. An unknown enumeration name stores 0.
  const Case cases[] = {
      {u"b", u"yes", [](const Values& v) { return v.b == 1; }},
      {u"b", u"Yes", [](const Values& v) { return v.b == 0; }},  // case counts
      {u"b", u"1", [](const Values& v) { return v.b == 0; }},
      {u"c", u"-3", [](const Values& v) { return v.c == -3; }},
      {u"uc", u"300", [](const Values& v) { return v.uc == 44; }},  // the low 8 bits
      {u"s", u"70000", [](const Values& v) { return v.s == 4464; }},
      {u"us", u"0x1ff", [](const Values& v) { return v.us == 0x1ff; }},
      {u"i", u" -12x", [](const Values& v) { return v.i == -12; }},
      {u"i", u"abc", [](const Values& v) { return v.i == 0; }},  // the reader stores 0
      {u"u", u"4294967295", [](const Values& v) { return v.u == 0xFFFFFFFFu; }},
      {u"color", u"0xff00ff", [](const Values& v) { return v.color == 0xff00ffu; }},
      {u"lweight", u"7", [](const Values& v) { return v.lweight == 7; }},
      {u"font", u"12", [](const Values& v) { return v.font == 12; }},
      {u"side", u"up", [](const Values& v) { return v.side == 9; }},
      {u"side", u"down", [](const Values& v) { return v.side == 0; }},
      {u"pos", u"Right", [](const Values& v) { return v.pos == 1; }},
      {u"hidden", u"yes", [](const Values& v) { return v.bits == 0x13; }},
      {u"hidden", u"YES", [](const Values& v) { return v.bits == 0x10; }},
      {u"f", u"1.5", [](const Values& v) { return v.f == 1.5f; }},
      {u"f", u"x", [](const Values& v) { return v.f == 0; }},  // unreadable: unchanged
      {u"d", u" 2.25e2", [](const Values& v) { return v.d == 225; }},
      {u"brng", u"1.5", [](const Values& v) { return v.brng == 1.5; }},  // no degree conversion
      {u"p2", u"3", [](const Values& v) { return v.p2[0] == 3 && v.p2[1] == 20; }},
      {u"p2", u"3,4", [](const Values& v) { return v.p2[0] == 3 && v.p2[1] == 4; }},
      {u"p3", u"1,2", [](const Values& v) { return v.p3[0] == 1 && v.p3[1] == 2 && v.p3[2] == 0; }},
      {u"p3", u"1,2,3", [](const Values& v) { return v.p3[2] == 3; }},
      {u"m", u"1 2 3 4\r\n5 6 7 8 9 10 11 12 13 14 15 16",
       [](const Values& v) { return v.m[0] == 1 && v.m[4] == 5 && v.m[15] == 16; }},
      {u"m", u"1 2 x", [](const Values& v) { return v.m[0] == 1 && v.m[1] == 2 && v.m[2] == 0; }},
      {u"q", u"1 2 3 4", [](const Values& v) { return v.q[0] == 1 && v.q[3] == 4; }},
      {u"str", u"hello",
       [](const Values& v) { return v.str && std::u16string(v.str->StrPtr()) == u"hello"; }},
      {u"wz", u"wxyz", [](const Values& v) { return std::u16string(v.wz) == u"wxyz"; }},
      {u"wz", u"toolong", [](const Values& v) { return std::u16string(v.wz) == u"abcd"; }},  // refused
      {u"i64", u"99", [](const Values& v) { return v.i64 == 5; }},                           // no text form
      {u"layer", u"9", [](const Values& v) { return v.layer == 3; }},
  };
  for (const Case& c : cases) {
    // Fresh values and a fresh object for each case keep one result from passing for the next, and
    // let the count of notices start at zero.
    Values v;
    MRef<Sample> obj(new Sample());
    obj->fields = v.Fields();
    svc->MDMObjSetText(obj.get(), c.field, c.text);
    EXPECT_TRUE(c.check(v)) << A(c.field) << " from \"" << A(c.text) << "\"";
    // Every existing field gets the notices, whether or not its type stores.
    EXPECT_EQ(obj->dataChanged, 1) << A(c.field);
    EXPECT_TRUE(obj->DbHasChanged()) << A(c.field);
  }
}

// Names are matched with case, so "B" reaches no field. The one notice counted at the end comes
// from the second call, which does find "b". The last call shows that a null object is accepted.
TEST_F(MdValue, SetFromTextOfAnUnknownFieldChangesNothing) {
  Values v;
  MRef<Sample> obj(new Sample());
  obj->fields = v.Fields();
  svc->MDMObjSetText(obj.get(), u"B", u"yes");
  svc->MDMObjSetText(obj.get(), u"b", nullptr);  // no text: as empty
  EXPECT_EQ(v.b, 0);
  EXPECT_EQ(obj->dataChanged, 1);
  svc->MDMObjSetText(nullptr, u"b", u"yes");
}

// ---------------------------------------------------------------------------
// Export

TEST_F(MdValue, ExportFormatsByType) {
  struct Case {
    const char* what;
    int32_t type;
    // Puts the value into the field's buffer. It writes as many bytes as the value it was made
    // from, so that type has to fit the field type of the case.
    std::function<void(void*)> fill;
    const char16_t* text;  // null: a null text; the absence of the field is checked apart
    // The two tables stay null except in the enumeration cases, where value 9 finds the third name
    // and 8, which is in no table entry, gives an empty text.
    const char16_t* names = nullptr;
    const int32_t* values = nullptr;
  };
  // Returns a function that keeps its own copy of v and writes its bytes: uint8_t{200} writes one
  // byte, an identity TMATD all sixteen doubles. The rest of the buffer stays zero.
  auto put = [](auto v) { return [v](void* p) { std::memcpy(p, &v, sizeof v); }; };
  // Floating values come with six decimals, so 3.141592654 is rounded to 3.141593, and a large one
  // is written out in full. A bool of 2 counts as yes. The unsigned 0xFFFFFFFF goes through a
  // signed conversion and comes out as -1.
  const Case cases[] = {
      {"id", ENTDATA_ENTID, put(uint32_t{4000000000u}), u"4000000000"},
      {"line weight", ENTDATA_LWEIGHT, put(uint32_t{3}), u"3"},
      {"unsigned byte", ENTDATA_UCHAR, put(uint8_t{200}), u"200"},
      {"unsigned short", ENTDATA_USHORT, put(uint16_t{65535}), u"65535"},
      {"signed byte", ENTDATA_CHAR, put(int8_t{-5}), u"-5"},
      {"short", ENTDATA_SHORT, put(int16_t{-300}), u"-300"},
      {"int", ENTDATA_INT, put(int32_t{-7}), u"-7"},
      {"unsigned int, written as signed", ENTDATA_UINT, put(uint32_t{0xFFFFFFFFu}), u"-1"},
      {"bool", ENTDATA_BOOL, put(uint8_t{2}), u"yes"},
      {"bool off", ENTDATA_BOOL, put(uint8_t{0}), u"no"},
      {"enum", ENTDATA_ENUM, put(int32_t{9}), u"Up", kSides, kSideValues},
      {"enum without a name", ENTDATA_ENUM, put(int32_t{8}), u"", kSides, kSideValues},
      {"float", ENTDATA_FLOAT, put(1.5f), u"1.500000"},
      {"double", ENTDATA_DBL, put(-0.25), u"-0.250000"},
      {"distance", ENTDATA_DIST, put(2.0), u"2.000000"},
      {"bearing, not in degrees", ENTDATA_BRNG, put(3.141592654), u"3.141593"},
      {"huge double, not cut", ENTDATA_DBL, put(1e300),
       u"1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864"
       u"0437044438328838781769425232353604305756447921847867069828483872009265758037378302337947880900593689"
       u"5323497079994508111903896764088007465274278014249457925878882005684283811566947219638686545940054016"
       u"0.000000"},
      {"point", ENTDATA_GPOINT2D, put(GPOINT2D{1, -2}), u"1.000000,-2.000000"},
      {"size", ENTDATA_GSIZE3, put(GPOINT3D{1, 2, 3}), u"1.000000,2.000000,3.000000"},
      {"colour", ENTDATA_COLOR, put(uint32_t{255}), u"0xff"},
      {"colour zero", ENTDATA_COLOR, put(uint32_t{0}), u"0"},
      {"matrix", ENTDATA_TMATD, put(TMATD{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}),
       u"1.000000 0.000000 0.000000 0.000000\r\n0.000000 1.000000 0.000000 0.000000\r\n"
       u"0.000000 0.000000 1.000000 0.000000\r\n0.000000 0.000000 0.000000 1.000000\r\n"},
      {"quaternion, w first", ENTDATA_QROT, put(QROT{1, 0.5, 0, -1}),
       u"1.000000 0.500000 0.000000 -1.000000\r\n"},
      {"record start", ENTDATA_ENTSTART, put(uint32_t{0}), nullptr},
      {"sub-list end", ENTDATA_SLEND, put(uint32_t{0}), nullptr},
  };
  for (const Case& c : cases) {
    alignas(8) uint8_t value[200] = {};
    c.fill(value);
    MRef<Sample> obj(new Sample());
    obj->fields = {{u"v", value, c.type, c.names, c.values}};
    auto got = Export(obj.get());
    // Record start and sub-list end are handed over too, with their type but no text, so one entry
    // is expected in every case.
    ASSERT_EQ(got.size(), 1u) << c.what;
    EXPECT_EQ(A(got[0].name), "v") << c.what;
    EXPECT_EQ(got[0].type, c.type) << c.what;
    // An absent text and an empty one are different answers: the enumeration value without a name
    // must give an empty text, the record start none.
    if (c.text) {
      ASSERT_TRUE(got[0].text.has_value()) << c.what;
      EXPECT_EQ(A(*got[0].text), A(c.text)) << c.what;
    } else {
      EXPECT_FALSE(got[0].text.has_value()) << c.what;
    }
  }
}

TEST_F(MdValue, ExportOfTextsAndFlags) {
  MRef<IStr> s(MakeStr(u"a text"));
  IStr* str = s.get();
  IStr* none = nullptr;
  char16_t wz[] = u"in place";
  // One set bit of the mask is enough for yes: 0x8 & 0xC is 0x8, so "on" gives yes, while 0x8 &
  // 0x3 is 0, so "off" gives no.
  uint32_t bits = 0x8;
  MRef<Sample> obj(new Sample());
  // What the value pointer means depends on the type: for the entity type and the text in place it
  // is the text itself, for a string or a file name it is the address of a string pointer.
  obj->fields = {{u"type", const_cast<char16_t*>(u"VelLine2"), ENTDATA_ENTTYPE},
                 {u"str", &str, ENTDATA_STG},
                 {u"file", &none, ENTDATA_FNAME},
                 {u"wz", wz, ENTDATA_WCHARZ},
                 {u"on", &bits, ENTDATA_BITFLAG, nullptr, MdMaskPtr(0xC)},
                 {u"off", &bits, ENTDATA_BITFLAG, nullptr, MdMaskPtr(0x3)}};
  auto got = Export(obj.get());
  std::vector<std::pair<std::string, std::string>> pairs;
  // An absent text is shown as "(null)" so that it cannot pass for the empty text that the null
  // file name is expected to give.
  for (const Handed& h : got) pairs.push_back({A(h.name), h.text ? A(*h.text) : "(null)"});
  std::vector<std::pair<std::string, std::string>> want = {{"type", "VelLine2"}, {"str", "a text"},
                                                           {"file", ""},         {"wz", "in place"},
                                                           {"on", "yes"},        {"off", "no"}};
  EXPECT_EQ(pairs, want);
}

TEST_F(MdValue, TypesWithoutATextFormAreLeftOut) {
  for (int32_t type :
       {ENTDATA_INT64, ENTDATA_UINT64, ENTDATA_TIME, ENTDATA_HEX, ENTDATA_IPADR, ENTDATA_IMAGE, ENTDATA_URL,
        ENTDATA_LAYER, ENTDATA_LSTYLE, ENTDATA_FSTYLE, ENTDATA_LWIDTH, ENTDATA_MATERIAL, ENTDATA_EPROPS,
        ENTDATA_TSTY, ENTDATA_NLIST2, ENTDATA_GVIEW, ENTDATA_RECT}) {
    alignas(8) uint8_t value[160] = {};
    MRef<Sample> obj(new Sample());
    obj->fields = {{u"v", value, type}};
    // Such a field is not handed over at all, unlike a record start, which is handed over with its
    // name and type but without a text.
    EXPECT_TRUE(Export(obj.get()).empty()) << type;
  }
  // An object of 64-bit integers only hands over nothing; its attributes
  // take no part.
  int64_t a = 1, b = 2;
  MRef<Sample> obj(new Sample());
  obj->fields = {{u"a", &a, ENTDATA_INT64}, {u"b", &b, ENTDATA_UINT64}};
  // The attribute's field is an integer, a type that does have a text form, so it would appear in
  // the list if attributes were enumerated.
  int32_t t = 3;
  (new Sample(obj.get(), DBATR_TAG))->fields = {{u"t", &t, ENTDATA_INT}};
  EXPECT_TRUE(Export(obj.get()).empty());
  // No receiver, no enumeration.
  svc->MDMExportFields(obj.get(), nullptr);
  // The one enumeration is that of the export just above; the call without a receiver must return
  // before it asks the object for anything.
  EXPECT_EQ(obj->enumCalls, 1);
}

// ---------------------------------------------------------------------------
// All fields as lines

// A string that records the messages of the line writer and reader and
// answers the typed reads from a table.
class Recorder : public IStr {
 public:
  std::vector<std::string> log;
  std::map<int32_t, bool> parseAnswer;  // by type; true when absent
  // The answer is set apart from the text below, so a failed read can still leave a text behind,
  // as the in-place test needs.
  bool quotedAnswer = true;
  std::u16string quoted = u"xy";

  // Logs messages in the order they arrive, so the tests can compare the exact sequence. No text
  // is kept and no field is written by the typed reads.
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_StrAppend:
        log.push_back("append " + A(MPARMPTR(const char16_t*)));
        return RtnBool(true);
      case MSG_StrAppendCRLF:
        log.push_back("crlf");
        return RtnBool(true);
      // Only the type number is logged, not the value. The null answer does no harm, because the
      // line writer does not look at the result of this call.
      case MSG_StrAppendValue: {
        auto* r = MPARMPTR(MSGS_StrAppendValue*);
        log.push_back("value " + std::to_string(r->kind));
        return nullptr;
      }
      case MSG_StrRewind:
        log.push_back("rewind");
        return nullptr;
      case MSG_StrSeek:
        log.push_back("seek " + Visible(MPARMPTR(const char16_t*)));
        return RtnBool(true);
      // Reading uses the same record as appending. The answer comes from the table by type, and a
      // type without an entry counts as read.
      case MSG_StrParseValue: {
        auto* r = MPARMPTR(MSGS_StrAppendValue*);
        log.push_back("parse " + std::to_string(r->kind));
        auto it = parseAnswer.find(r->kind);
        return RtnBool(it == parseAnswer.end() || it->second);
      }
      // The reader passes the address of a pointer to a string that it made itself. The text is
      // stored there even when the answer is false, so a reader that ignored the answer would be
      // seen to use it.
      case MSG_StrParseQuoted: {
        log.push_back("quoted");
        IStr* out = *MPARMPTR(IStr**);
        out->StrSet(quoted.c_str());
        return RtnBool(quotedAnswer);
      }
      default:
        return nullptr;
    }
  }

 private:
  // Shows a line feed as the two characters \n, so that the key's leading line feed can be seen in
  // the log. The narrowing to char suits the plain letters used as keys here.
  static std::string Visible(const char16_t* s) {
    std::string out;
    for (; *s; ++s) out += *s == u'\n' ? std::string("\\n") : std::string(1, static_cast<char>(*s));
    return out;
  }
};

// The writer asks for exploded fields, so the quaternion gets a line of its own and then one for
// each part.
TEST_F(MdValue, WritesEveryFieldAsALine) {
  int32_t a = 1;
  QROT q{};
  MRef<Sample> obj(new Sample());
  obj->fields = {{u"a", &a, ENTDATA_INT}, {u"q", &q, ENTDATA_QROT}};
  Recorder text;
  EXPECT_TRUE(svc->MDMObjWriteText(obj.get(), &text));
  // A line is four messages: name, equals sign, typed value, line end. The numbers are the field
  // types as the string receives them: 15 for the integer, 53 for the quaternion, 31 for the
  // doubles inside it.
  std::vector<std::string> want = {
      "append a", "append =", "value 15", "crlf", "append q", "append =", "value 53", "crlf",
      "append x", "append =", "value 31", "crlf", "append y", "append =", "value 31", "crlf",
      "append z", "append =", "value 31", "crlf", "append w", "append =", "value 31", "crlf"};
  EXPECT_EQ(text.log, want);
  EXPECT_FALSE(svc->MDMObjWriteText(obj.get(), nullptr));
  EXPECT_FALSE(svc->MDMObjWriteText(nullptr, &text));
}

// Each field is looked up from the start of the text by its key, so the order of the lines does
// not matter to the reader.
TEST_F(MdValue, ReadsEveryFieldAfterItsKey) {
  int32_t a = 1;
  uint8_t b = 0;
  MRef<Sample> obj(new Sample());
  obj->fields = {{u"a", &a, ENTDATA_INT}, {u"b", &b, ENTDATA_BOOL}};
  struct Case {
    bool aReads, bReads, result;
  };
  // One case reads everything, and two fail at one field each, first and last. A failure at the
  // first must neither stop the reading nor be covered by the success that follows.
  for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
    Recorder text;
    text.parseAnswer = {{ENTDATA_INT, c.aReads}, {ENTDATA_BOOL, c.bReads}};
    EXPECT_EQ(svc->MDMObjReadText(obj.get(), &text), c.result);
    // Every field is read, even after one failed.
    std::vector<std::string> want = {"rewind", "seek \\na=", "parse 15", "rewind", "seek \\nb=", "parse 10"};
    EXPECT_EQ(text.log, want);
  }
}

TEST_F(MdValue, ReadsTextsInPlaceOnlyWhenTheyFit) {
  // Without a declared size the present text sets the limit: three units at first, though the
  // array has six. The cases share this buffer, so after "xy" is stored the limit is two.
  char16_t wz[6] = u"abc";
  MRef<Sample> obj(new Sample());
  obj->fields = {{u"wz", wz, ENTDATA_WCHARZ}};
  struct Case {
    const char16_t* quoted;
    bool answer;
    bool result;
    const char16_t* after;
  };
  // "toolong" is refused for its length. "q" would fit, so only the string's false answer keeps it
  // out of the field.
  const Case cases[] = {
      {u"xy", true, true, u"xy"},
      {u"toolong", true, false, u"xy"},
      {u"q", false, false, u"xy"},  // not a quoted text
  };
  for (const Case& c : cases) {
    Recorder text;
    text.quoted = c.quoted;
    text.quotedAnswer = c.answer;
    EXPECT_EQ(svc->MDMObjReadText(obj.get(), &text), c.result) << A(c.quoted);
    EXPECT_EQ(std::u16string(wz), c.after) << A(c.quoted);
    // A text in place is read as a quoted text into a string apart and not with the typed read, so
    // no "parse" entry is expected.
    EXPECT_EQ(text.log, (std::vector<std::string>{"rewind", "seek \\nwz=", "quoted"}));
  }
}

// With real strings: what the writer writes, the reader reads back, parts
// of compound values included.
TEST_F(MdValue, LinesReadBackWhatWasWritten) {
  // The numbers have short exact decimal forms, such as 2.5 and 0.25, so nothing is lost in the
  // text and the results can be compared byte for byte.
  struct Data {
    int32_t i = -7;
    uint32_t color = 0x80ff00;
    double d = 2.5;
    GPOINT2D p{1.5, -2};
    TMATD m{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};
    QROT q{0.5, 0.25, -1, 3};
    // The quotes inside the text check that the reader undoes what the writer does to keep them
    // apart from the quotes around it.
    IStr* str = MakeStr(u"say \"hi\"");
    uint8_t b = 1;
    ~Data() { str->Release(); }
  };
  // Builds the same field list for the source and the target. It stores addresses, so v is taken
  // by reference and must live as long as the object is used.
  auto fields = [](Data& v, bool withBool) {
    std::vector<Field> f = {{u"i", &v.i, ENTDATA_INT},    {u"color", &v.color, ENTDATA_COLOR},
                            {u"d", &v.d, ENTDATA_DBL},    {u"p", &v.p, ENTDATA_GPOINT2D},
                            {u"m", &v.m, ENTDATA_TMATD},  {u"q", &v.q, ENTDATA_QROT},
                            {u"str", &v.str, ENTDATA_STG}};
    if (withBool) f.push_back({u"b", &v.b, ENTDATA_BOOL});
    return f;
  };
  for (bool withBool : {false, true}) {
    Data from;
    MRef<Sample> src(new Sample());
    src->fields = fields(from, withBool);
    MRef<IStr> text(MakeStr(u"\n"));  // the first key needs a line feed before it too
    ASSERT_TRUE(svc->MDMObjWriteText(src.get(), text.get()));

    // The target starts with the same defaults as the source, so each member is cleared first;
    // otherwise a field that was not read would still compare equal.
    Data to;
    to.i = 0;
    to.color = 0;
    to.d = 0;
    to.p = {};
    to.m = {};
    to.q = {};
    to.str->StrClear();
    to.b = 0;
    MRef<Sample> dst(new Sample());
    dst->fields = fields(to, withBool);
    // Whether a yes or no counts as read is the string's answer; the value
    // is read either way.
    const bool all = svc->MDMObjReadText(dst.get(), text.get());
    if (!withBool) {
      EXPECT_TRUE(all) << A(text->StrPtr());
    }
    EXPECT_EQ(to.i, from.i);
    EXPECT_EQ(to.color, from.color);
    EXPECT_EQ(to.d, from.d);
    // Compounds were read twice, once from their own line and then from the lines of their parts,
    // which lie in the same memory. Both have to agree for the bytes to match.
    EXPECT_EQ(std::memcmp(&to.p, &from.p, sizeof to.p), 0);
    EXPECT_EQ(std::memcmp(&to.m, &from.m, sizeof to.m), 0);
    EXPECT_EQ(std::memcmp(&to.q, &from.q, sizeof to.q), 0);
    EXPECT_EQ(A(to.str->StrPtr()), A(from.str->StrPtr()));
    if (withBool) {
      EXPECT_EQ(to.b, 1);
    }
  }
}

TEST_F(MdValue, LinesOfTheQuaternionParts) {
  QROT q{1, 2, 3, 4};  // w, x, y, z
  MRef<Sample> obj(new Sample());
  obj->fields = {{u"q", &q, ENTDATA_QROT}};
  MRef<IStr> text(MakeStr());
  ASSERT_TRUE(svc->MDMObjWriteText(obj.get(), text.get()));
  // The whole value stands in stored order, w first, while the part lines follow the listing order
  // x, y, z, w. The line form uses commas and short numbers, unlike the export, which writes
  // spaces and six decimals.
  EXPECT_EQ(A(text->StrPtr()), "q=1,2,3,4\r\nx=2\r\ny=3\r\nz=4\r\nw=1\r\n");
}

}  // namespace

}  // namespace md_value_test
