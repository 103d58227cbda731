/*
 * Implements what a titled box adds to its base: copying, transforming, the first drawing steps,
 * the title's record fields and their attribute reports. A derived class calls these helpers from
 * its own message handler and record methods. In a record the style comes before the title text,
 * and ReadTitle sets off the recomputation once the fields are in.
 */
#include "layout/TitledBox.h"

#include "entities/VelHelpersImpl.h"
#include "tarnc/GMatrix.h"
#include "tarnc/MsgSend.h"
#include "tarnc/PaletteMgr.h"

namespace veldb {
namespace {
// The names are separated by NULs and pair by position with kJustValues, so a new name needs its
// value at the same place, before the closing -1.
const char16_t kJustNames[] = u"auto\0left\0right\0center\0";
const int32_t kJustValues[] = {0, 1, 2, 3, -1};
const char16_t kFormatNames[] = u"none\0standard\0";
const int32_t kFormatValues[] = {0, 1, -1};
}  // namespace

void CVelTitledBox::CopyTitledTo(CVelTitledBox* c) const {
  CopyBoxTo(c);
  c->m_title.Set(m_title.Get());
  c->m_margin = m_margin;
  c->m_txFlags = m_txFlags;
  c->m_outline = m_outline;
  c->m_showMargin = m_showMargin;
  c->m_showTitle = m_showTitle;
  c->m_justify = m_justify;
  c->m_titleFormat = m_titleFormat;
}

void CVelTitledBox::TransformTitled(const TMATD* tm) {
  TFormP2(tm, &m_box.origin);
  // Takes w and h together as one GSIZE2, so the two must stay adjacent in the box.
  TFormSZ2(tm, reinterpret_cast<GSIZE2*>(&m_box.w));
  TFormSZ2(tm, &m_margin);
  TFormD(tm, 0.0, 1.0, 0.0, &m_txHeight);
}

bool CVelTitledBox::DrawsBody(IGeoProc* gp, GPRECT2* rect) {
  if (!gp || SOWinDraw(gp) || !AsBool(Msg(MSG_EntSetDrawAttrs, MpPtr(gp)))) return false;
  IMObject* p = AsObj(gp);
  *rect = m_box.Rect();
  if (Ent()->DbIsErased()) {
    p->Msg(MSG_GPFillRect2, MpPtr(rect));
    return false;
  }
  // The erased and pick branches draw what they need themselves and answer false, so the caller
  // adds nothing to them.
  if (gp->GPIsPick() || gp->GPIsExtents()) {
    p->Msg(MSG_GPRect2, MpPtr(rect));
    return false;
  }
  return !IsOutside(gp, m_cache);
}

void CVelTitledBox::DrawMargin(IMObject* p) {
  const uint32_t alt = AsU32(MsgSlot(hPaletteMgr, MSG_PalAltColor, m_props.color));
  p->Msg(MSG_GPSetLColor, alt | 0x80000000u);
  // The origin is the top left corner and y grows upwards. A 2 by 1 box at (0, 0) with margins 0.1
  // and 0.05 gets a frame at (0.1, -0.05) of 1.8 by 0.9.
  GPRECT2 margin{m_box.origin.x + m_margin.width, m_box.origin.y - m_margin.height,
                 m_box.w - 2 * m_margin.width, m_box.h - 2 * m_margin.height};
  p->Msg(MSG_GPRect2, MpPtr(&margin));
}

void CVelTitledBox::ReadTitleStyle(CBDScan& c) {
  m_justify = c.Read8();
  m_titleFormat = c.Read8();
  m_font = c.Read32();
}

void CVelTitledBox::WriteTitleStyle(RecWriter& w) const {
  w.Put8(m_justify);
  w.Put8(m_titleFormat);
  w.Put32(m_font);
}

bool CVelTitledBox::ReadTitle(CBDScan& c, uint32_t version) {
  std::u16string title;
  if (c.Failed() || !ReadText(c, version, &title)) return false;
  m_title.Set(title);
  // Sent after the title is stored, because the object's derived data must be computed from the
  // fields just read.
  Msg(MSG_EntDataChanged, MpPtr(&m_font));
  return true;
}

void CVelTitledBox::WriteTitle(RecWriter& w, uint32_t version) const {
  WriteRecStr(w, version, m_title.Get());
  w.PutZeros(3);
}

void CVelTitledBox::ReportTitleStyle(MDPARM* p, IMetadata* svc) {
  Report(p, svc, u"txcolor", &m_textColor, ENTDATA_COLOR);
  Report(p, svc, u"txflags", &m_txFlags, ENTDATA_HEX);
  Report(p, svc, u"font", &m_font, ENTDATA_FONTID);
  Report(p, svc, u"justify", &m_justify, ENTDATA_ENUM, kJustValues, kJustNames);
  Report(p, svc, u"title_format", &m_titleFormat, ENTDATA_ENUM, kFormatValues, kFormatNames);
}

}  // namespace veldb
