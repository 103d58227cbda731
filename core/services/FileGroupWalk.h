// The folder walk that file groups ask of the system object, kept here until
// the system object answers it: the same records, the same order of reports.
#pragma once

#include "tarnc.h"

// The walk's request, as the system object takes it.
struct FGWALKREQ {
  IMObject* receiver;
  MSGID msg;
  const char16_t* folder;
  const char16_t* masks;  // separated by ';'
  uint32_t recurse;
  int32_t depth;
};
// What the receiver gets for each entry.
struct FGWALKITEM {
  const char16_t* path;
  uint32_t flags;  // FGWALK_ bits
  int32_t depth;
};
static_assert(sizeof(FGWALKREQ) == 40 && offsetof(FGWALKREQ, folder) == 16 && offsetof(FGWALKREQ, depth) == 36);
static_assert(sizeof(FGWALKITEM) == 16 && offsetof(FGWALKITEM, flags) == 8 && offsetof(FGWALKITEM, depth) == 12);

enum : uint32_t {
  FGWALK_SYSTEM = 0x1,
  FGWALK_HIDDEN = 0x2,
  FGWALK_FOLDER = 0x4,  // entering a folder
  FGWALK_FILE = 0x8,    // a file that matches the masks
  FGWALK_READONLY = 0x10,
  FGWALK_LEAVE = 0x20,  // leaving a folder
};

// Walks r.folder (macros expanded) and reports every matching file and every
// folder, entering folders when r.recurse is set; linked folders are
// reported but not entered.
void FGSysEnumFiles(const FGWALKREQ& r);
