// The factories of the multi-line text controls, and their template
// factories: one control line, its head only.
#pragma once

#include <cstdint>
#include <new>

#include "tarnw/MakeMgr.h"
#include "tarnw/TextControls.h"

namespace textctl {

// Makes a T (a control with Complete() and ML()) and places it at `loc`; a
// control that could not get what it needs is released and the answer is
// null.
template <class T>
IMLTextCtl* Make(IControl* parent, uint32_t id, const CTRLLOC* loc, IStr* text) {
  auto* c = new (std::nothrow) T(parent, id, text);
  if (!c) return nullptr;
  if (!c->Complete()) {
    c->Release();
    return nullptr;
  }
  if (loc) c->Ctl()->CtlSetLoc(loc);
  return c->ML();
}

// Reads the control line's head and makes the control over a text of its
// own; the cursor moves past the line only when the control was made.
template <IMLTextCtl* (*MakeCtl)(IControl*, uint32_t, const CTRLLOC*, IStr*)>
IControl* FromTemplate(const char16_t** cursor, IControl** parent) {
  if (!cursor || !*cursor) return nullptr;
  const char16_t* p = *cursor;
  int32_t id = 0;
  CTRLLOC loc{};
  if (!MakeScanHead(&p, &id, &loc)) return nullptr;
  IMLTextCtl* c = MakeCtl(parent ? *parent : nullptr, static_cast<uint32_t>(id), &loc, nullptr);
  if (c) *cursor = p;
  return c;
}

}  // namespace textctl
