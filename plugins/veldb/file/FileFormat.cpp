/*
 * Reads and writes the two kinds of file header and answers what depends on a file's version:
 * frame sizes, string forms, type and kind numbers. The version ReadFileHeader finds is what the
 * size and string functions take; they choose by comparing it with kVersionWide and kVersionOlder.
 * The two colour functions take no version, so the caller decides when a colour is in the older
 * form. The tables are constant and searched row by row, so no state is kept between calls.
 */
#include "file/FileFormat.h"

#include <algorithm>
#include <cstring>

#include "tarnc/GlobalPtrs.h"
#include "tarnc/PaletteMgr.h"

namespace veldb {
namespace {

struct ExtensionVersion {
  const char* extension;
  uint32_t version;
};

// Extensions stand in lower case with their dot, the form that ExtensionOf cuts from a path. A
// .vel path gets 24, so IsDrawingExtension accepts it while IsWritableVersion refuses its version.
constexpr ExtensionVersion kExtensionVersions[] = {
    {".vel", 24}, {".vmt", 24},   {".vsc", 25},   {".vm7", 25},   {".vt7", 25},   {".vg7", 25},
    {".vs7", 25}, {".vmdwg", 49}, {".vmtpl", 49}, {".vmlib", 49}, {".vmcat", 49},
};

constexpr char kOldHeaderText[] = "VEL (Velmora for Windows) 7.6X.XX";
static_assert(sizeof(kOldHeaderText) - 1 == 33);

constexpr RecordTypeInfo kRecordTypes[] = {
    {0, "IBlock", RecParent::kIBlocks},
    {1, "CVelPoint2", RecParent::kCurrent},
    {2, "CVelLine2", RecParent::kCurrent},
    {3, "CVelPath2", RecParent::kCurrent},
    {4, "CVelPoly2", RecParent::kCurrent},
    {5, "CVelText2", RecParent::kCurrent},
    {6, "CVelCir2", RecParent::kCurrent},
    {7, "CVelArc2", RecParent::kCurrent},
    {8, "CVelElp2", RecParent::kCurrent},
    {9, "CVelElA2", RecParent::kCurrent},
    {10, "CVelGroup", RecParent::kCurrent},
    {11, "CVelSymDef", RecParent::kSymbolDefs},
    {12, "CVelSymRef", RecParent::kCurrent},
    {13, "CVelMPoly2", RecParent::kCurrent},
    {14, "CVelLine3", RecParent::kCurrent},
    {15, "CVelPath3", RecParent::kCurrent},
    {16, "CVelPoly3", RecParent::kCurrent},
    {21, "CVelCir3", RecParent::kCurrent},
    {22, "CVelArc3", RecParent::kCurrent},
    {24, "CVelMPoly3", RecParent::kCurrent},
    {26, "CVelSpline2", RecParent::kCurrent},
    {27, "CVelSPoly2", RecParent::kCurrent},
    {28, "CVelLDim2", RecParent::kCurrent},
    {29, "CVelCDim2", RecParent::kCurrent},
    {30, "CVelADim2", RecParent::kCurrent},
    {31, "CVelODim2", RecParent::kCurrent},
    {32, "CVelXPEnt", RecParent::kCurrent},
    {36, "CVelSheet", RecParent::kEntities},
    {41, "CVelSpline3", RecParent::kCurrent},
    {42, "CVelSPoly3", RecParent::kCurrent},
    {45, "CVelBezier2", RecParent::kCurrent},
    {50, "CVelTxItem", RecParent::kCurrent},
    {58, "CVelMText", RecParent::kCurrent},
    {60, "CVelGShape", RecParent::kCurrent},
    {61, "CVelGSLink", RecParent::kCurrent},
    {70, "CVelPText", RecParent::kCurrent},
    {71, "CVelXLink", RecParent::kCurrent},
    {72, "CVelPage", RecParent::kCurrent},
    {73, "CVelBook", RecParent::kCurrent},
    {74, "CVelDGrid", RecParent::kCurrent},
    {75, "CVelIndex", RecParent::kCurrent},
    {80, "CVelArrow", RecParent::kCurrent},
    {130, "ObjectCache", RecParent::kObjectCache},
    {131, "NamedObjectIndex", RecParent::kNamedIndex},
    {220, "CVelImageObj", RecParent::kCurrent},
    {224, "CVelToolPalette", RecParent::kCurrent},
    {225, "CVelFactory", RecParent::kCurrent},
    {226, "CVelCalendar", RecParent::kCurrent},
    {227, "CVelDayData", RecParent::kCurrent},
    {254, "Attribute", RecParent::kAttribute},
};

// The class names join this table to kOldBlockKinds: CurrentBlockKindOf compares them, so a name
// changed in one must change in the other.
constexpr BlockKindInfo kBlockKinds[] = {
    {0, "CVelHdr"},       {2, "CVelGridTbl"},   {4, "CVelLayerTbl"},  {5, "CVelFStyleTbl"},
    {7, "CVelLStyleTbl"}, {8, "CVelFontTbl"},   {20, "CVelColorTbl"}, {129, "CVelLayer"},
    {130, "CVelFont"},    {131, "CVelLStyle0"}, {132, "CVelLStyle1"}, {138, "CVelFStyle0"},
    {139, "CVelFStyle1"}, {140, "CVelFStyle2"}, {141, "CVelFStyle3"}, {142, "CVelFStyle4"},
    {143, "CVelFStyle5"}, {144, "CVelFStyle6"}, {145, "CVelGrid0"},   {146, "CVelGrid1"},
    {147, "CVelGrid2"},   {148, "CVelGrid3"},   {149, "CVelFStyle7"},
};

// Type 3 of the oldest files chooses among the polyline classes by the
// record's bytes; the loader decides, the table names the family.
constexpr RecordTypeInfo kOldRecordTypes[] = {
    {0, "IBlock", RecParent::kIBlocks},         {1, "CVelPoint2", RecParent::kCurrent},
    {2, "CVelLine2", RecParent::kCurrent},      {3, "CVelPath2", RecParent::kCurrent},
    {4, "CVelXPEnt", RecParent::kCurrent},      {5, "CVelText2", RecParent::kCurrent},
    {6, "CVelCir2", RecParent::kCurrent},       {7, "CVelArc2", RecParent::kCurrent},
    {8, "CVelElp2", RecParent::kCurrent},       {9, "CVelElA2", RecParent::kCurrent},
    {17, "CVelMPoly2", RecParent::kCurrent},    {18, "CVelGroup", RecParent::kCurrent},
    {28, "CVelSymDef", RecParent::kSymbolDefs}, {29, "CVelSymRef", RecParent::kCurrent},
    {41, "CVelSheet", RecParent::kEntities},
};

constexpr BlockKindInfo kOldBlockKinds[] = {
    {0, "CVelHdr"},       {3, "CVelLayerTbl"},  {4, "CVelGridTbl"},
    {6, "CVelLStyleTbl"}, {7, "CVelFStyleTbl"}, {17, "CVelFontTbl"},
};

struct OldContainer {
  uint32_t type;
  uint32_t size;
};
// The types are in the numbering of kOldRecordTypes, where 28 is CVelSymDef; in kRecordTypes 28 is
// CVelLDim2, so a current type number would get a wrong answer.
constexpr OldContainer kOldContainers[] = {{17, 26}, {18, 24}, {28, 84}, {29, 132}};

uint32_t KeyOf(const RecordTypeInfo& r) { return r.type; }
uint32_t KeyOf(const BlockKindInfo& r) { return r.kind; }

// KeyOf, overloaded for both row types, picks the field to compare. The result points into a
// constant table, so it stays valid and is not to be freed.
template <typename T, size_t N>
const T* FindIn(const T (&table)[N], uint32_t key) {
  for (const T& row : table)
    if (KeyOf(row) == key) return &row;
  return nullptr;
}
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The extension of the last path component, with its dot; empty when none.
std::string_view ExtensionOf(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a directory: in "a.b/plan" the dot is at 1 and the
  // slash at 3, so there is no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return path.substr(dot);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

uint32_t VersionForPath(std::string_view path) {
  const std::string_view ext = ExtensionOf(path);
  for (const ExtensionVersion& e : kExtensionVersions)
    if (SameIgnoringCase(ext, e.extension)) return e.version;
  return kVersionUnwritten;
}

bool IsDrawingExtension(std::string_view path) {
  const std::string_view ext = ExtensionOf(path);
  for (const ExtensionVersion& e : kExtensionVersions)
    if (SameIgnoringCase(ext, e.extension)) return true;
  return false;
}

bool StartsAsDrawing(const uint8_t* data, size_t size) {
  if (size < 4) return false;
  if (std::memcmp(data, "ZOLV", 4) == 0 || std::memcmp(data, "MRQX", 4) == 0) return true;
  // The program's name and its blank; the release after it differs between
  // the programs that wrote such files.
  constexpr size_t kNamed = sizeof("VEL (Velmora for Windows) ") - 1;
  // A file shorter than the 26 bytes compared is judged by what it has: one cut off after 10 bytes
  // matches if those 10 agree.
  return std::memcmp(data, kOldHeaderText, std::min(size, kNamed)) == 0;
}

// The header is reset first, so after false it holds the defaults. The old branch checks no text:
// any file of 128 bytes or more without the magic gets true, and IsReadableVersion has to judge
// the version byte.
bool ReadFileHeader(const uint8_t* data, size_t size, FileHeader* h) {
  *h = FileHeader{};
  if (size >= 4 && (std::memcmp(data, "ZOLV", 4) == 0 || std::memcmp(data, "MRQX", 4) == 0)) {
    if (size < kHeaderSizeCurrent) return false;
    CBDScan s(data, kHeaderSizeCurrent);
    s.Skip(4);
    h->current = true;
    h->size = kHeaderSizeCurrent;
    h->version = s.Read16();
    s.Skip(1);
    h->compressed = s.Read8() == 1;
    h->idsKept = true;
    std::memcpy(h->bytes.data(), data, kHeaderSizeCurrent);
    return true;
  }
  if (size < kHeaderSizeOld) return false;
  h->current = false;
  h->size = kHeaderSizeOld;
  h->version = data[47];
  h->compressed = data[48] != 0;
  h->idsKept = data[49] != 0;
  std::memcpy(h->bytes.data(), data, kHeaderSizeOld);
  return true;
}

// Appends 4 + 2 + 1 + 1 + 8 = 16 bytes. Byte 6, which ReadFileHeader skips but keeps in its bytes,
// and bytes 8 to 15 come from kept; the rest is set anew.
void WriteCurrentHeader(RecWriter& w, const std::array<uint8_t, kHeaderSizeCurrent>& kept, uint32_t version) {
  w.PutBytes("ZOLV", 4);
  w.Put16(version);
  w.Put8(kept[6]);
  w.Put8(0);  // not compressed
  w.PutBytes(kept.data() + 8, 8);
}

// The offsets must match ReadFileHeader: 33 bytes of text, 11 blanks and 3 control bytes bring the
// version to byte 47, with the flags at 48 and 49. The zeros fill bytes 50 to 126, and 0xFF ends
// the header at 127.
void WriteOldHeader(RecWriter& w, uint32_t version) {
  w.PutBytes(kOldHeaderText, 33);
  for (int i = 0; i < 11; ++i) w.Put8(' ');
  w.Put8(0x0D);
  w.Put8(0x0A);
  w.Put8(0x1A);
  w.Put8(version);
  w.Put8(0);  // not compressed
  w.Put8(0);  // ids not kept
  w.PutZeros(77);
  w.Put8(0xFF);
}

const RecordTypeInfo* FindRecordType(uint32_t type) { return FindIn(kRecordTypes, type); }
const BlockKindInfo* FindBlockKind(uint32_t kind) { return FindIn(kBlockKinds, kind); }
const RecordTypeInfo* FindOldRecordType(uint32_t type) { return FindIn(kOldRecordTypes, type); }
const BlockKindInfo* FindOldBlockKind(uint32_t kind) { return FindIn(kOldBlockKinds, kind); }

// The two numberings name the same classes.
bool CurrentBlockKindOf(uint32_t oldKind, uint32_t* kind) {
  // Goes from number to name to number: old kind 3 is CVelLayerTbl, which is kind 4 today. On
  // false *kind is left untouched.
  const BlockKindInfo* old = FindOldBlockKind(oldKind);
  if (!old) return false;
  for (const BlockKindInfo& row : kBlockKinds)
    if (std::strcmp(row.className, old->className) == 0) {
      *kind = row.kind;
      return true;
    }
  return false;
}

uint32_t OldContainerSize(uint32_t oldType) {
  for (const OldContainer& c : kOldContainers)
    if (c.type == oldType) return c.size;
  return 0;
}

// For version 30, kind 129 gives 4 and kind 4 gives 6; from version 40 both give 12.
uint32_t BlockFrameSize(uint32_t version, uint32_t kind) {
  if (version < kVersionWide && kind >= kFirstEntryKind) return 4;
  return OwnBlockFrameSize(version);
}

uint32_t OwnBlockFrameSize(uint32_t version) {
  if (version >= kVersionWide) return 12;
  return version >= kVersionOlder ? 6 : 12;
}

// Fill adds 12 bytes from version 40; below it hasFill changes nothing.
uint32_t EntityFrameSize(uint32_t version, bool hasFill) {
  if (version >= kVersionWide) return hasFill ? 42 : 30;
  return version >= kVersionOlder ? 32 : 28;
}

bool ReadRecStr(CBDScan& rec, uint32_t version, std::u16string* text) {
  text->clear();
  if (version >= kVersionWide) {
    for (;;) {
      const uint16_t u = rec.Read16();
      // Failure is tested before the value, so what a read past the end gives is taken neither for
      // text nor for the terminator. This also bounds the loop; the units read so far stay in
      // text.
      if (rec.Failed()) return false;
      if (u == 0) return true;
      text->push_back(static_cast<char16_t>(u));
    }
  }
  for (;;) {
    const uint8_t b = rec.Read8();
    if (rec.Failed()) return false;
    if (b == 0) return true;
    text->push_back(static_cast<char16_t>(b));
  }
}

// A zero unit inside the text would end the string early for ReadRecStr, so the text must hold
// none.
void WriteRecStr(RecWriter& w, uint32_t version, std::u16string_view text) {
  if (version >= kVersionWide) {
    w.Put16s(text.data(), text.size());
    w.Put16(0);
    return;
  }
  for (char16_t u : text) w.Put8(u < 256 ? u : '_');
  w.Put8(0);
}

// Must agree with WriteRecStr, which puts one byte for each unit in 8-bit form even when it
// becomes '_': "abc" takes 4 bytes there and 8 from version 40.
size_t RecStrSize(uint32_t version, std::u16string_view text) {
  return (text.size() + 1) * (version >= kVersionWide ? 2 : 1);
}

// The top byte tells the form: 0x00112233 becomes 0xFF112233, 0x01000005 becomes 0x105, and a top
// byte above 1 leaves the colour alone. A colour must be converted only once, since 0x105 has top
// byte 0 and a second pass would make it the direct colour 0xFF000105.
uint32_t ConvertLegacyColor(uint32_t c, const LegacySysColors& sys) {
  switch (c >> 24) {
    case 0:
      return c | 0xFF000000u;
    case 1: {
      const uint32_t i = c & 0xFFFFFF;
      if (i == 16) return sys.buttonFace | 0xFF000000u;
      if (i == 17) return sys.buttonText | 0xFF000000u;
      if (i == 18) return sys.buttonShadow | 0xFF000000u;
      // A reference keeps its top byte 0; an index too large for that is
      // no palette entry.
      return i <= 0xFFFEFF ? 0x100 + i : c;
    }
    default:
      return c;
  }
}

uint32_t LegacyWriteColor(uint32_t v) {
  if (v > 0xFFFFFF) return v & 0xFFFFFF;
  // The older files know one palette, palette 1 here; a reference to any
  // other palette is written as the colour it gives now, which those files
  // can hold.
  if (v == 0 || (v >> 8) == 1) return 0x01000000u | (v & 0xFF);
  // Reached by references such as 0x205. Without a palette manager, or when its answer has top
  // byte 0, the low byte is written as an entry instead, here 0x01000005.
  IMObject* palettes = pgp[hPaletteMgr];
  const uint32_t c = palettes ? AsU32(palettes->Msg(MSG_PalResolve, MpU32(v))) : 0;
  return c > 0xFFFFFF ? c & 0xFFFFFF : 0x01000000u | (v & 0xFF);
}

}  // namespace veldb
