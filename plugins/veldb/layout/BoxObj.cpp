#include "layout/BoxObj.h"

#include "entities/VelDim.h"
#include "entities/VelPeersImpl.h"
#include "tables/TableMsgs.h"

namespace veldb {

CVelBoxObj::CVelBoxObj(IDocFile* doc, IEntity* parent, double textHeight)
    : CVelEntity(doc, parent), m_txHeight(textHeight) {
  // The fill record exists now, so the current attributes reach it too.
  Msg(MSG_EntInitAttr, 0);
  m_textColor = AsU32(velpeer::ToObj(DocObj(), MSG_EntGetColor, kRoleTextL));
}

void* CVelBoxObj::Msg(MSGDISPATCH) {
  if (void* answer = nullptr; FillMsg(idMsg, mp, m_fill, &answer)) return answer;
  switch (idMsg) {
    case MSG_EntGetColor:
      if (static_cast<int32_t>(mp) == kRoleTextL) return RtnU32(m_textColor);
      break;
    case MSG_EntSetColor:
      if (const auto* r = MPARMPTR(const MSGS_EntSetColor*); r && r->role == kRoleTextL) {
        m_textColor = r->color;
        return IM_RTN_NOTHING;
      }
      break;
    case MSG_EntSetReadOnly:
      m_factory = mp ? 1 : 0;
      return IM_RTN_NOTHING;
    case MSG_EntIsReadOnly:
      return RtnBool(m_factory != 0);
    case MSG_EntHasText:
      return RtnBool(true);
    case MSG_EntScaleText:
      if (const auto* f = MPARMPTR(const double*); f && *f > 0) m_txHeight *= *f;
      return IM_RTN_NOTHING;
    case MSG_EntGetExtCache:
      return m_cache.Answer();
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
      if (const auto* r = MPARMPTR(const MSGS_EntSnapToGrid*))
        SnapBox(r->grid, r->flags & SnapMask(), &m_box, &m_txHeight);
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntResizeStart:
      return RtnBool(Resizer().Start(MPARMPTR(MOUSEPKT*), m_box, ppt3CsrGrid));
    case MSG_EntResizeTo:
      if (Resizer().To(MPARMPTR(const GPOINT2D*), &m_box)) Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_GTEEditStart:
      m_editing = 1;
      return IM_RTN_NOTHING;
    case MSG_GTEEditEnd:
      m_editing = 0;
      return IM_RTN_NOTHING;
    case MSG_EntMergeIds:
      m_font = RehomeFontId(MPARMPTR(IMObject*), DocObj(), m_font);
      m_gfont = nullptr;
      break;
  }
  return CVelEntity::Msg(idMsg, mp);
}

void CVelBoxObj::BoxChanged(void* field) {
  m_box.Order();
  if (field == &m_font) m_gfont = nullptr;
  m_cache.box = m_box.Extents();
  m_cache.valid = 1;
}

IMObject* CVelBoxObj::FontEntry() { return BoxFontEntry(DocObj(), &m_font, &m_gfont); }

void CVelBoxObj::CopyBoxTo(CVelBoxObj* c) const {
  c->m_box = m_box;
  c->m_fill = m_fill;
  c->m_textColor = m_textColor;
  c->m_font = m_font;
  c->m_txHeight = m_txHeight;
  c->m_factory = m_factory;
}

void CVelBoxObj::Redraw() {
  velpeer::MSGS_DocFileRedrawEnt r{this, 1};
  velpeer::ToObj(DocObj(), velpeer::MSG_DocFileRedrawEnt, MpPtr(&r));
}

void CVelBoxObj::RepaintAll() { velpeer::ToObj(DocObj(), velpeer::MSG_DocFileInvalidate, 0); }

bool CVelBoxObj::IsHolderMsg(MSGID idMsg) {
  switch (idMsg) {
    case MSG_EntCanDropRcv:
    case MSG_EntHasContents:
    case MSG_EntClearText:
    case MSG_EntDfltRightClick:
    case MSG_EntDblClick:
    case MSG_DlgEntEdited:
    case MSG_DocFileLoadedL:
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
      if (m_factory) return RtnBool(false);
      return RtnBool(AsBool(OnDblClick(MPARMPTR(MOUSEPKT*))));
    case MSG_DlgEntEdited:
      RepaintAll();
      return IM_RTN_NOTHING;
    case MSG_DocFileLoadedL:
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
  }
  return IM_RTN_NOTHING;
}

}  // namespace veldb
