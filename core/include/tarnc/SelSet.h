// Selection sets: the entities a command works on, as a growable array of
// plain object pointers that belongs to one document. Members are neither
// referenced nor released by the set; they must outlive their use through it.
//
// Removing a member empties its entry in place: the count still includes it,
// and the stored id list writes it as id 0.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

class IBDScan;
class IDocFile;

enum : MSGID {
  MSG_SSIsSelSet = 0x2800,
  MSG_SSItems = 0x2801,
  MSG_SSAdd = 0x2802,
  MSG_SSAddSelected = 0x2803,
  MSG_SSIndexOf = 0x2804,
  MSG_SSRemove = 0x2805,
  MSG_SSReplace = 0x2806,
  MSG_SSSendAll = 0x2807,
  MSG_SSApply = 0x2808,
  MSG_SSEachItem = 0x2809,  // what the commands give MSG_SSApply: IMObject* member
  MSG_SSNext = 0x280A,
  MSG_SSLoadIds = 0x280B,
  MSG_SSPackedSize = 0x280C,
  MSG_SSSaveIds = 0x280D,
  MSG_SSDoc = 0x280E,
  MSG_SSRestart = 0x280F,
  MSG_SSCount = 0x2810,
  MSG_SSClear = 0x2811,
  MSG_SSAddAll = 0x2812,
  // Asked of the object a set is made from; nonzero when it filled the set
  // itself. The set does not answer it.
  MSG_SSFillFrom = 0x2813,
  MSG_SSHide = 0x2814,
  MSG_SSShow = 0x2815,
  MSG_SSErase = 0x2816,
  MSG_SSUnerase = 0x2817,
  MSG_SSLoadIdsScan = 0x2818,
};

// The answer of MSG_SSIndexOf for an object the set does not hold.
constexpr uint32_t SS_NOTFOUND = 0xFFFFFFFFu;

// Entries a new set has room for, and the step it grows by.
constexpr uint32_t SS_GROWSTEP = 1024;

// Argument records.
struct MSGS_SSReplace {
  IMObject* oldObj;
  IMObject* newObj;
};
struct MSGS_SSApply {
  IMObject* target;  // sent msg once per member, the member as argument
  uint32_t msg;
};
// The id list is a 32-bit count n, then n 32-bit ids (little-endian, no
// alignment needed). Each id is looked up with MSG_IdxGet to the owner; id 0
// is an emptied entry. The bare form reads nothing (SSLoadIds below).
struct MSGS_SSLoadIds {
  const void* ids;
  IMObject* owner;
};
// The same id list read through a scanner, which knows where the block ends.
struct MSGS_SSLoadIdsScan {
  IBDScan* scan;
  IMObject* owner;
};
static_assert(sizeof(MSGS_SSReplace) == 16 && offsetof(MSGS_SSReplace, newObj) == 8);
static_assert(sizeof(MSGS_SSApply) == 16 && offsetof(MSGS_SSApply, msg) == 8);
static_assert(sizeof(MSGS_SSLoadIds) == 16 && offsetof(MSGS_SSLoadIds, owner) == 8);
static_assert(sizeof(MSGS_SSLoadIdsScan) == 16 && offsetof(MSGS_SSLoadIdsScan, owner) == 8);

class TARNC_API ISelSet : public IMObject {
 public:
  bool SSIsSelSet() { return AsBool(Msg(MSG_SSIsSelSet, 0)); }
  // The entries, emptied ones null. Entries written through them count as
  // the set's own; the block is valid until the set grows.
  IMObject** SSItems() { return static_cast<IMObject**>(Msg(MSG_SSItems, 0)); }
  bool SSAdd(IMObject* p) { return AsBool(Msg(MSG_SSAdd, MpPtr(p))); }
  // Takes over the enumerator and releases it.
  bool SSAddSelected(IDbEnumObj* pEnum) { return AsBool(Msg(MSG_SSAddSelected, MpPtr(pEnum))); }
  uint32_t SSIndexOf(IMObject* p) { return AsU32(Msg(MSG_SSIndexOf, MpPtr(p))); }
  bool SSRemove(IMObject* p) { return AsBool(Msg(MSG_SSRemove, MpPtr(p))); }
  bool SSReplace(IMObject* pOld, IMObject* pNew) {
    MSGS_SSReplace r{pOld, pNew};
    return AsBool(Msg(MSG_SSReplace, MpPtr(&r)));
  }
  void SSSendAll(MSGID msg) { Msg(MSG_SSSendAll, MpU32(msg)); }
  void SSApply(IMObject* target, MSGID msg) {
    MSGS_SSApply r{target, msg};
    Msg(MSG_SSApply, MpPtr(&r));
  }
  IMObject* SSNext() { return static_cast<IMObject*>(Msg(MSG_SSNext, 0)); }
  // Reads nothing and answers null, the set unchanged: a bare list tells
  // nothing of where its block ends. Id lists are read through the scanner
  // form below.
  const void* SSLoadIds(const void* ids, IMObject* owner) {
    MSGS_SSLoadIds r{ids, owner};
    return Msg(MSG_SSLoadIds, MpPtr(&r));
  }
  // Appends the entries of the id list at the scanner's cursor and moves the
  // cursor past it. A list that does not fit the scanner's block, or no room
  // for its entries, answers 0 with the set unchanged, the cursor at the
  // list's start and the scanner failed.
  bool SSLoadIdsScan(IBDScan* scan, IMObject* owner) {
    MSGS_SSLoadIdsScan r{scan, owner};
    return AsBool(Msg(MSG_SSLoadIdsScan, MpPtr(&r)));
  }
  uint32_t SSPackedSize() { return AsU32(Msg(MSG_SSPackedSize, 0)); }
  // Writes SSPackedSize bytes; answers the address after them.
  void* SSSaveIds(void* out) { return Msg(MSG_SSSaveIds, MpPtr(out)); }
  IDocFile* SSDoc() { return static_cast<IDocFile*>(Msg(MSG_SSDoc, 0)); }
  void SSRestart() { Msg(MSG_SSRestart, 0); }
  uint32_t SSCount() { return AsU32(Msg(MSG_SSCount, 0)); }
  void SSClear() { Msg(MSG_SSClear, 0); }
  bool SSAddAll() { return AsBool(Msg(MSG_SSAddAll, 1)); }
  void SSHide() { Msg(MSG_SSHide, 0); }
  void SSShow() { Msg(MSG_SSShow, 0); }
  void SSErase() { Msg(MSG_SSErase, 0); }
  void SSUnerase() { Msg(MSG_SSUnerase, 0); }
};

// An empty set of the document (not referenced by the set); null when no
// memory was left.
TARNC_API ISelSet* MakeSelSet(IDocFile* pDoc);
// The same, then the object is asked MSG_SSFillFrom with the new set; when it
// answers 0 the set holds the object alone. A null object gives an empty set.
TARNC_API ISelSet* MakeSelSet(IDocFile* pDoc, IMObject* pObj);
