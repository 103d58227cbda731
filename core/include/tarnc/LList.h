// Small doubly linked rings of reference-counted nodes, apart from the
// database chain. A ring is closed by a head node; items carry a user pointer
// and may own a nested ring. The operations are virtual functions, not
// messages.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

class TARNC_API ILList : public IMObject {
 public:
  virtual void DeleteAll() = 0;
  virtual ILList* Next() = 0;
  virtual ILList* Prior() = 0;
  virtual ILList* Parent() = 0;
  virtual void InsAfter(ILList* pRef) = 0;
  virtual void InsBefore(ILList* pRef) = 0;
  virtual bool Remove() = 0;
  virtual bool Append(ILList* pNode) = 0;
  virtual bool Push(ILList* pNode) = 0;
  virtual ILList* Pop() = 0;
  virtual ILList* Pull() = 0;
  virtual ILList* MakeSL() = 0;
  virtual ILList* GetSL() = 0;
  virtual void DelSL() = 0;
  virtual bool AppendSL(ILList* pNode) = 0;
  virtual bool PushSL(ILList* pNode) = 0;
  virtual ILList* PopSL() = 0;
  virtual ILList* PullSL() = 0;
  virtual void SetObj(void* pObj) = 0;
  virtual void* GetObj() = 0;
};

class TARNC_API CLList : public ILList {
 public:
  // An item without object, linked to itself.
  CLList();
  ~CLList() override;

  void* Msg(MSGDISPATCH) override { return IM_RTN_IGNORED; }

  // The object of an item is freed with the global delete: it must come
  // from a scalar new of a type without a destructor of its own.
  void DeleteAll() override;
  ILList* Next() override;
  ILList* Prior() override;
  ILList* Parent() override { return m_pParent; }
  void InsAfter(ILList* pRef) override;
  void InsBefore(ILList* pRef) override;
  bool Remove() override;
  bool Append(ILList* pNode) override;
  bool Push(ILList* pNode) override;
  ILList* Pop() override;
  ILList* Pull() override;
  ILList* MakeSL() override;
  ILList* GetSL() override { return m_pSL; }
  void DelSL() override;
  bool AppendSL(ILList* pNode) override;
  bool PushSL(ILList* pNode) override;
  ILList* PopSL() override;
  ILList* PullSL() override;
  void SetObj(void* pObj) override { m_pObj = pObj; }
  void* GetObj() override { return m_pObj; }

  bool IsHead() const noexcept { return m_bHead; }

 protected:
  CLList* m_pNext;
  CLList* m_pPrior;
  CLList* m_pSL = nullptr;
  // An item's head, or the item that owns a sub-list head.
  CLList* m_pParent = nullptr;
  void* m_pObj = nullptr;
  bool m_bHead = false;

 private:
  struct HeadTag {};
  explicit CLList(HeadTag);
  friend ILList* MakeLList();
  friend ILList* MakeLLItem(void* pObj);

  static CLList* AsNode(ILList* p);
  // True when p is this node or lies in a ring under it.
  bool Holds(const CLList* p) const;
  // Links this item, or all items of this head, between the two.
  void SpliceBetween(CLList* pPrior, CLList* pNext, CLList* pParent);
  void Insert(ILList* pRef, bool bBefore);
};

// A new empty head, or null when memory runs out.
TARNC_API ILList* MakeLList();
// A new item holding the object, linked to itself, or null.
TARNC_API ILList* MakeLLItem(void* pObj);
