// The root of every object and the message scheme shared by all deliverables.
//
// Every object is an IMObject: a reference count, a flags word and one
// virtual entry, Msg. The wrappers below give names to the ids of the
// database-object interfaces; they are inline so that every deliverable sends
// exactly the same ids, and each does nothing but send its one message.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc/Export.h"

// ---------------------------------------------------------------------------
// Message ids, arguments and answers

using MSGID = uint32_t;   // (message class) | n, n = 0..255
using MPPTR = uintptr_t;  // one pointer-sized argument

// An override of Msg should declare its parameters with this macro: MPARMPTR, MPARMINT, MPARMBOOL
// and MSGFWDBASE refer to idMsg and mp by name and do not compile under other names.
#define MSGDISPATCH MSGID idMsg, MPPTR mp

// Read the argument of the message being handled as a typed value.
#define MPARMPTR(type) (reinterpret_cast<type>(mp))
// Takes the low 32 bits, so a negative number survives the trip: -1 sent as MpU32(0xFFFFFFFF)
// arrives as 0x00000000FFFFFFFF and reads as -1 again.
#define MPARMINT (static_cast<int32_t>(mp))
// Tests the low 32 bits alone, so it suits MpBool and MpU32 arguments but not a null test of a
// pointer: 0x100000000 would read as false.
#define MPARMBOOL (static_cast<uint32_t>(mp) != 0)

// Hand the message being handled to the base class unchanged.
#define MSGFWDBASE(base) return base::Msg(idMsg, mp)

// Both answers are null, which the sender's AsBool reads as false and AsU32 as 0. A sender
// therefore cannot tell an ignored message from one answered with zero.
#define IM_RTN_NOTHING nullptr
#define IM_RTN_IGNORED nullptr

// Strips the number within the block and leaves the class: MSG_DbFindAtr, 0x134, masked gives
// 0x100, which is MSGC_DBOBJ. This works because each class value below has a zero low byte.
constexpr MSGID MSGC_MASK = 0xFFFFFF00u;

// The message classes: each interface owns one block of 256 ids.
enum : MSGID {
  MSGC_OBJ = 0x0,
  MSGC_DBOBJ = 0x100,
  MSGC_DB2 = 0x200,
  MSGC_DBML = 0x300,
  MSGC_DBENUM = 0x400,
  MSGC_SYS = 0x500,
  MSGC_SVC = 0x600,
  MSGC_IMG = 0x700,
  MSGC_DRAW = 0x800,
  MSGC_WIN = 0x900,
  MSGC_ENT = 0xA00,
  MSGC_ENT2 = 0xB00,
  MSGC_GP = 0xC00,
  MSGC_CMD = 0xD00,
  MSGC_MQ = 0xE00,
  MSGC_SUB = 0xF00,
  MSGC_MAKE = 0x1000,
  MSGC_TIME = 0x1200,
  MSGC_HDR = 0x1300,
  MSGC_DRAG = 0x1400,
  MSGC_SESS = 0x1500,
  MSGC_LOG = 0x1800,
  MSGC_EVT = 0x1900,
  MSGC_MDM = 0x1A00,
  MSGC_NOI = 0x1C00,
  MSGC_OC = 0x1D00,
  MSGC_AR = 0x2000,
  MSGC_STR = 0x2100,
  MSGC_IDX = 0x2200,
  MSGC_SL = 0x2300,
  MSGC_NAME = 0x2400,
  MSGC_DS = 0x2500,
  MSGC_XML = 0x2600,
  MSGC_SS = 0x2800,
  MSGC_ATR = 0x2900,
  MSGC_GDRAWSVC = 0x2A00,
  MSGC_DATA = 0x2B00,
  MSGC_DT = 0x2C00,
  MSGC_ENUM = 0x2E00,
  MSGC_REF = 0x2F00,
  MSGC_GC = 0x3100,
  MSGC_TMS = 0x3200,
  MSGC_NURB = 0x3300,
  MSGC_GRID = 0x3400,
  MSGC_LAYER = 0x3500,
  MSGC_LS = 0x3600,
  MSGC_FS = 0x3700,
  MSGC_FONTTBL = 0x3800,
  MSGC_COLORTBL = 0x3900,
  MSGC_WMGR = 0x3A00,
  MSGC_FG = 0x3B00,
  MSGC_CMDMGR = 0x3C00,
  MSGC_UIS = 0x3E00,
  MSGC_ANI = 0x3F00,
  MSGC_KEY = 0x4000,
  MSGC_CTL = 0x4100,
  MSGC_CNV = 0x4200,
  MSGC_DLG = 0x4300,
  MSGC_GRD = 0x4400,
  MSGC_LBL = 0x4500,
  MSGC_TREE = 0x4600,
  MSGC_EDIT = 0x4800,
  MSGC_ML = 0x4900,
  MSGC_SCROLL = 0x4A00,
  MSGC_SLIDER = 0x4B00,
  MSGC_LIST = 0x4C00,
  MSGC_BTN = 0x4D00,
  MSGC_CLR = 0x4E00,
  MSGC_PROG = 0x5000,
  MSGC_DIR = 0x5100,
  MSGC_PS = 0x5200,
  MSGC_THUMB = 0x5300,
  MSGC_CODE = 0x5400,
  MSGC_FK = 0x5600,
  MSGC_SET = 0x5700,
  MSGC_PAL = 0x6000,
  MSGC_SCRIPT = 0x6100,
  MSGC_XP = 0x6200,
  MSGC_RSC = 0x6300,
  MSGC_INI = 0x6400,
  MSGC_DMGR = 0x6500,
  MSGC_DOCFILE = 0x6700,
  MSGC_VIEW = 0x6800,
  MSGC_MENU = 0x6900,
  MSGC_GFONT = 0x6A00,
  MSGC_PRN = 0x6B00,
  MSGC_PACK = 0x6D00,
  MSGC_FONT = 0x6E00,
  MSGC_IMGMGR = 0x6F00,
  MSGC_PIPE = 0x7100,
  MSGC_MACRO = 0x7200,
  MSGC_GTE = 0x8100,
  MSGC_SND = 0x8300,
  MSGC_NET = 0x8400,
  MSGC_WEB = 0x8500,
  MSGC_CIPHER = 0x8600,
  // The mask works the same way this far up: 0x3FFF0105 gives 0x3FFF0100, MSGC_TX2, and not
  // MSGC_TX.
  MSGC_TX = 0x3FFF0000,
  MSGC_TX2 = 0x3FFF0100,
};

