// The string list: an ordered list of texts kept in one buffer in the
// double-zero form (each item ends with a zero unit, an empty item ends the
// list), so that the buffer itself can be handed to the multi-string helpers.
//
// An item is never empty: an empty text would end the list early, so it is
// not added.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

enum : MSGID {
  MSG_SLIsStrList = 0x2300,
  MSG_SLClear = 0x2301,
  MSG_SLCount = 0x2302,
  MSG_SLDup = 0x2303,
  MSG_SLPtr = 0x2304,
  MSG_SLGet = 0x2305,
  MSG_SLFind = 0x2306,
  MSG_SLAdd = 0x2307,
  MSG_SLAppendToLast = 0x2308,
  MSG_SLRemove = 0x2309,
  MSG_SLNext = 0x230A,
  MSG_SLFindPrefix = 0x230B,
  MSG_SLInsert = 0x230C,
  MSG_SLSwap = 0x230D,
  MSG_SLMove = 0x230E,
};

// Swapping and moving copy an item aside into this many units, terminator
// included; a longer item is not swapped or moved.
constexpr uint32_t SL_ITEM_MAX = 4096;

// Argument records.
struct MSGS_SLFindPrefix {
  const char16_t* pattern;  // may hold wildcards
  uint32_t oddOnly;         // only items at odd 0-based positions are tried
};
struct MSGS_SLInsert {
  const char16_t* text;
  int32_t index;  // below 0 or at or past the count: appended
};
struct MSGS_SLSwap {
  uint32_t a;
  uint32_t b;
};
struct MSGS_SLMove {
  uint32_t from;
  uint32_t to;
};
static_assert(sizeof(MSGS_SLFindPrefix) == 16 && offsetof(MSGS_SLFindPrefix, oddOnly) == 8);
static_assert(sizeof(MSGS_SLInsert) == 16 && offsetof(MSGS_SLInsert, index) == 8);
static_assert(sizeof(MSGS_SLSwap) == 8 && offsetof(MSGS_SLSwap, b) == 4);
static_assert(sizeof(MSGS_SLMove) == 8 && offsetof(MSGS_SLMove, to) == 4);

class TARNC_API IStrList : public IMObject {
 public:
  bool SLIsStrList() { return AsBool(Msg(MSG_SLIsStrList, 0)); }
  void SLClear() { Msg(MSG_SLClear, 0); }
  uint32_t SLCount() { return AsU32(Msg(MSG_SLCount, 0)); }
  IStrList* SLDup() { return static_cast<IStrList*>(Msg(MSG_SLDup, 0)); }
  char16_t* SLPtr() { return static_cast<char16_t*>(Msg(MSG_SLPtr, 0)); }
  char16_t* SLGet(uint32_t index) { return static_cast<char16_t*>(Msg(MSG_SLGet, MpU32(index))); }
  // 1-based, ignoring case; 0 when absent.
  uint32_t SLFind(const char16_t* text) { return AsU32(Msg(MSG_SLFind, MpPtr(text))); }
  // The new count; 0 when nothing was added (an empty text, no memory).
  uint32_t SLAdd(const char16_t* text) { return AsU32(Msg(MSG_SLAdd, MpPtr(text))); }
  uint32_t SLAppendToLast(const char16_t* text) { return AsU32(Msg(MSG_SLAppendToLast, MpPtr(text))); }
  void SLRemove(uint32_t index) { Msg(MSG_SLRemove, MpU32(index)); }
  char16_t* SLNext(const char16_t* item) { return static_cast<char16_t*>(Msg(MSG_SLNext, MpPtr(item))); }
  uint32_t SLFindPrefix(const char16_t* pattern, bool oddOnly) {
    MSGS_SLFindPrefix r{pattern, oddOnly ? 1u : 0u};
    return AsU32(Msg(MSG_SLFindPrefix, MpPtr(&r)));
  }
  uint32_t SLInsert(const char16_t* text, int32_t index) {
    MSGS_SLInsert r{text, index};
    return AsU32(Msg(MSG_SLInsert, MpPtr(&r)));
  }
  bool SLSwap(uint32_t a, uint32_t b) {
    MSGS_SLSwap r{a, b};
    return AsBool(Msg(MSG_SLSwap, MpPtr(&r)));
  }
  bool SLMove(uint32_t from, uint32_t to) {
    MSGS_SLMove r{from, to};
    return AsBool(Msg(MSG_SLMove, MpPtr(&r)));
  }
};

// A new empty list, or null when no memory was left.
TARNC_API IStrList* MakeStrList();
