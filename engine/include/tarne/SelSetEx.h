// Extended selection sets: a document's selection set with the operations
// that editing commands run on the whole of it while they drag it:
// highlight, draw under a transform, move, copy, erase, and previews of
// transformed copies that the command makes itself. Every other message of
// the set block goes to the wrapped set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarne/Export.h"

class IGeoProc;

enum : MSGID {
  MSG_SSHighlight = 10340,     //
  MSG_SSDrawMoved = 10341,     // MSGS_SSDraw*
  MSG_SSMoveAll = 10342,       // const TMATD*
  MSG_SSMoveEnt = 10343,       // IEntity*
  MSG_SSUnhighlight = 10344,   //
  MSG_SSCopyStart = 10345,     //
  MSG_SSDrawCopies = 10346,    // MSGS_SSDraw*
  MSG_SSCopyAll = 10347,       // const TMATD*
  MSG_SSCopyEnt = 10348,       // IEntity*
  MSG_SSDeselectAll = 10349,   //
  MSG_SSEraseAll = 10350,      //
  MSG_SSDrawPreview = 10351,   // MSGS_SSDrawPreview*
  MSG_SSApplyCopies = 10352,   // MSGS_SSApplyCopies*
  MSG_SSTransformEnt = 10353,  // MSGS_SSTransformEnt*, to the command that makes the copies
  MSG_SSDone = 10354,          //
};
static_assert((MSG_SSHighlight & MSGC_MASK) == MSGC_SS && (MSG_SSDone & MSGC_MASK) == MSGC_SS);

struct MSGS_SSDraw {
  IGeoProc* gp;
  const TMATD* matrix;
};
struct MSGS_SSDrawPreview {
  IMObject* maker;  // answers MSG_SSTransformEnt
  IMObject* view;   // draws each copy, or null
};
struct MSGS_SSApplyCopies {
  IMObject* maker;
  uint32_t eraseSources;
  uint32_t pad;
};
struct MSGS_SSTransformEnt {
  IMObject* entity;
  ISelSet* copies;  // the maker adds the entity's transformed copy here
};
static_assert(sizeof(MSGS_SSDraw) == 16 && offsetof(MSGS_SSDraw, matrix) == 8);
static_assert(sizeof(MSGS_SSDrawPreview) == 16 && offsetof(MSGS_SSDrawPreview, view) == 8);
static_assert(sizeof(MSGS_SSApplyCopies) == 16 && offsetof(MSGS_SSApplyCopies, eraseSources) == 8);
static_assert(sizeof(MSGS_SSTransformEnt) == 16 && offsetof(MSGS_SSTransformEnt, copies) == 8);

class ISelSetEx : public IMObject {};

// A new extended set over set (a new empty set of the document when null);
// it takes over the caller's reference to the set. Null when memory ran out.
TARNE_API ISelSetEx* MakeSelSetEx(IDocFile* doc, ISelSet* set);
