/*
 * Draws titles and answers the messages common to objects with a text. A message is offered to
 * FillMsg first, then to the switch here, and last to CVelEntity::Msg. The font is kept as an id
 * together with the entry found for it, and the entry is dropped when the id may have changed.
 */
#include "layout/LabelObj.h"

#include "entities/VelDim.h"
#include "entities/VelHelpersImpl.h"
#include "layout/BoxGeom.h"
#include "tables/TableMsgs.h"
#include "tarnc/MsgSend.h"
#include "tarne/GTextEdit.h"

namespace veldb {

void DrawTitle(IGeoProc* gp, IMObject* font, double height, IStr* text, const GPOINT2D box[2],
               uint32_t justify, bool editing) {
  // The text box aligns 0 by the text's direction, 1 centred, 2 right.
  const int32_t align = justify == kJustCentre ? 1 : justify == kJustRight ? 2 : 0;
  // While editing without a text editor object, the title is still drawn as a plain text box.
  if (editing && pgp[hTextEdit]) {
    MSGS_GTEDraw d{gp, font, height, text, box, 0, align};
    pgp[hTextEdit]->Msg(MSG_GTEDraw, MpPtr(&d));
    return;
  }
  MSGS_GPTextBox t{font, height, text, box, nullptr, nullptr, nullptr, nullptr, align, 0};
  AsObj(gp)->Msg(MSG_GPTextBox, MpPtr(&t));
}

// During construction this call reaches CVelLabelObj::Msg and not a derived class's override, so
// derived classes cannot take part in it.
CVelLabelObj::CVelLabelObj(IDocFile* doc, IEntity* parent, double textHeight)
    : CVelEntity(doc, parent), m_txHeight(textHeight) {
  // The fill record exists now, so the current attributes reach it too.
  Msg(MSG_EntInitAttr, 0);
  // Set after the attributes, so the document's colour replaces a text colour they may have
  // brought.
  m_textColor = AsU32(MsgTo(DocObj(), MSG_EntGetColor, kRoleTextL));
}

void* CVelLabelObj::Msg(MSGDISPATCH) {
  if (void* answer = nullptr; FillMsg(idMsg, mp, m_fill, &answer)) return answer;
  switch (idMsg) {
    case MSG_EntGetColor:
      // Only the text role is kept here; other roles go on to the base class.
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
    case MSG_EntGetExtCache:
      return m_cache.Answer();
    case MSG_GTEEditStart:
      m_editing = 1;
      return IM_RTN_NOTHING;
    case MSG_GTEEditEnd:
      m_editing = 0;
      return IM_RTN_NOTHING;
    // The entry belongs to the old id, so it is dropped and looked up again on the next use. The
    // case breaks instead of returning so that the base class also sees the merge.
    case MSG_EntMergeIds:
      m_font = RehomeFontId(MPARMPTR(IMObject*), DocObj(), m_font);
      m_gfont = nullptr;
      break;
  }
  return CVelEntity::Msg(idMsg, mp);
}

IMObject* CVelLabelObj::FontEntry() { return BoxFontEntry(DocObj(), &m_font, &m_gfont); }

// The found font entry, the extents cache and the editing mark are not copied and stay the
// target's own.
void CVelLabelObj::CopyLabelTo(CVelLabelObj* c) const {
  c->m_fill = m_fill;
  c->m_textColor = m_textColor;
  c->m_font = m_font;
  c->m_txHeight = m_txHeight;
  c->m_factory = m_factory;
}

}  // namespace veldb
