/*
 * Answers the messages that box objects share by changing m_box and the text height, then sends
 * MSG_EntDataChanged to the object itself so that what depends on them can follow. What is not
 * answered here goes on to CVelLabelObj::Msg. Classes that hold other objects test a message with
 * IsHolderMsg and pass it to OnHolderMsg.
 */
#include "layout/BoxObj.h"

#include "entities/VelDim.h"
#include "entities/VelHelpersImpl.h"
#include "tables/TableMsgs.h"
#include "tarnc/MsgSend.h"

namespace veldb {

void* CVelBoxObj::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntScaleText:
      // A missing, zero or negative factor leaves the height alone, but the message still counts
      // as handled.
      if (const auto* f = MPARMPTR(const double*); f && *f > 0) m_txHeight *= *f;
      return IM_RTN_NOTHING;
    case MSG_EntGetInfo:
      if (const auto* r = MPARMPTR(const MSGS_EntGetInfo*);
          r && (r->code == EGI_ORG_PT || r->code == EGI_CEN_PT) && r->output) {
        *static_cast<GPOINT3D*>(r->output) = {m_box.origin.x, m_box.origin.y, 0.0};
        return RtnBool(true);
      }
      break;
    case MSG_EntGetPoint:
      if (const auto* r = MPARMPTR(const MSGS_EntGetPt*)) return RtnBool(m_box.Point(r->index, r->out));
      return RtnBool(false);
    case MSG_EntSnapToGrid:
      // The class mask limits the request: flags 7 under a mask of 3 snap origin and size and
      // leave the text height.
      if (const auto* r = MPARMPTR(const MSGS_EntSnapToGrid*))
        SnapBox(r->grid, r->flags & SnapMask(), &m_box, &m_txHeight);
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntResizeStart:
      return RtnBool(Resizer().Start(MPARMPTR(MOUSEPKT*), m_box, ppt3CsrGrid));
    case MSG_EntResizeTo:
      // Without a running resize the box is unchanged, so no change message is sent.
      if (Resizer().To(MPARMPTR(const GPOINT2D*), &m_box)) Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
  }
  return CVelLabelObj::Msg(idMsg, mp);
}

// Order has to come before Extents, which takes the origin as the top-left corner and would give
// swapped limits for a negative size.
void CVelBoxObj::BoxChanged(void* field) {
  m_box.Order();
  FontChanged(field);
  m_cache.box = m_box.Extents();
  m_cache.valid = 1;
}

void CVelBoxObj::CopyBoxTo(CVelBoxObj* c) const {
  c->m_box = m_box;
  CopyLabelTo(c);
}

void CVelBoxObj::Redraw() {
  MSGS_DocFileRedrawEnt r{this, 1};
  MsgTo(DocObj(), MSG_DocFileRedrawEnt, MpPtr(&r));
}

void CVelBoxObj::RepaintAll() { MsgTo(DocObj(), MSG_DocFileInvalidate, 0); }

// This list and the switch in OnHolderMsg must name the same messages: one listed only here would
// be swallowed with IM_RTN_NOTHING.
bool CVelBoxObj::IsHolderMsg(MSGID idMsg) {
  switch (idMsg) {
    case MSG_EntCanDropRcv:
    case MSG_EntHasContents:
    case MSG_EntClearText:
    case MSG_EntDfltRightClick:
    case MSG_EntDblClick:
    case MSG_DlgEntEdited:
    case MSG_DocFileLoaded:
      return true;
  }
  return false;
}

void* CVelBoxObj::OnHolderMsg(MSGID idMsg, MPPTR mp) {
  switch (idMsg) {
    case MSG_EntCanDropRcv:
      return RtnBool(true);
    case MSG_EntHasContents:
      return RtnBool(Ent()->DbHasSL());
    case MSG_EntClearText:
      return IM_RTN_NOTHING;
    case MSG_EntDfltRightClick:
      return OnDfltRightClick(MPARMPTR(MOUSEPKT*));
    case MSG_EntDblClick:
      // A read-only holder answers false without running the double-click handling.
      if (m_factory) return RtnBool(false);
      return RtnBool(AsBool(OnDblClick(MPARMPTR(MOUSEPKT*))));
    case MSG_DlgEntEdited:
      RepaintAll();
      return IM_RTN_NOTHING;
    case MSG_DocFileLoaded:
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
  }
  return IM_RTN_NOTHING;
}

}  // namespace veldb
