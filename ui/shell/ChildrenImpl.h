// Walking the direct children of a list object. The chain of database objects
// is flat: a list's children are followed by their own children and by the
// list's end marker, and then by whatever comes after the list.
#pragma once

#include "tarnc.h"

namespace shell {

// Calls f(child) for each direct child in order until f answers true; answers
// that child, or null.
template <class F>
IDbObject* FindChild(IDbObject* list, F f) {
  if (!list) return nullptr;
  IDbObject* end = list->DbSLEnd();
  if (!end) return nullptr;
  for (IDbObject* p = list->DbFirstSL(); p && p != end; p = p->DbNextMain())
    if (f(p)) return p;
  return nullptr;
}

}  // namespace shell
