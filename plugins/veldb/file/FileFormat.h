// The drawing file's layout shared by every reader and writer: the file
// headers of the three generations, versions by extension, record frames and
// markers, the tables of record types and block kinds, record strings and
// the colours of older files.
//
// Generations: current (versions 40 to 49, 16-byte header, magic "ZOLV" or
// "MRQX"), older (25 to 39) and oldest (below 25), both with the 128-byte
// text header. Versions 49 and 25 are written; below 25 is read only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "file/RecWriter.h"
#include "tarnc/ByteScan.h"
#include "veldb/DrawingIds.h"

namespace veldb {

inline constexpr uint32_t kVersionCurrent = 49;
inline constexpr uint32_t kVersionOlder = 25;
inline constexpr uint32_t kVersionUnwritten = 24;  // what unknown extensions get
inline constexpr uint32_t kVersionWide = 40;       // first version of the current generation

inline constexpr size_t kHeaderSizeCurrent = 16;
inline constexpr size_t kHeaderSizeOld = 128;

// Markers between records.
inline constexpr uint32_t kMarkerLength = 5;  // uint32 5, then 0 begin, 1 end
inline constexpr uint32_t kOldEndLength = 4;  // uint32 4: end of a sublist
inline constexpr uint8_t kMarkerBegin = 0;
inline constexpr uint8_t kMarkerEnd = 1;

// The version a path saves with, and a new document starts with: by the
// extension, without regard to case; 24 for anything else.
uint32_t VersionForPath(std::string_view path);
// True when the extension is one of the drawing extensions.
bool IsDrawingExtension(std::string_view path);
// True when a version can be written (25 to 39 or 40 to 49).
inline bool IsWritableVersion(uint32_t version) {
  return version >= kVersionOlder && version <= kVersionCurrent;
}

// The header of a file as read.
struct FileHeader {
  bool current = false;  // the 16-byte header
  size_t size = 0;       // 16 or 128
  uint32_t version = 0;
  bool compressed = false;
  bool idsKept = true;  // false: every entity gets a fresh id (128-byte header, byte 49 zero)
  std::array<uint8_t, kHeaderSizeOld> bytes{};  // the header's bytes as read
};

// True when the header's version is one its generation has: 40 to 49 under
// the 16-byte header, 1 to 39 under the 128-byte one. Any other file that is
// not a drawing (a picture, a text) reads with a version of neither.
inline bool IsReadableVersion(const FileHeader& h) {
  return h.current ? h.version >= kVersionWide && h.version <= kVersionCurrent
                   : h.version >= 1 && h.version < kVersionWide;
}

// Reads the header at the start of a file; false when the file is shorter
// than its header.
bool ReadFileHeader(const uint8_t* data, size_t size, FileHeader* header);
// True when the file starts as only a drawing does: the current magic, or
// the text that opens the 128-byte header (as far as the file goes). The
// reader itself goes by the bytes alone; this tells a damaged drawing from
// a file of another kind in what the user is told.
bool StartsAsDrawing(const uint8_t* data, size_t size);
// Appends the 16-byte header: the kept bytes with magic "ZOLV", the version
// and the compressed flag 0.
void WriteCurrentHeader(RecWriter& w, const std::array<uint8_t, kHeaderSizeCurrent>& kept, uint32_t version);
// Appends the 128-byte header of a version below 40.
void WriteOldHeader(RecWriter& w, uint32_t version);

// Where the loader puts the object of a record.
enum class RecParent : uint8_t {
  kCurrent,      // the current list
  kIBlocks,      // the "IBlocks" list (table blocks)
  kSymbolDefs,   // the "Symbol Definitions" list
  kEntities,     // the "Entities" list (sheets)
  kObjectCache,  // handed whole to the object cache
  kNamedIndex,   // handed whole to the named-object index
  kAttribute,    // made by the attribute registry from the kind
};

struct RecordTypeInfo {
  uint16_t type;
  const char* className;
  RecParent parent;
};

struct BlockKindInfo {
  uint16_t kind;
  const char* className;
};

// The record types of versions 25 and up, the block kinds of type-0 records,
// and the record types of versions below 25 (a numbering of their own);
// null for what the tables do not know (kept by a record keeper).
const RecordTypeInfo* FindRecordType(uint32_t type);
const BlockKindInfo* FindBlockKind(uint32_t kind);
const RecordTypeInfo* FindOldRecordType(uint32_t type);
// Kinds of type-0 records below version 25.
const BlockKindInfo* FindOldBlockKind(uint32_t kind);
// The kind in today's numbering of a kind of a file below version 25;
// false for an old kind that names no block (kept by a record keeper).
bool CurrentBlockKindOf(uint32_t oldKind, uint32_t* kind);

inline constexpr uint32_t kTypeBlock = 0;
inline constexpr uint32_t kTypeXPEnt = 32;
inline constexpr uint32_t kTypeOldXPEnt = 4;
inline constexpr uint32_t kTypeNoLast = 221;  // after it, no object counts as the last one made
inline constexpr uint32_t kTypeAttribute = 254;
inline constexpr uint32_t kFirstEntryKind = 128;  // kinds of table entries

// A container record of version 21 and below: its fixed size, or 0 for a
// record type that is no container (old type numbers).
uint32_t OldContainerSize(uint32_t oldType);

// Frame sizes (the bytes before a record's own data). Below version 40 a
// block of an entry kind lies nested in its table's body with a length
// alone; a block that is a record of its own has the full frame whatever
// its kind.
uint32_t BlockFrameSize(uint32_t version, uint32_t kind);
uint32_t OwnBlockFrameSize(uint32_t version);
uint32_t EntityFrameSize(uint32_t version, bool hasFill);

// Record strings: UTF-16LE with a zero unit from version 40, else 8-bit
// bytes with a zero byte. False, failing the cursor, when the text has no
// terminator within the record.
bool ReadRecStr(CBDScan& rec, uint32_t version, std::u16string* text);
// Code units of 256 and above become '_' in 8-bit text.
void WriteRecStr(RecWriter& w, uint32_t version, std::u16string_view text);
size_t RecStrSize(uint32_t version, std::u16string_view text);

// The system colours that legacy palette entries 16, 17 and 18 stand for.
struct LegacySysColors {
  uint32_t buttonFace = 0xF0F0F0;
  uint32_t buttonText = 0x000000;
  uint32_t buttonShadow = 0xA0A0A0;
};

// A colour of a file below version 40, as the system keeps it: a direct
// colour 0x00RRGGBB gains alpha 0xFF; palette entry i (0x01000000 | i)
// becomes a system colour (16, 17, 18) or the palette reference 0x100 + i.
uint32_t ConvertLegacyColor(uint32_t colour, const LegacySysColors& sys = {});
// A colour written below version 40 while the legacy-colour option is on:
// a direct colour without its alpha, a palette-1 reference as the old
// palette's entry, and a reference to another palette as the direct colour
// the palette manager gives for it.
uint32_t LegacyWriteColor(uint32_t colour);

}  // namespace veldb
