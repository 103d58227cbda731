// Resource packs: blocks of bytes holding many named files (images, fonts,
// menu files, resource scripts, data tables), and the pack manager (slot
// hPackMgr) that keeps the registered packs and finds files in them.
//
// A pack is the magic "pack" followed by entries and the end mark, a length
// field of 0xFFFFFFFF. An entry, little-endian, offsets from its start: the
// length to the next entry (4), the stored size (4), the original size (4),
// the file time (8), the data offset (2), six reserved bytes, the UTF-8 name
// with its terminator padded to the data offset, the data, and one to four
// zero bytes up to the next multiple of 4.
//
// A pack is checked whole when it is registered: every entry must lie within
// the pack's size, with its name terminated before its data and its data
// within the entry, and the end mark must be there. A damaged pack is refused
// and nothing of it is registered. Packs are named by the address of their
// first entry (the byte after the magic); lookups walk the entries in place
// and answer pointers into the pack.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

class IImage;

enum : MSGID {
  MSG_PackGetList = 0x6D00,
  MSG_PackAddFile = 0x6D01,
  MSG_PackAddMem = 0x6D02,
  MSG_PackFind = 0x6D03,
  MSG_PackEnum = 0x6D04,
  MSG_PackOnPack = 0x6D05,  // sent by MSG_PackEnum to its receiver
  MSG_PackFindFile = 0x6D06,
  MSG_PackEnumFiles = 0x6D07,
  MSG_PackOnFile = 0x6D08,  // sent by MSG_PackEnumFiles to its receiver
  MSG_PackFindAny = 0x6D09,
  MSG_PackLoadImage = 0x6D0A,
};

constexpr uint32_t PACK_NAME_MAX = 262;  // units of a pack name, terminator included
constexpr uint32_t PACK_END = 0xFFFFFFFFu;
constexpr uint32_t PACK_ENTRY_HEADER = 28;

// One registered pack, as MSG_PackGetList's array holds it.
struct PACKREC {
  const uint8_t* first;  // the first entry, four bytes into the block
  uint32_t borrowed;     // 0: read from a file, freed by the manager; 1: someone else's memory
  int32_t size;          // the block's size as registered, magic included
  char16_t name[PACK_NAME_MAX];
};
static_assert(sizeof(PACKREC) == 544 && offsetof(PACKREC, borrowed) == 8 && offsetof(PACKREC, size) == 12 &&
              offsetof(PACKREC, name) == 16);

// Argument records.
struct MSGS_PackAddMem {
  const void* pack;  // the block, magic first
  uint32_t size;
};
struct MSGS_PackFind {
  const char16_t* name;
  int32_t* size;  // or null; receives the registered size
};
struct MSGS_PackEnum {
  const char16_t* mask;  // pack-name mask, or null for all
  IMObject* receiver;
  uint32_t msg;
};
struct MSGS_PackFindFile {
  const uint8_t* pack;  // a registered pack's first entry
  const char16_t* name;
  int32_t* size;  // or null; receives the stored size, 0 when not found
};
struct MSGS_PackEnumFiles {
  const uint8_t* pack;
  const char16_t* mask;  // file-name mask, or null for all
  IMObject* receiver;
};
struct MSGS_PackOnFile {
  const uint8_t* pack;
  const void* data;
  int32_t stored;
  int32_t original;
};
struct MSGS_PackFindAny {
  const char16_t* mask;  // pack-name mask, or null for all
  const char16_t* name;
  int32_t* size;  // or null
};
struct MSGS_PackLoadImage {
  const char16_t* mask;
  const char16_t* name;
};
static_assert(sizeof(MSGS_PackAddMem) == 16 && offsetof(MSGS_PackAddMem, size) == 8);
static_assert(sizeof(MSGS_PackFind) == 16 && offsetof(MSGS_PackFind, size) == 8);
static_assert(sizeof(MSGS_PackEnum) == 24 && offsetof(MSGS_PackEnum, msg) == 16);
static_assert(sizeof(MSGS_PackFindFile) == 24 && offsetof(MSGS_PackFindFile, size) == 16);
static_assert(sizeof(MSGS_PackEnumFiles) == 24 && offsetof(MSGS_PackEnumFiles, receiver) == 16);
static_assert(sizeof(MSGS_PackOnFile) == 24 && offsetof(MSGS_PackOnFile, stored) == 16 &&
              offsetof(MSGS_PackOnFile, original) == 20);
static_assert(sizeof(MSGS_PackFindAny) == 24 && offsetof(MSGS_PackFindAny, size) == 16);
static_assert(sizeof(MSGS_PackLoadImage) == 16);

// The pack manager's messages as wrappers; each sends its one message.
class TARNC_API IPackMgr : public IMObject {
 public:
  IArray* PackGetList() { return static_cast<IArray*>(Msg(MSG_PackGetList, 0)); }
  bool PackAddFile(const char16_t* path) { return AsBool(Msg(MSG_PackAddFile, MpPtr(path))); }
  bool PackAddMem(const void* pack, uint32_t size) {
    MSGS_PackAddMem r{pack, size};
    return AsBool(Msg(MSG_PackAddMem, MpPtr(&r)));
  }
  const uint8_t* PackFind(const char16_t* name, int32_t* size) {
    MSGS_PackFind r{name, size};
    return static_cast<const uint8_t*>(Msg(MSG_PackFind, MpPtr(&r)));
  }
  void PackEnum(const char16_t* mask, IMObject* receiver, uint32_t msg) {
    MSGS_PackEnum r{mask, receiver, msg};
    Msg(MSG_PackEnum, MpPtr(&r));
  }
  const uint8_t* PackFindFile(const uint8_t* pack, const char16_t* name, int32_t* size) {
    MSGS_PackFindFile r{pack, name, size};
    return static_cast<const uint8_t*>(Msg(MSG_PackFindFile, MpPtr(&r)));
  }
  void PackEnumFiles(const uint8_t* pack, const char16_t* mask, IMObject* receiver) {
    MSGS_PackEnumFiles r{pack, mask, receiver};
    Msg(MSG_PackEnumFiles, MpPtr(&r));
  }
  const uint8_t* PackFindAny(const char16_t* mask, const char16_t* name, int32_t* size) {
    MSGS_PackFindAny r{mask, name, size};
    return static_cast<const uint8_t*>(Msg(MSG_PackFindAny, MpPtr(&r)));
  }
  IImage* PackLoadImage(const char16_t* mask, const char16_t* name) {
    MSGS_PackLoadImage r{mask, name};
    return static_cast<IImage*>(Msg(MSG_PackLoadImage, MpPtr(&r)));
  }
};

// Makes the pack manager and registers it in slot hPackMgr; it clears the
// slot when it ends. Null when out of memory.
TARNC_API IPackMgr* MakePackMgr();

// The built-in resource pack compiled into the core library: its block,
// magic first, and its size.
TARNC_API const uint8_t* PackBuiltin(uint32_t* size);
