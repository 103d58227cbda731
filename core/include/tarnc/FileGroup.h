// File groups: developer tools that load every text file matching a set of
// folder masks and holding a set of required texts, keep the texts in memory
// with LF line ends, mark the files that contain a text and write back the
// files that were changed.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

class IStr;

// A group holds at most this many folder specifications and required texts;
// further ones are refused.
constexpr uint32_t FG_MAX_SPECS = 64;
constexpr uint32_t FG_MAX_FILTERS = 64;

enum : MSGID {
  MSG_FGIsFileGroup = 0x3B00,
  MSG_FGAddSpec = 0x3B02,
  MSG_FGAddFilter = 0x3B03,
  MSG_FGLoad = 0x3B04,
  MSG_FGCount = 0x3B05,
  MSG_FGGetFile = 0x3B06,
  MSG_FGTotalLength = 0x3B07,
  MSG_FGFindPath = 0x3B08,
  MSG_FGClearMarkA = 0x3B0A,
  MSG_FGMarkA = 0x3B0B,
  MSG_FGFirstMarkA = 0x3B0C,
  MSG_FGClearMarkB = 0x3B14,
  MSG_FGMarkB = 0x3B15,
  MSG_FGFirstMarkB = 0x3B16,
  MSG_FGSetChanged = 0x3B1E,
  MSG_FGSaveChanged = 0x3B1F,
};

// One file of a group. The group owns the path and the text.
struct FGFILE {
  IStr* path;
  IStr* text;  // line ends LF
  uint8_t markA;
  uint8_t markB;
  uint8_t changed;
  uint8_t used;    // always 1
  uint32_t index;  // the record's place in the group
};
static_assert(sizeof(FGFILE) == 24 && offsetof(FGFILE, text) == 8 && offsetof(FGFILE, markA) == 16 &&
              offsetof(FGFILE, changed) == 18 && offsetof(FGFILE, index) == 20);

class TARNC_API IFileGroup : public IMObject {
 public:
  bool FGIsFileGroup() { return AsBool(Msg(MSG_FGIsFileGroup, 0)); }
  // A folder, '/' and a file mask; path macros are expanded here.
  void FGAddSpec(const char16_t* pattern) { Msg(MSG_FGAddSpec, MpPtr(pattern)); }
  // A text that every file of the group must contain (ASCII case ignored).
  void FGAddFilter(const char16_t* text) { Msg(MSG_FGAddFilter, MpPtr(text)); }
  // Walks the folders once, recursively; answers the number of files.
  uint32_t FGLoad() { return AsU32(Msg(MSG_FGLoad, 0)); }
  uint32_t FGCount() { return AsU32(Msg(MSG_FGCount, 0)); }
  FGFILE* FGGetFile(uint32_t index) { return static_cast<FGFILE*>(Msg(MSG_FGGetFile, MpU32(index))); }
  uint64_t FGTotalLength() { return reinterpret_cast<uintptr_t>(Msg(MSG_FGTotalLength, 0)); }
  // The file whose path equals path, letter case ignored; null when none.
  FGFILE* FGFindPath(IStr* path) { return static_cast<FGFILE*>(Msg(MSG_FGFindPath, MpPtr(path))); }
  void FGClearMarkA() { Msg(MSG_FGClearMarkA, 0); }
  // Marks the files that contain text (ASCII case ignored); earlier marks
  // stay. Answers the number of marked files.
  uint32_t FGMarkA(const char16_t* text) { return AsU32(Msg(MSG_FGMarkA, MpPtr(text))); }
  // The first marked file, its index plus 1 in *pos; null when none.
  FGFILE* FGFirstMarkA(int32_t* pos) { return static_cast<FGFILE*>(Msg(MSG_FGFirstMarkA, MpPtr(pos))); }
  void FGClearMarkB() { Msg(MSG_FGClearMarkB, 0); }
  uint32_t FGMarkB(const char16_t* text) { return AsU32(Msg(MSG_FGMarkB, MpPtr(text))); }
  FGFILE* FGFirstMarkB(int32_t* pos) { return static_cast<FGFILE*>(Msg(MSG_FGFirstMarkB, MpPtr(pos))); }
  void FGSetChanged(FGFILE* file) { Msg(MSG_FGSetChanged, MpPtr(file)); }
  // Writes every changed file back with CR LF line ends through the atomic
  // save. Answers the number of files that could not be written; those keep
  // their changed flag.
  uint32_t FGSaveChanged() { return AsU32(Msg(MSG_FGSaveChanged, 0)); }
};

// A new, empty file group; null when no memory was left.
TARNC_API IFileGroup* MakeFileGroup();