// Conversions between typed values and the pointer-sized argument and answer.
template <class T>
inline MPPTR MpPtr(T* p) noexcept {
  // The integer carries neither the type nor its constness, so the receiver must name in MPARMPTR
  // the same pointer type that was passed here. A cast to another base class would not adjust the
  // address.
  return reinterpret_cast<MPPTR>(p);
}
// The template cannot deduce T from a bare nullptr, so a literal null needs its own overload.
inline MPPTR MpPtr(std::nullptr_t) noexcept { return 0; }
constexpr MPPTR MpU32(uint32_t v) noexcept { return v; }
constexpr MPPTR MpBool(bool v) noexcept { return v ? 1u : 0u; }

// Widens through uintptr_t before becoming a pointer, which leaves the upper half zero. The value
// 0 becomes a null pointer, the same answer as IM_RTN_NOTHING.
inline void* RtnU32(uint32_t v) noexcept { return reinterpret_cast<void*>(static_cast<uintptr_t>(v)); }
inline void* RtnInt(int32_t v) noexcept {
  // The step through uint32_t prevents sign extension: -1 becomes 0x00000000FFFFFFFF, the same
  // bits RtnU32 gives for 0xFFFFFFFF, and AsInt turns it back into -1.
  return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(v)));
}
inline void* RtnBool(bool v) noexcept { return reinterpret_cast<void*>(static_cast<uintptr_t>(v ? 1 : 0)); }
// Drops the upper 32 bits, so it must not be used on an answer that is a pointer.
inline uint32_t AsU32(void* r) noexcept { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(r)); }
inline int32_t AsInt(void* r) noexcept {
  return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(r)));
}
// Looks at the whole answer, unlike MPARMBOOL, so a handler may answer true with any non-zero
// value, a pointer included.
inline bool AsBool(void* r) noexcept { return r != nullptr; }

// ---------------------------------------------------------------------------
// IMObject

// The answer of ObjDType.
enum DATATYPE : int32_t {
  // Zero is also what an ignored message reads as, so an object that does not handle MSG_ObjDType
  // counts as this type.
  DATATYPE_OTHER = 0,
  DATATYPE_STRING = 1,
  DATATYPE_IMAGE = 2,
  DATATYPE_ARRAY = 3,
};

// The answer of a drop, as the receiver gives it.
using DROPRESULT = int32_t;

