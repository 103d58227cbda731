/*
 * Lists sheet names in columns inside a box and turns a click into a change of the current sheet.
 * A data change works out the list area from the box and margins; a draw splits that area into
 * rows and columns and keeps the result in m_layout. A click needs both earlier steps: the hit
 * test stores the point, and OnClick looks it up in the layout of the last draw. Drawing and
 * clicking both number their entries by the order of ListedSheets.
 */
#include "layout/VelIndex.h"

#include <cmath>

#include "doc/DocFileMsgs.h"
#include "entities/VelHelpersImpl.h"
#include "tarnc/GMatrix.h"
#include "tarnc/MsgSend.h"

namespace veldb {
namespace {
BoxResize g_indexResize;
// The names are separated by zero characters and stand in the same order as the values below,
// which end with -1.
const char16_t kVelIndexJustNames[] = u"auto\0left\0right\0center\0";
const int32_t kVelIndexJustValues[] = {0, 1, 2, 3, -1};
const char16_t kTypeNames[] = u"sheets\0";
const int32_t kTypeValues[] = {0, -1};
}  // namespace

CVelIndex::CVelIndex(IDocFile* doc, IEntity* parent) : CVelBoxObj(doc, parent, 0.3) {
  m_fill.color = 0;
  m_textColor = 0xFFFF0000;
  // Fills m_list from the starting box, so the list area is set as soon as the object exists.
  Msg(MSG_EntDataChanged, 0);
}

BoxResize& CVelIndex::Resizer() { return g_indexResize; }

// Reads in the order of WriteBody: 2 + 4 + 7 * 8 + 4 + 3 * 1 + 4 + 4 = 77 bytes, the fixed value
// of BodySize.
bool CVelIndex::ReadBody(CBDScan& c, uint32_t) {
  c.Read16();
  m_textColor = c.Read32();
  for (double* d :
       {&m_box.origin.x, &m_box.origin.y, &m_box.w, &m_box.h, &m_txHeight, &m_margin.width, &m_margin.height})
    *d = c.ReadDouble();
  m_txFlags = c.Read32();
  m_outline = ReadFlag(c);
  m_justify = c.Read8();
  m_indexType = c.Read8();
  m_font = c.Read32();
  // Only bit 0 of the first byte of the option word counts.
  m_number = c.Read8() & 1;
  c.Skip(3);
  if (c.Failed()) return false;
  // The list area is not stored, so it is worked out again once all fields have been read without
  // failure.
  Msg(MSG_EntDataChanged, MpPtr(&m_font));
  return true;
}

void CVelIndex::WriteBody(RecWriter& w, uint32_t) {
  w.Put16(0);
  w.Put32(m_textColor);
  for (double v :
       {m_box.origin.x, m_box.origin.y, m_box.w, m_box.h, m_txHeight, m_margin.width, m_margin.height})
    w.PutDouble(v);
  w.Put32(m_txFlags);
  w.Put8(m_outline ? 1 : 0);
  w.Put8(m_justify);
  w.Put8(m_indexType);
  w.Put32(m_font);
  w.Put32(m_number ? 1 : 0);
}

// The message at the end rebuilds m_list in the copy. m_layout is not carried over, so a fresh
// copy answers clicks with false until it has been drawn.
void CVelIndex::CopyGeometryTo(CVelEntity* copy) {
  auto* c = static_cast<CVelIndex*>(copy);
  CopyBoxTo(c);
  c->m_margin = m_margin;
  c->m_outline = m_outline;
  c->m_txFlags = m_txFlags;
  c->m_justify = m_justify;
  c->m_indexType = m_indexType;
  c->m_number = m_number;
  c->Msg(MSG_EntDataChanged, 0);
}

std::vector<IMObject*> CVelIndex::ListedSheets() {
  std::vector<IMObject*> out;
  auto* list = static_cast<IDbObject*>(MsgTo(DocObj(), MSG_DocFileGetEntList, 0));
  if (!list) return out;
  ForEachChild(list, [&](IDbObject* o) {
    const auto* name = static_cast<const char16_t*>(o->Msg(MSG_EntSheetGetName, 0));
    // A child that gives no name is skipped, so OnDraw can append the name of each listed sheet
    // without a null check. The two names are compared without regard to case.
    if (name && !SameTextNoCase(name, u"Index") && !SameTextNoCase(name, u"COMMON")) out.push_back(o);
    return true;
  });
  return out;
}

// An entry is the text height plus a margin above and below. With a text height of 0.3, margins of
// 0.1 and a box 3.0 high, an entry takes 0.5 and the area is 2.8, so 5 rows fit; 12 sheets then
// need (12 + 5 - 1) / 5 = 3 columns.
CVelIndex::Layout CVelIndex::LayoutFor(size_t n) const {
  Layout l;
  l.entry = 2 * m_margin.height + m_txHeight;
  const double areaH = m_list[0].y - m_list[1].y, areaW = m_list[1].x - m_list[0].x;
  l.rows = l.entry > 0 ? static_cast<uint32_t>(std::max(0.0, std::floor(areaH / l.entry))) : 1;
  // A box too low for one entry still gets a row, since the next line divides by this number.
  if (l.rows < 1) l.rows = 1;
  l.columns = static_cast<uint32_t>((n + l.rows - 1) / l.rows);
  // With no sheets the division gives 0; one column keeps the width below finite.
  if (l.columns < 1) l.columns = 1;
  l.colWidth = areaW / l.columns;
  return l;
}

int64_t CVelIndex::EntryAt(const GPOINT2D& p, const Layout& l) const {
  // m_layout has a zero column width until the first draw, so an earlier click ends here instead
  // of dividing by zero.
  if (l.colWidth <= 0 || l.entry <= 0) return -1;
  const auto col = static_cast<int64_t>((p.x - m_list[0].x) / l.colWidth);
  const auto row = static_cast<int64_t>((m_list[0].y - p.y) / l.entry);
  if (col < 0 || row < 0) return -1;
  // Entries are numbered down each column: with 5 rows, column 1 and row 2 give entry 7, the
  // eighth sheet.
  return col * l.rows + row;
}

void* CVelIndex::OnClick() {
  const std::vector<IMObject*> sheets = ListedSheets();
  const int64_t n = EntryAt(m_hit, m_layout);
  // The last column may be partly empty, so the number can lie past the last sheet.
  if (n < 0 || n >= static_cast<int64_t>(sheets.size())) return RtnBool(false);
  MsgTo(DocObj(), MSG_DocFileSetCurSheet, MpPtr(sheets[static_cast<size_t>(n)]));
  RepaintAll();
  return RtnBool(true);
}

void* CVelIndex::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntDataChanged:
      BoxChanged(MPARMPTR(void*));
      // The top left and bottom right corners of the list area; the origin is the top left of the
      // box and y falls from there.
      m_list[0] = {m_box.origin.x + m_margin.width, m_box.origin.y - m_margin.height};
      m_list[1] = {m_box.origin.x + m_box.w - m_margin.width, m_box.origin.y - m_box.h + m_margin.height};
      break;
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntHitTest:
      if (const auto* r = MPARMPTR(const MSGS_EntHitTest*)) {
        // Kept for OnClick, which is given no point of its own.
        m_hit = {r->pt.x, r->pt.y};
        return m_box.Contains(m_hit) ? static_cast<IMObject*>(this) : nullptr;
      }
      return nullptr;
    case MSG_EntLeftClick:
      return OnClick();
    case MSG_EntClearText:
      return IM_RTN_NOTHING;
    case MSG_EntDfltRightClick:
      return OnDfltRightClick(MPARMPTR(MOUSEPKT*));
    case MSG_EntTransform:
      if (const auto* tm = MPARMPTR(TMATD*)) {
        TFormP2(tm, &m_box.origin);
        // Transforms w and h as one size, which relies on the two lying next to each other in the
        // box.
        TFormSZ2(tm, reinterpret_cast<GSIZE2*>(&m_box.w));
        TFormSZ2(tm, &m_margin);
        TFormD(tm, 0.0, 1.0, 0.0, &m_txHeight);
      }
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_DocFileLoaded:
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        AppendLine(s, 196, u"  origin=%1 size=%2 lists %3\n\n", u"pps", &m_box.origin, &m_box.w, u"sheets");
      }
      return IM_RTN_NOTHING;
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"index_type", &m_indexType, ENTDATA_ENUM, kTypeValues, kTypeNames);
        Report(p, svc, u"origin", &m_box.origin, ENTDATA_GPOINT2D);
        Report(p, svc, u"size", &m_box.w, ENTDATA_GSIZE2);
        Report(p, svc, u"txheight", &m_txHeight, ENTDATA_DBL);
        Report(p, svc, u"txmargin", &m_margin, ENTDATA_GSIZE2);
        Report(p, svc, u"txcolor", &m_textColor, ENTDATA_COLOR);
        Report(p, svc, u"outline", &m_outline, ENTDATA_BOOL);
        Report(p, svc, u"number", &m_number, ENTDATA_BOOL);
        Report(p, svc, u"txflags", &m_txFlags, ENTDATA_HEX);
        Report(p, svc, u"font", &m_font, ENTDATA_FONTID);
        Report(p, svc, u"justify", &m_justify, ENTDATA_ENUM, kVelIndexJustValues, kVelIndexJustNames);
      });
  }
  return CVelBoxObj::Msg(idMsg, mp);
}

