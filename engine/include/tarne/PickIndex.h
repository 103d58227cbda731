// A spatial index that serves picks over one list of entities. It answers
// exactly what the list's linear hit test (MSG_EntHitTestSL) answers, the
// last object in list order that its own MSG_EntHitTest names, but sends
// MSG_EntHitTest only to the objects whose world box touches the world
// region the aperture may see, from the last one back, and stops at the
// first answer.
//
// The boxes are what each child sends a pick processor in bounds mode, in
// world units through the view's transformation stack; each pick mode keeps
// its own. A zoom or a pan keeps them: a pick maps its aperture into the
// world. They are built again at the next pick when the stack's matrix or
// the shown object changed, or when a list changed otherwise than the index
// follows (an entity destroyed, inserted, removed, moved in its list, made
// anywhere but at the list's end, or brought back when it was erased before
// the build). An entity made at the end of the list is appended; one erased
// keeps its place and is left out of picks until it is brought back. An
// announced change of shape (MSG_EntDataChanged, MSG_DbSetChanged,
// MSG_DbSetExtInvalid, MSG_DbSetVisible, MSG_EntInitAttr, and
// MSG_EntTransform when the base handles it) measures only the child of the
// list that holds the changed entity again. An entity class that changes its
// geometry without any of those calls Invalidate. A view that cannot map
// device points into the world, or one with perspective, gets the linear
// walk.
// A hit test that answers without sending geometry is asked at every pick;
// one that decides from the record's point alone, sending nothing, can be
// missed: a list of such entities keeps to its own MSG_EntHitTestSL.
//
// A list whose objects are not all entities of the entity base (their
// changes are not counted) is always walked, never indexed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "tarne/DbEntity.h"
#include "tarne/Export.h"

// The entity base's change count (user-interface thread).
TARNE_API uint64_t EntChangeCount();
// The part of it that is not an entity erased or brought back: what may
// change where entities lie or which of them a list holds.
TARNE_API uint64_t EntPlaceChangeCount();

// The order in which an index takes its list: the children, as the list's
// MSG_EntHitTestSL walks them; or as the list's enumerator answers them,
// each shown sheet standing for its objects and a hidden one for none (the
// order of a command's pick under the cursor).
enum class PickWalk : uint8_t { kChildren, kEnum };

class TARNE_API CPickIndex {
 public:
  // The list is not owned and outlives the index.
  explicit CPickIndex(IDbObject* list, PickWalk walk = PickWalk::kChildren);
  ~CPickIndex();
  CPickIndex(const CPickIndex&) = delete;
  CPickIndex& operator=(const CPickIndex&) = delete;

  // The answer of the list's MSG_EntHitTestSL for the record; a processor
  // that is not a pick processor gets the linear walk.
  void* HitTest(const MSGS_EntHitTest* r);
  // A command's pick: the last object in walk order that answers
  // MSG_EntIsVisible, is not `skip`, and whose hit test answers something
  // other than `skip`.
  void* HitTestVisible(const MSGS_EntHitTest* r, IMObject* skip);
  // Drops the boxes; the next pick rebuilds them.
  void Invalidate();
  // The number of children the index holds (0 before the first pick).
  size_t Size() const;
  // How many times the boxes were built.
  uint32_t Builds() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_p;
};