enum : MSGID {
  // Id 0 is a real message, so 0 cannot stand for "no message" in code that stores ids.
  MSG_ObjCopy = 0x0,
  MSG_ObjDType = 0x1,
  MSG_ObjSerialize = 0x2,
  MSG_ObjDeserialize = 0x3,
};

// Declarations are enough here: the wrappers only pass these pointers on or cast them from void*,
// and neither needs the full type.
class IArray;
class IAttribute;
class IDbObject;
class IDbEnumObj;

// The wrappers are non-virtual and all end in Msg, so a derived class changes behaviour by
// handling ids, not by overriding them. The virtual functions are part of the binary layout shared
// by separately built deliverables; adding or reordering one means rebuilding them all.
class TARNC_API IMObject {
 public:
  IMObject() = default;
  // A member-wise copy would duplicate the reference count along with the data, so copying is
  // barred and a duplicate is asked for through ObjCopy.
  IMObject(const IMObject&) = delete;
  IMObject& operator=(const IMObject&) = delete;

  // Must stay virtual: Release deletes through an IMObject pointer, and the derived destructor has
  // to run.
  virtual ~IMObject() = default;
  virtual void* Msg(MSGDISPATCH) = 0;

  // The count is a plain 16-bit counter: objects live on one thread at a time.
  virtual void Release() {
    m_nRef = static_cast<int16_t>(m_nRef - 1);
    // An object starts at 1, so a single Release without any AddRef ends it. Nothing may touch the
    // object after this line, and a caller must not use its pointer again unless it holds another
    // reference.
    if (m_nRef <= 0) delete this;
  }
  // The addition is done in int and narrowed back to 16 bits, so the count can represent at most
  // 32767 references. Each AddRef must be paired with one Release.
  virtual void AddRef() { m_nRef = static_cast<int16_t>(m_nRef + 1); }
  virtual int32_t RefCount() { return m_nRef; }

  // The answer arrives as void* and is cast without a check, so a handler must convert its result
  // to IMObject* before returning it. An object that ignores the message gives null.
  IMObject* ObjCopy() { return static_cast<IMObject*>(Msg(MSG_ObjCopy, 0)); }
  DATATYPE ObjDType() { return static_cast<DATATYPE>(AsInt(Msg(MSG_ObjDType, 0))); }
  void Serialize(IArray* pAr) { Msg(MSG_ObjSerialize, MpPtr(pAr)); }
  // False also when the object ignores the message; Serialize, by contrast, drops the answer and
  // reports nothing.
  bool Deserialize(IArray* pAr) { return AsBool(Msg(MSG_ObjDeserialize, MpPtr(pAr))); }

  // The flags word; its bits belong to the derived class.
  uint16_t ObjFlags() const noexcept { return m_wFlags; }

 protected:
  // The first reference belongs to whoever creates the object, which is why MRef's pointer
  // constructor adopts it without calling AddRef.
  int16_t m_nRef = 1;
  uint16_t m_wFlags = 0;
};

