// Enumerators over ranges of the chain, and the two marker kinds.
//
// An enumerator keeps its position as a scan marker linked into the chain
// itself, so the caller may erase, move or release the object it was just
// given, or add objects, and the walk goes on from the marker.
#pragma once

#include "tarnc/DbObject.h"
#include "tarnc/Export.h"

// Closes a sub-list; its parent is the object whose sub-list it closes.
class TARNC_API CDbSLMarker : public CDbObject {
 public:
  CDbSLMarker() : CDbObject(nullptr, 0) {}
  CDbSLMarker(IMObject* pParent, uint32_t id) : CDbObject(pParent, id) {}
  void* Msg(MSGDISPATCH) override;
};

// An enumerator's position, owned by its enumerator.
class TARNC_API CDbScanMarker : public CDbObject {
 public:
  CDbScanMarker() : CDbObject(nullptr, 0) {}
  CDbScanMarker(IMObject* pParent, uint32_t id) : CDbObject(pParent, id) {}
  void* Msg(MSGDISPATCH) override;
};

class TARNC_API CDbEnumObj : public IDbEnumObj {
 public:
  // Takes over the marker, which already stands directly before first.
  CDbEnumObj(CDbObject* pFirst, CDbObject* pLast, CDbObject* pMarker, CDbObject* pOwner);
  ~CDbEnumObj() override;

  void* Msg(MSGDISPATCH) override;

 protected:
  void* OnNext();
  void* OnRestart();

 private:
  // The marker goes directly after p, or after p's whole span.
  void MoveAfter(CDbObject* p);
  void MoveAfterSpan(CDbObject* p);

  CDbObject* m_pFirst;
  CDbObject* m_pLast;
  CDbObject* m_pMarker;
  // The object whose children the range covers from the first on, or null.
  CDbObject* m_pOwner;
  bool m_bDone = false;
  bool m_bNested = false;
  bool m_bErasedOk = false;
  bool m_bSelected = false;
  bool m_bOnlySheets = false;
  bool m_bPrinting = false;
};

// New markers without parent or links; null when memory runs out.
TARNC_API IMObject* DbMakeSLMarker();
TARNC_API IMObject* DbMakeScanMarker();
// An enumerator from first up to last (usually an end marker), or null.
TARNC_API IDbEnumObj* DbMakeEnumObj(IMObject* pFirst, IMObject* pLast);
// An enumerator over everything under the master list, or null.
TARNC_API IDbEnumObj* DbMakeEnumObjAll();