void* CVelIndex::OnDraw(IGeoProc* gp) {
  if (!gp || SOWinDraw(gp) || !AsBool(Msg(MSG_EntSetDrawAttrs, MpPtr(gp)))) return IM_RTN_NOTHING;
  IMObject* p = AsObj(gp);
  GPRECT2 rect = m_box.Rect();
  // These passes need only the filled box. They leave before the sheets are read, so m_layout
  // stays as the last full draw left it.
  if (Ent()->DbIsErased() || gp->GPIsPick() || gp->GPIsExtents()) {
    p->Msg(MSG_GPFillRect2, MpPtr(&rect));
    return IM_RTN_NOTHING;
  }
  if (IsOutside(gp, m_cache)) return IM_RTN_NOTHING;
  p->Msg(MSG_GPFillRect2, MpPtr(&rect));
  p->Msg(MSG_GPSetTColor, m_textColor);
  const std::vector<IMObject*> sheets = ListedSheets();
  m_layout = LayoutFor(sheets.size());
  GPOINT2D cell[2] = {m_list[0], {m_list[0].x + m_layout.colWidth, m_list[0].y - m_layout.entry}};
  IStr* text = MakeStr();
  IMObject* font = FontEntry();
  // Center (3) becomes 1 and right (2) stays 2; auto and left both give 0.
  const int32_t align = m_justify == 3 ? 1 : m_justify == 2 ? 2 : 0;
  uint32_t row = 0, number = 0;
  for (IMObject* sheet : sheets) {
    std::u16string s;
    if (m_number)
      for (char ch : std::to_string(++number) + ". ") s += static_cast<char16_t>(ch);
    s += static_cast<const char16_t*>(sheet->Msg(MSG_EntSheetGetName, 0));
    if (text) text->StrSet(s.c_str());
    MSGS_GPTextBox t{font, m_txHeight, text, cell, nullptr, nullptr, nullptr, nullptr, align, 0};
    p->Msg(MSG_GPTextBox, MpPtr(&t));
    // A full column sends the cell back to the top of the list area, one column width to the
    // right; otherwise it moves down by one entry.
    if (++row == m_layout.rows) {
      row = 0;
      cell[0] = {cell[0].x + m_layout.colWidth, m_list[0].y};
      cell[1] = {cell[1].x + m_layout.colWidth, m_list[0].y - m_layout.entry};
    } else {
      cell[0].y -= m_layout.entry;
      cell[1].y -= m_layout.entry;
    }
  }
  if (text) text->Release();
  if (m_outline) p->Msg(MSG_GPRect2, MpPtr(&rect));
  DrawBoxHandles(this, gp, m_box);
  return IM_RTN_NOTHING;
}

}  // namespace veldb