// Holds one reference and gives it back on scope exit.
template <class T>
class MRef {
 public:
  MRef() = default;
  // Explicit, so that a borrowed pointer is not adopted by an implicit conversion. For a new
  // object the count stays 1 and the destructor brings it to 0; a pointer whose reference belongs
  // to someone else goes through Share instead.
  explicit MRef(T* p) noexcept : m_p(p) {}  // adopts the reference
  MRef(const MRef& o) noexcept : m_p(o.m_p) {
    if (m_p) m_p->AddRef();
  }
  // The source is emptied so that its destructor releases nothing; the count does not change.
  MRef(MRef&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
  // Taking the argument by value serves both copy and move assignment. The pointers are swapped
  // and the old one is released when o is destroyed. Self-assignment holds too: a count of 1 rises
  // to 2 for the copy and falls back to 1.
  MRef& operator=(MRef o) noexcept {
    T* t = m_p;
    m_p = o.m_p;
    o.m_p = t;
    return *this;
  }
  ~MRef() {
    if (m_p) m_p->Release();
  }
  static MRef Share(T* p) noexcept {
    // This AddRef is the reference the returned MRef will release, so the caller's own reference
    // stays untouched.
    if (p) p->AddRef();
    return MRef(p);
  }
  // Borrowed: the count is not raised, so the pointer is good only while some reference keeps the
  // object alive.
  T* get() const noexcept { return m_p; }
  T* operator->() const noexcept { return m_p; }
  T& operator*() const noexcept { return *m_p; }
  explicit operator bool() const noexcept { return m_p != nullptr; }
  // Hands the reference to the caller without releasing it; the caller now owes the Release.
  T* detach() noexcept {
    T* p = m_p;
    m_p = nullptr;
    return p;
  }
  void reset(T* p = nullptr) noexcept {
    // The old reference goes first, so p must bring a reference of its own even when it is the
    // pointer already held: at a count of 1, this Release would delete the object before p is
    // stored.
    if (m_p) m_p->Release();
    m_p = p;
  }

 private:
  T* m_p = nullptr;
};

// ---------------------------------------------------------------------------
// IDbObject

enum : MSGID {
  // The values are written out because separately built senders and receivers must agree on them.
  // Gaps such as 0x108 are harmless, while renumbering an entry would break that agreement.
  MSG_DbPrior = 0x101,
  MSG_DbNext = 0x102,
  MSG_DbFirstSL = 0x103,
  MSG_DbNextMain = 0x104,
  MSG_DbPriorMain = 0x105,
  MSG_DbSLEnd = 0x106,
  MSG_DbParent = 0x107,
  MSG_DbId = 0x109,
  MSG_DbIsErased = 0x10A,
  MSG_DbIsSelected = 0x10B,
  MSG_DbInsNext = 0x10C,
  MSG_DbInsAfter = 0x10D,
  MSG_DbInsBefore = 0x10E,
  MSG_DbGetEnum = 0x10F,
  MSG_DbNeedSL = 0x110,
  MSG_DbAppend = 0x111,
  MSG_DbRemove = 0x112,
  MSG_DbDelSL = 0x113,
  MSG_DbSetSelectedSL = 0x114,
  MSG_DbSetId = 0x115,
  MSG_DbErase = 0x116,
  MSG_DbSetErased = 0x117,
  MSG_DbSetSelected = 0x118,
  MSG_DbOTime = 0x119,
  MSG_DbDropSend = 0x11A,
  MSG_DbDropRcv = 0x11B,
  MSG_DbFindChildId = 0x11C,
  MSG_DbFindChild = 0x11D,
  MSG_DbFindParent = 0x11E,
  MSG_DbSLEmpty = 0x11F,
  MSG_DbSendAll = 0x120,
  MSG_DbIsTemp = 0x121,
  MSG_DbSetTemp = 0x122,
  MSG_DbIsVisible = 0x123,
  MSG_DbSetVisible = 0x124,
  MSG_DbIsUndoable = 0x125,
  MSG_DbSetUndoable = 0x126,
  MSG_DbHasChanged = 0x127,
  MSG_DbSetChanged = 0x128,
  MSG_DbSendImmediate = 0x129,
  MSG_DbSetEdited = 0x12A,
  MSG_DbDebugScan = 0x12B,
  MSG_DbHasSL = 0x12C,
  MSG_DbFlagsPtr = 0x12D,
  MSG_DbIsEdited = 0x12E,
  MSG_DbIsChildOf = 0x12F,
  MSG_DbGetSLEnt = 0x130,
  MSG_DbIsExtInvalid = 0x131,
  MSG_DbSetExtInvalid = 0x132,
  MSG_DbGetAtrType = 0x133,
  MSG_DbFindAtr = 0x134,
  MSG_DbDelAtr = 0x135,
  MSG_DbSendAtrMsg = 0x136,
  MSG_DbFindEvent = 0x137,
  MSG_DbFindTag = 0x138,
  MSG_DbFindEventId = 0x139,
  MSG_DbAskHasContents = 0x13A,
  MSG_DbLastSL = 0x13B,
  MSG_DbLastMainSL = 0x13C,
  MSG_DbIsAtr = 0x13D,
  MSG_DbIsVisRef = 0x13E,
  MSG_DbSetVisRef = 0x13F,
  MSG_DbIsTempFlag = 0x140,
  MSG_DbSetTempFlag = 0x141,
  MSG_DbMoveToFirst = 0x142,
  MSG_DbMoveToLast = 0x143,
  MSG_DbFindToolbar = 0x144,
  // This id and the next lie in the IDbObject block, but their wrappers are on IDbList.
  MSG_DbListType = 0x145,
  MSG_DbListName = 0x146,
  MSG_DbIdText = 0x147,
  MSG_DbIsUsedFlag = 0x148,
  MSG_DbSetUsedFlag = 0x149,
  MSG_DbAppendSL = 0x14A,
  MSG_DbDragFrameOn = 0x164,
  MSG_DbDragFrameOff = 0x165,
  MSG_DbDragFrame = 0x166,
  MSG_DbResizeFrameOn = 0x167,
  MSG_DbResizeFrameOff = 0x168,
  MSG_DbResizeFrame = 0x169,
  MSG_DbPostChanges = 0x16A,
  MSG_DbAskIsSheet = 0x16B,
  MSG_DbAskSheetVis = 0x16C,
  MSG_DbAskSheetPrint = 0x16D,
  MSG_DbAskSheetLocked = 0x16E,
  // Masked, this id gives 0x200, MSGC_DB2, although its wrapper belongs to IDbObject. A handler
  // that sorts messages by class will not meet it under MSGC_DBOBJ.
  MSG_DbOType = 0x208,
};

// Argument records of the IDbObject wrappers.
struct MSGS_DbFindType {
  uint32_t type;
  uint32_t mask;
};
struct MSGS_DbSendMsg {
  uint32_t msg;
  // Aligned to 8, so four bytes of padding follow msg.
  void* arg;
};
struct MSGS_DbFindAtr {
  uint32_t type;
  IDbObject* after;
};
struct MSGS_DbSendAtrMsg {
  uint32_t type;
  uint32_t msg;
  // Here type and msg fill the first eight bytes, so arg lands at offset 8 without padding.
  void* arg;
};
struct MSGS_DbFindEvent {
  uint32_t event;
  IDbObject* after;
};
struct MSGS_DbFindTag {
  char16_t* tag;
  char16_t* value;
  IDbObject* after;
};
struct MSGS_DbFindEventId {
  uint32_t event;
  // Event and after lie where MSGS_DbFindEvent has them, at 0 and 8; id follows at 16, and padding
  // brings the record to 24 bytes.
  IDbObject* after;
  uint32_t id;  // after the pointer, not beside the event
};
// These checks pin the layout that sender and receiver must share. They also require 8-byte
// pointers: with 4-byte ones MSGS_DbSendMsg would be 8 bytes and the build would stop here.
static_assert(sizeof(MSGS_DbFindType) == 8);
static_assert(sizeof(MSGS_DbSendMsg) == 16 && offsetof(MSGS_DbSendMsg, arg) == 8);
static_assert(sizeof(MSGS_DbSendAtrMsg) == 16 && offsetof(MSGS_DbSendAtrMsg, arg) == 8);
static_assert(sizeof(MSGS_DbFindTag) == 24);
static_assert(offsetof(MSGS_DbFindEventId, id) == 16 && sizeof(MSGS_DbFindEventId) == 24);

// Adds neither data nor virtual functions, so what an object does with these calls depends wholly
// on its Msg. An id it ignores comes back as null, 0 or false, according to the wrapper.
class TARNC_API IDbObject : public IMObject {
 public:
  IDbObject* DbPrior() { return DbObj(MSG_DbPrior); }
  IDbObject* DbNext() { return DbObj(MSG_DbNext); }
  IDbObject* DbFirstSL() { return DbObj(MSG_DbFirstSL); }
  IDbObject* DbNextMain() { return DbObj(MSG_DbNextMain); }
  IDbObject* DbPriorMain() { return DbObj(MSG_DbPriorMain); }
  IDbObject* DbSLEnd() { return DbObj(MSG_DbSLEnd); }
  IDbObject* DbParent() { return DbObj(MSG_DbParent); }
  uint32_t DbId() { return AsU32(Msg(MSG_DbId, 0)); }
  bool DbIsErased() { return AsBool(Msg(MSG_DbIsErased, 0)); }
  bool DbIsSelected() { return AsBool(Msg(MSG_DbIsSelected, 0)); }
  // The argument travels as an IMObject pointer, so a handler must read it as IMObject* and only
  // then cast down.
  void DbInsNext(IMObject* p) { Msg(MSG_DbInsNext, MpPtr(p)); }
  void DbInsAfter(IMObject* p) { Msg(MSG_DbInsAfter, MpPtr(p)); }
  void DbInsBefore(IMObject* p) { Msg(MSG_DbInsBefore, MpPtr(p)); }
  IDbEnumObj* DbGetEnum() { return static_cast<IDbEnumObj*>(Msg(MSG_DbGetEnum, 0)); }
  void DbNeedSL() { Msg(MSG_DbNeedSL, 0); }
  void DbAppend(IMObject* p) { Msg(MSG_DbAppend, MpPtr(p)); }
  void DbRemove() { Msg(MSG_DbRemove, 0); }
  void DbDelSL() { Msg(MSG_DbDelSL, 0); }
  void DbSetSelectedSL(bool f) { Msg(MSG_DbSetSelectedSL, MpBool(f)); }
  void DbSetId(uint32_t id) { Msg(MSG_DbSetId, MpU32(id)); }
  void DbErase(bool f) { Msg(MSG_DbErase, MpBool(f)); }
  void DbSetErased(bool f) { Msg(MSG_DbSetErased, MpBool(f)); }
  void DbSetSelected(bool f) { Msg(MSG_DbSetSelected, MpBool(f)); }
  // The time comes back through the pointer. A receiver that ignores the message writes nothing,
  // so set the variable beforehand.
  void DbOTime(int64_t* pTime) { Msg(MSG_DbOTime, MpPtr(pTime)); }
  DROPRESULT DbDropSend(IMObject* p) { return AsInt(Msg(MSG_DbDropSend, MpPtr(p))); }
  DROPRESULT DbDropRcv(IMObject* p) { return AsInt(Msg(MSG_DbDropRcv, MpPtr(p))); }
  IDbObject* DbFindChildId(uint32_t id) { return static_cast<IDbObject*>(Msg(MSG_DbFindChildId, MpU32(id))); }
  IDbObject* DbFindChild(uint32_t type, uint32_t mask) {
    // The record lives on this stack frame and is gone once the wrapper returns. A receiver that
    // needs the values later must copy them, not keep the pointer; the same goes for the other
    // records built below.
    MSGS_DbFindType r{type, mask};
    return static_cast<IDbObject*>(Msg(MSG_DbFindChild, MpPtr(&r)));
  }
  IDbObject* DbFindParent(uint32_t type, uint32_t mask) {
    MSGS_DbFindType r{type, mask};
    return static_cast<IDbObject*>(Msg(MSG_DbFindParent, MpPtr(&r)));
  }
  bool DbSLEmpty() { return AsBool(Msg(MSG_DbSLEmpty, 0)); }
  // Two ids are in play: MSG_DbSendAll goes to this object, and msg travels inside the record with
  // its argument. No answer is returned.
  void DbSendAll(uint32_t msg, void* arg) {
    MSGS_DbSendMsg r{msg, arg};
    Msg(MSG_DbSendAll, MpPtr(&r));
  }
  bool DbIsTemp() { return AsBool(Msg(MSG_DbIsTemp, 0)); }
  void DbSetTemp(bool f) { Msg(MSG_DbSetTemp, MpBool(f)); }
  bool DbIsVisible() { return AsBool(Msg(MSG_DbIsVisible, 0)); }
  void DbSetVisible(bool f) { Msg(MSG_DbSetVisible, MpBool(f)); }
  bool DbIsUndoable() { return AsBool(Msg(MSG_DbIsUndoable, 0)); }
  void DbSetUndoable(bool f) { Msg(MSG_DbSetUndoable, MpBool(f)); }
  bool DbHasChanged() { return AsBool(Msg(MSG_DbHasChanged, 0)); }
  // Unlike the other flag setters here, this one hands the handler's answer back.
  bool DbSetChanged(bool f) { return AsBool(Msg(MSG_DbSetChanged, MpBool(f))); }
  void DbSendImmediate(uint32_t msg, void* arg) {
    MSGS_DbSendMsg r{msg, arg};
    Msg(MSG_DbSendImmediate, MpPtr(&r));
  }
  void DbSetEdited(bool f) { Msg(MSG_DbSetEdited, MpBool(f)); }
  bool DbIsEdited() { return AsBool(Msg(MSG_DbIsEdited, 0)); }
  void DbDebugScan() { Msg(MSG_DbDebugScan, 0); }
  bool DbHasSL() { return AsBool(Msg(MSG_DbHasSL, 0)); }
  // Null when the message is ignored, so test it before reading through it. The type is signed,
  // whereas ObjFlags answers an unsigned word.
  int16_t* DbFlagsPtr() { return static_cast<int16_t*>(Msg(MSG_DbFlagsPtr, 0)); }
  bool DbIsChildOf(IDbObject* p) { return AsBool(Msg(MSG_DbIsChildOf, MpPtr(p))); }
  IDbObject* DbGetSLEnt(uint32_t n) { return static_cast<IDbObject*>(Msg(MSG_DbGetSLEnt, MpU32(n))); }
  bool DbIsExtInvalid() { return AsBool(Msg(MSG_DbIsExtInvalid, 0)); }
  void DbSetExtInvalid(bool f) { Msg(MSG_DbSetExtInvalid, MpBool(f)); }
  uint32_t DbGetAtrType() { return AsU32(Msg(MSG_DbGetAtrType, 0)); }
  IAttribute* DbFindAtr(uint32_t type, IDbObject* after) {
    MSGS_DbFindAtr r{type, after};
    return static_cast<IAttribute*>(Msg(MSG_DbFindAtr, MpPtr(&r)));
  }
  void DbDelAtr(uint32_t type) { Msg(MSG_DbDelAtr, MpU32(type)); }
  // Returns the raw answer, since its meaning depends on msg; the caller decodes it with AsU32,
  // AsInt or AsBool.
  void* DbSendAtrMsg(uint32_t type, uint32_t msg, void* arg) {
    MSGS_DbSendAtrMsg r{type, msg, arg};
    return Msg(MSG_DbSendAtrMsg, MpPtr(&r));
  }
  IAttribute* DbFindEvent(uint32_t event, IDbObject* after) {
    MSGS_DbFindEvent r{event, after};
    return static_cast<IAttribute*>(Msg(MSG_DbFindEvent, MpPtr(&r)));
  }
  IAttribute* DbFindTag(char16_t* tag, char16_t* value, IDbObject* after) {
    MSGS_DbFindTag r{tag, value, after};
    return static_cast<IAttribute*>(Msg(MSG_DbFindTag, MpPtr(&r)));
  }
  IAttribute* DbFindEventId(uint32_t event, IDbObject* after, uint32_t id) {
    // Event and id have the same type, so swapping them compiles without complaint; keep the
    // record's order of event, after, id.
    MSGS_DbFindEventId r{event, after, id};
    return static_cast<IAttribute*>(Msg(MSG_DbFindEventId, MpPtr(&r)));
  }
  bool DbAskHasContents() { return AsBool(Msg(MSG_DbAskHasContents, 0)); }
  IDbObject* DbLastSL() { return DbObj(MSG_DbLastSL); }
  IDbObject* DbLastMainSL() { return DbObj(MSG_DbLastMainSL); }
  bool DbIsAtr() { return AsBool(Msg(MSG_DbIsAtr, 0)); }
  bool DbIsVisRef() { return AsBool(Msg(MSG_DbIsVisRef, 0)); }
  void DbSetVisRef(bool f) { Msg(MSG_DbSetVisRef, MpBool(f)); }
  bool DbIsTempFlag() { return AsBool(Msg(MSG_DbIsTempFlag, 0)); }
  // Clears the temporary mark; nothing in the system sets it through here.
  void DbSetTempFlag() { Msg(MSG_DbSetTempFlag, 0); }
  void DbMoveToFirst() { Msg(MSG_DbMoveToFirst, 0); }
  void DbMoveToLast() { Msg(MSG_DbMoveToLast, 0); }
  IAttribute* DbFindToolbar(char16_t* name) {
    // A single pointer needs no record: mp is the name itself, not the address of a structure.
    return static_cast<IAttribute*>(Msg(MSG_DbFindToolbar, MpPtr(name)));
  }
  char16_t* DbIdText() { return static_cast<char16_t*>(Msg(MSG_DbIdText, 0)); }
  bool DbIsUsedFlag() { return AsBool(Msg(MSG_DbIsUsedFlag, 0)); }
  void DbSetUsedFlag(bool f) { Msg(MSG_DbSetUsedFlag, MpBool(f)); }
  // Takes an IDbObject pointer where DbAppend takes an IMObject one, so the two handlers must read
  // their arguments with different types.
  void DbAppendSL(IDbObject* p) { Msg(MSG_DbAppendSL, MpPtr(p)); }
  void DbDragFrameOn() { Msg(MSG_DbDragFrameOn, 0); }
  void DbDragFrameOff() { Msg(MSG_DbDragFrameOff, 0); }
  bool DbDragFrame() { return AsBool(Msg(MSG_DbDragFrame, 0)); }
  void DbResizeFrameOn() { Msg(MSG_DbResizeFrameOn, 0); }
  void DbResizeFrameOff() { Msg(MSG_DbResizeFrameOff, 0); }
  bool DbResizeFrame() { return AsBool(Msg(MSG_DbResizeFrame, 0)); }
  void DbPostChanges() { Msg(MSG_DbPostChanges, 0); }
  bool DbAskIsSheet() { return AsBool(Msg(MSG_DbAskIsSheet, 0)); }
  bool DbAskSheetVis() { return AsBool(Msg(MSG_DbAskSheetVis, 0)); }
  bool DbAskSheetPrint() { return AsBool(Msg(MSG_DbAskSheetPrint, 0)); }
  bool DbAskSheetLocked() { return AsBool(Msg(MSG_DbAskSheetLocked, 0)); }
  uint32_t DbOType() { return AsU32(Msg(MSG_DbOType, 0)); }

