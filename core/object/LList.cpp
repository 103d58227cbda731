/*
 * Links items into rings closed by a head, where an empty head points to itself and an item may
 * carry a sublist that is a ring with a head of its own. Parent pointers lead from an item to its
 * head and from a sublist's head to the item carrying it, which lets an insertion detect that it
 * would put a node inside itself. A ring holds one reference to each item: inserting takes over
 * the caller's reference, and removing, popping or pulling hands it back without a release.
 */
#include "tarnc/LList.h"

#include <new>

CLList::CLList() : m_pNext(this), m_pPrior(this) {}

CLList::CLList(HeadTag) : m_pNext(this), m_pPrior(this), m_bHead(true) {}

CLList::~CLList() {
  if (m_bHead) {
    // The loop advances because each pass unlinks the first item: either Remove does it here, or
    // the item's own destructor does when the last reference goes.
    while (m_pNext != this) {
      CLList* p = m_pNext;
      // An item with other holders outlives the head: it leaves the ring.
      if (p->RefCount() > 1) p->Remove();
      p->Release();
    }
  }
  DelSL();
  if (!m_bHead && m_pNext) Remove();
}

ILList* MakeLList() { return new (std::nothrow) CLList(CLList::HeadTag{}); }

ILList* MakeLLItem(void* pObj) {
  auto* p = new (std::nothrow) CLList;
  if (p) p->m_pObj = pObj;
  return p;
}

CLList* CLList::AsNode(ILList* p) { return p ? dynamic_cast<CLList*>(p) : nullptr; }

bool CLList::Holds(const CLList* p) const {
  for (; p; p = p->m_pParent) {
    if (p == this) return true;
  }
  return false;
}

// Frees the payloads as well, with plain operator delete, so they must come from operator new and
// no destructor runs for them. It ends by giving up a reference to this node, which may be gone on
// return.
void CLList::DeleteAll() {
  if (m_bHead) {
    while (m_pNext != this) {
      CLList* p = m_pNext;
      if (p->RefCount() > 1) p->Remove();
      p->DeleteAll();
    }
  }
  if (CLList* pSL = m_pSL) {
    // Detached before it is deleted, so that the destructor run by the closing Release doesn't
    // release the sublist a second time.
    m_pSL = nullptr;
    pSL->m_pParent = nullptr;
    pSL->DeleteAll();
  }
  if (m_pObj) {
    ::operator delete(m_pObj);
    m_pObj = nullptr;
  }
  Release();
}

// The head stands for both ends: asked on the head this gives the first item, and on the last item
// it gives null.
ILList* CLList::Next() {
  if (m_bHead) return m_pNext != this ? m_pNext : nullptr;
  CLList* p = m_pNext;
  return (p && p != this && !p->m_bHead) ? p : nullptr;
}

ILList* CLList::Prior() {
  if (m_bHead) return m_pPrior != this ? m_pPrior : nullptr;
  CLList* p = m_pPrior;
  return (p && p != this && !p->m_bHead) ? p : nullptr;
}

// A head hands over its whole contents and is left empty, each item getting the new parent; an
// item moves alone. The caller must already have cut an item out of its old ring.
void CLList::SpliceBetween(CLList* pPrior, CLList* pNext, CLList* pParent) {
  CLList* pFirst = this;
  CLList* pLast = this;
  if (m_bHead) {
    if (m_pNext == this) return;
    pFirst = m_pNext;
    pLast = m_pPrior;
    for (CLList* p = pFirst; p != this; p = p->m_pNext) p->m_pParent = pParent;
    m_pNext = m_pPrior = this;
  } else {
    m_pParent = pParent;
  }
  pFirst->m_pPrior = pPrior;
  pLast->m_pNext = pNext;
  pPrior->m_pNext = pFirst;
  pNext->m_pPrior = pLast;
}

void CLList::Insert(ILList* pRefNode, bool bBefore) {
  CLList* pRef = AsNode(pRefNode);
  // A node cannot go next to itself or into a ring it holds; a removed node
  // is in no ring to go into.
  if (!pRef || Holds(pRef) || !pRef->m_pNext) return;
  if (!m_bHead && m_pNext) {
    // Cut out of the old ring first; the ring's reference moves along.
    m_pPrior->m_pNext = m_pNext;
    m_pNext->m_pPrior = m_pPrior;
  }
  // The neighbours are read after the cut above, so moving an item next to one it already adjoins
  // works.
  CLList* pParent = pRef->m_bHead ? pRef : pRef->m_pParent;
  if (bBefore) {
    SpliceBetween(pRef->m_pPrior, pRef, pParent);
  } else {
    SpliceBetween(pRef, pRef->m_pNext, pParent);
  }
}

void CLList::InsAfter(ILList* pRef) { Insert(pRef, false); }

void CLList::InsBefore(ILList* pRef) { Insert(pRef, true); }

bool CLList::Remove() {
  if (m_bHead) return false;
  if (m_pNext) {
    m_pPrior->m_pNext = m_pNext;
    m_pNext->m_pPrior = m_pPrior;
  }
  // Null links mark a node that is in no ring, which Insert tests for in its reference node. A
  // fresh item points to itself instead.
  m_pNext = m_pPrior = nullptr;
  m_pParent = nullptr;
  return true;
}

bool CLList::Append(ILList* pNode) {
  if (!m_bHead || !pNode) return false;
  pNode->InsBefore(this);
  return true;
}

bool CLList::Push(ILList* pNode) {
  if (!m_bHead || !pNode) return false;
  pNode->InsAfter(this);
  return true;
}

ILList* CLList::Pop() {
  if (!m_bHead || m_pNext == this) return nullptr;
  CLList* p = m_pNext;
  p->Remove();
  return p;
}

ILList* CLList::Pull() {
  if (!m_bHead || m_pPrior == this) return nullptr;
  CLList* p = m_pPrior;
  p->Remove();
  return p;
}

// Makes the sublist on first use and answers the same one afterwards.
ILList* CLList::MakeSL() {
  if (!m_pSL) m_pSL = new (std::nothrow) CLList(HeadTag{});
  if (!m_pSL) return nullptr;
  m_pSL->m_pParent = this;
  return m_pSL;
}

void CLList::DelSL() {
  if (CLList* pSL = m_pSL) {
    m_pSL = nullptr;
    pSL->m_pParent = nullptr;
    pSL->Release();
  }
}

bool CLList::AppendSL(ILList* pNode) {
  ILList* pSL = MakeSL();
  return pSL && pSL->Append(pNode);
}

bool CLList::PushSL(ILList* pNode) {
  ILList* pSL = MakeSL();
  return pSL && pSL->Push(pNode);
}

ILList* CLList::PopSL() { return m_pSL ? m_pSL->Pop() : nullptr; }

ILList* CLList::PullSL() { return m_pSL ? m_pSL->Pull() : nullptr; }
