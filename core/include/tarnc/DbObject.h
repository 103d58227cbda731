// The database object: the base of everything that lives in an object list.
//
// All database objects that belong to a list form one flat, doubly linked
// chain rooted at the master list. An object with a sub-list occupies a span:
// itself, its children (each followed by its own span), then its sub-list end
// marker. Birth and death operation numbers let the master list undo and redo
// without an action log.
#pragma once

#include <cstdint>

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

class IStr;
namespace dbnotes {
struct Records;
}

// Flag bits of a database object's flags word.
enum DBFLAG : uint16_t {
  DBF_ERASED = 0x0001,
  DBF_SELECTED = 0x0002,
  DBF_TEMP = 0x0004,
  DBF_UNDOABLE = 0x0008,
  DBF_EDITED = 0x0010,
  DBF_VISIBLE = 0x0020,
  DBF_DRAGFRAME = 0x0040,
  DBF_RESIZEFRAME = 0x0080,
  DBF_CHANGED = 0x0100,
  DBF_TEMPFLAG = 0x0200,
  DBF_EXTINVALID = 0x0400,
  DBF_VISREF = 0x0800,
  DBF_USED = 0x1000,
};

// Answers of MSG_DbOType for the object model's own kinds. Objects that
// enumerators return answer DBOT_LISTED or more.
enum DBOTYPE : uint32_t {
  DBOT_PLAIN = 0,
  DBOT_MASTERLIST = 1,
  DBOT_SLMARKER = 2,
  DBOT_SCANMARKER = 3,
  DBOT_LISTED = 0x10000,
};

// Attribute types of the children of an entity.
enum DBATRTYPE : uint32_t {
  DBATR_NONE = 0,
  DBATR_TOOLTIP = 1,
  DBATR_NOTIFY = 2,
  DBATR_LINKREF = 3,
  DBATR_EVENT = 4,
  DBATR_TAG = 5,
  DBATR_TOOLBAR = 6,
};

// Operation number of an object that was never erased.
constexpr uint16_t DBOP_NEVER = 0xFFFF;

// What the attribute searches ask of attributes.
enum : MSGID {
  MSG_AtrGetRefId = 0x2944,  // answers the reference id of an event attribute
  MSG_AtrGetEvent = 0x29CA,  // answers the event type of an event attribute
  MSG_AtrMatch = 0x29CD,     // MSGS_AtrMatch*; nonzero when a tag or toolbar attribute matches
};

struct MSGS_AtrMatch {
  char16_t* name;
  char16_t* value;  // null matches any value
};
static_assert(sizeof(MSGS_AtrMatch) == 16 && offsetof(MSGS_AtrMatch, value) == 8);

class TARNC_API CDbObject : public IDbObject {
 public:
  // Made as the parent's last child when a parent is given.
  CDbObject(IMObject* pParent, uint32_t id);
  ~CDbObject() override;

  void* Msg(MSGDISPATCH) override;

  // The master list's current operation number; 0 while there is none.
  static uint16_t OpNow();
  // The object as a database object, or null when it is none.
  static CDbObject* AsDbObject(IMObject* p);

 protected:
  // Cut the object (with its span) out of the chain; the parent stays.
  void Unlink();
  // Put the object (with its span) between the two.
  void Link(CDbObject* pPrior, CDbObject* pNext);
  // The last object of the span: the end marker, or the object itself.
  CDbObject* SpanEnd() noexcept { return m_pSLEnd ? m_pSLEnd : this; }
  // True when p is this object or lies inside its span.
  bool SpanHolds(IMObject* p);
  // Releases an object that a list drops. One that still has other holders
  // is taken out of the chain first, so the list never meets it again.
  static void ReleaseLinked(CDbObject* p);

  // Text fields of attribute and entity records: UTF-16 with a terminator.
  static uint32_t SizeText(IStr* pStr);
  static bool LoadText(const uint8_t*& pCur, const uint8_t* pEnd, IStr* pStr);
  static bool SaveText(uint8_t*& pCur, const uint8_t* pEnd, IStr* pStr);
  void OnInternalErase(bool bErase);

  void* OnFirstSL();
  void* OnNextMain();
  void* OnPriorMain();
  void* OnInsert(IMObject* pRef, MSGID where);
  void* OnGetEnum();
  void* OnNeedSL();
  void* OnAppend(IMObject* pObj);
  void* OnRemove();
  void* OnDelSL();
  void* OnSetSelectedSL(bool bSel);
  void* OnErase(bool bErase);
  void* OnOTime(int64_t* pTime);
  void* OnDropSend(IMObject* pTarget);
  void* OnDropRcv(IMObject* pObj);
  void* OnFindChildId(uint32_t id);
  void* OnFindChild(const MSGS_DbFindType* p);
  void* OnFindParent(const MSGS_DbFindType* p);
  void* OnSLEmpty();
  void* OnSendAll(const MSGS_DbSendMsg* p);
  void* OnSetChanged(bool bChanged);
  void* OnSendImmediate(const MSGS_DbSendMsg* p);
  void* OnDebugScan();
  void* OnHasSL();
  void* OnIsChildOf(IMObject* pAncestor);
  void* OnGetSLEnt(uint32_t n);
  void* OnFindAtr(const MSGS_DbFindAtr* p);
  void* OnDelAtr(uint32_t type);
  void* OnSendAtrMsg(const MSGS_DbSendAtrMsg* p);
  void* OnFindEvent(const MSGS_DbFindEvent* p);
  void* OnFindTag(const MSGS_DbFindTag* p);
  void* OnFindEventId(const MSGS_DbFindEventId* p);
  void* OnAskHasContents();
  void* OnLastSL();
  void* OnLastMainSL();
  void* OnMoveToFirst();
  void* OnMoveToLast();
  void* OnFindToolbar(char16_t* pName);
  void* OnAppendSL(IMObject* pSource);
  void* OnPurge();

 private:
  // The object's record of what the selected objects and the stamp index
  // keep of it (object/DbNotesImpl.h), one past its index; 0 while it has
  // none. Declared first, it fills the base's tail padding.
  uint32_t m_nNotes = 0;

 protected:
  CDbObject* m_pPrior = nullptr;
  CDbObject* m_pNext = nullptr;
  CDbObject* m_pSLEnd = nullptr;
  IMObject* m_pParent = nullptr;
  uint32_t m_nAtrType = DBATR_NONE;
  uint32_t m_nId = 0;
  uint16_t m_wBirth = 0;
  uint16_t m_wDeath = DBOP_NEVER;

 private:
  void* FlagQuery(uint16_t bit) const noexcept { return RtnBool((m_wFlags & bit) != 0); }
  void* FlagSet(uint16_t bit, bool on) noexcept;
  // Releases the children, passing over scan markers, then the end marker.
  void ReleaseSubList();
  // The direct child after pAfter (or the first one), scan markers passed over.
  CDbObject* DirectChildFrom(IDbObject* pAfter);
  CDbObject* NextDirectChild(CDbObject* p);
  CDbObject* DirectFrom(CDbObject* p);
  // Stamps the birth of an object that has none and puts it after pPrior.
  void MoveNext(CDbObject* pRef);

  friend class CDbMasterList;
  friend class CDbEnumObj;
  friend struct dbnotes::Records;
};