 private:
  // Shared by the wrappers that send no argument and get an object back. The cast is unchecked, so
  // a handler must answer with an IDbObject pointer and not with that of another base.
  IDbObject* DbObj(MSGID id) { return static_cast<IDbObject*>(Msg(id, 0)); }
};

// ---------------------------------------------------------------------------
// IDbMasterList, IDbList, IDbEnumObj

enum : MSGID {
  MSG_DbMLOpNow = 0x301,
  MSG_DbMLMarkUndo = 0x302,
  MSG_DbMLUndo = 0x303,
  MSG_DbMLRollbackUndo = 0x304,
  MSG_DbMLRedo = 0x305,
  MSG_DbMLRedoAll = 0x306,
  MSG_DbMLFlip = 0x307,
  MSG_DbMLPurge = 0x308,
  MSG_DbMLMarkLimit = 0x309,
  MSG_DbMLNotifyErased = 0x30B,
  MSG_DbMLNotifyUnerased = 0x30C,
};

// Being an IDbObject as well, a master list can be sent ids from the 0x100 and 0x200 blocks
// besides its own 0x300 ones, and its Msg has to pass on those it does not handle.
class TARNC_API IDbMasterList : public IDbObject {
 public:
  uint32_t DbMLOpNow() { return AsU32(Msg(MSG_DbMLOpNow, 0)); }
  void DbMLMarkUndo() { Msg(MSG_DbMLMarkUndo, 0); }
  void DbMLUndo() { Msg(MSG_DbMLUndo, 0); }
  void DbMLRollbackUndo() { Msg(MSG_DbMLRollbackUndo, 0); }
  void DbMLRedo() { Msg(MSG_DbMLRedo, 0); }
  void DbMLRedoAll() { Msg(MSG_DbMLRedoAll, 0); }
  void DbMLFlip() { Msg(MSG_DbMLFlip, 0); }
  void DbMLPurge() { Msg(MSG_DbMLPurge, 0); }
  void DbMLMarkLimit() { Msg(MSG_DbMLMarkLimit, 0); }
  void DbMLNotifyErased() { Msg(MSG_DbMLNotifyErased, 0); }
  void DbMLNotifyUnerased() { Msg(MSG_DbMLNotifyUnerased, 0); }
};

// Both ids belong to the IDbObject block, so the message class alone does not tell a list from
// another database object.
class TARNC_API IDbList : public IDbObject {
 public:
  uint32_t DbListType() { return AsU32(Msg(MSG_DbListType, 0)); }
  char16_t* DbListName() { return static_cast<char16_t*>(Msg(MSG_DbListName, 0)); }
};

enum : MSGID {
  MSG_DbEnumNext = 0x401,
  MSG_DbEnumNested = 0x402,
  MSG_DbEnumErasedOk = 0x403,
  MSG_DbEnumSelected = 0x404,
  MSG_DbEnumRestart = 0x405,
  MSG_DbEnumOnlySheets = 0x406,
  MSG_DbEnumPrinting = 0x407,
};

// Derives from IMObject directly, so the IDbObject wrappers, and with them the walking and flag
// calls, do not apply to an enumerator.
class TARNC_API IDbEnumObj : public IMObject {
 public:
  // An object that ignores the message also gives null, so a loop that stops at null ends there
  // too.
  IDbObject* DbEnumNext() { return static_cast<IDbObject*>(Msg(MSG_DbEnumNext, 0)); }
  // Like the other settings below, it carries no argument and drops the answer, so the caller
  // cannot learn from it whether the enumerator accepted the setting.
  void DbEnumNested() { Msg(MSG_DbEnumNested, 0); }
  void DbEnumErasedOk() { Msg(MSG_DbEnumErasedOk, 0); }
  void DbEnumSelected() { Msg(MSG_DbEnumSelected, 0); }
  void DbEnumRestart() { Msg(MSG_DbEnumRestart, 0); }
  void DbEnumOnlySheets() { Msg(MSG_DbEnumOnlySheets, 0); }
  void DbEnumPrinting() { Msg(MSG_DbEnumPrinting, 0); }
};
