/*
 * Shows one month as a grid of days and keeps the objects dropped on a day in a day entry, a child
 * that holds a time range and its own sub-list. LayOut derives the month start, the grid, the
 * button rectangles and the cell corners from m_date and the box; drawing refreshes them, while
 * hit tests and clicks use those of the last layout. OnHitTest records the selected day, which a
 * later double click or drop acts on. A day entry has no shape of its own: its extents, hits and
 * drawing come from its children.
 */
#include "layout/VelCalendar.h"

#include <string>

#include "doc/DocFileMsgs.h"
#include "entities/VelHelpersImpl.h"
#include "tarnc/GMatrix.h"
#include "tarnc/MsgSend.h"
#include "tarnc/Svc.h"
#include "tarnc/SystemM.h"
#include "tarnw/Dialog.h"
#include "tarnw/SessionMgr.h"

namespace veldb {
namespace {
BoxResize g_calendarResize;
constexpr uint32_t kBand = 0xFFE8E0D8;
const char16_t kWeekNames[] = u"Sunday\0Monday\0";
const int32_t kWeekValues[] = {0, 1, -1};

struct MSGS_DayDataSetRange {
  const int64_t* time;
  const int64_t* length;
};
// Two 8-byte pointers without padding make up this message record; a build with other pointer
// sizes stops here.
static_assert(sizeof(MSGS_DayDataSetRange) == 16);

IServices* Svc() { return GPObj<IServices>(hServices); }

int64_t Now() {
  // The answer stays 0 when there is no system object.
  int64_t t = 0;
  if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysGetTime, MpPtr(&t));
  return t;
}

void Text(IGeoProc* gp, IMObject* font, double h, const char16_t* s, double x, double y, int32_t align) {
  IStr* str = MakeStr(s ? s : u"");
  if (!str) return;
  // A text box around the insertion point with the justification's side.
  const double w = 64 * h;
  GPOINT2D box[2];
  if (align == 1) {
    box[0] = {x - w, y + h / 2};
    box[1] = {x + w, y - h / 2};
  } else if (align == 2) {
    box[0] = {x - 2 * w, y + h / 2};
    box[1] = {x, y - h / 2};
  } else {
    box[0] = {x, y + h / 2};
    box[1] = {x + 2 * w, y - h / 2};
  }
  MSGS_GPTextBox t{font, h, str, box, nullptr, nullptr, nullptr, nullptr, align, 0};
  AsObj(gp)->Msg(MSG_GPTextBox, MpPtr(&t));
  str->Release();
}

std::u16string Decimal(uint32_t n) {
  std::u16string s;
  // The digits are plain ASCII, so widening each char gives the right UTF-16 text.
  for (char c : std::to_string(n)) s += static_cast<char16_t>(c);
  return s;
}

void Triangle(IMObject* p, const GPOINT2D (&pts)[4]) {
  // The outline is given closed: callers repeat the first corner as the fourth point.
  MSGS_GPPoints2 r{4, 0, pts};
  p->Msg(MSG_GPFillPgon2, MpPtr(&r));
}
}  // namespace

MonthGrid CalendarMonthGrid(uint32_t firstWeekday, uint32_t days, bool mondayFirst) {
  MonthGrid g;
  g.days = days;
  g.firstColumn = firstWeekday % 7;
  // Weekday 0 is Sunday, which moves to the last column when weeks start on Monday, while the
  // others move one column to the left.
  if (mondayFirst) g.firstColumn = g.firstColumn == 0 ? 6 : g.firstColumn - 1;
  // The empty cells before day 1 count towards the rows, rounded up. For 28 days from a Sunday, a
  // Sunday start gives (28 + 0 + 6) / 7 = 4 rows, and a Monday start gives (28 + 6 + 6) / 7 = 5.
  g.rows = (days + g.firstColumn + 6) / 7;
  return g;
}

CVelCalendar::CVelCalendar(IDocFile* doc, IEntity* parent) : CVelBoxObj(doc, parent, 0.12) {
  m_date = Now();
  // The session's setting gives a new calendar its week start; without a session the default
  // stays.
  if (IMObject* sess = pgp[hSessionMgr])
    if (const auto* s = static_cast<const SESSSETTINGS*>(sess->Msg(MSG_SessGetSettings, 0)))
      m_weekStarts = s->weekStart ? 1 : 0;
  Msg(MSG_EntDataChanged, 0);
}

BoxResize& CVelCalendar::Resizer() { return g_calendarResize; }

bool CVelCalendar::ReadBody(CBDScan& c, uint32_t version) {
  // The leading word is read past and not used.
  c.Read16();
  for (double* d : {&m_box.origin.x, &m_box.origin.y, &m_box.w, &m_box.h, &m_txHeight}) *d = c.ReadDouble();
  m_date = static_cast<int64_t>(c.Read64());
  m_textColor = c.Read32();
  m_font = c.Read32();
  const uint32_t options = c.Read32();
  m_factory = ReadFlag(c);
  std::u16string name;
  // The options and the name are taken over only after this check, so a failed read leaves them
  // unchanged.
  if (c.Failed() || !ReadText(c, version, &name)) return false;
  m_name.Set(name);
  m_autoToday = options & 1 ? 1 : 0;
  m_dropShadow = options & 2 ? 1 : 0;
  m_weekStarts = options & 4 ? 1 : 0;
  // The stored date gives way to the current time, so such a calendar opens on the present month.
  if (m_autoToday) m_date = Now();
  Msg(MSG_EntDataChanged, MpPtr(&m_font));
  return true;
}

// The fixed part is 2 + 5 * 8 + 8 + 3 * 4 + 1 = 63 bytes, and the zero byte after the name makes
// 64. It has to change together with WriteBody.
int64_t CVelCalendar::BodySize(uint32_t version) { return 64 + TextSize(version, m_name.Get()); }

void CVelCalendar::WriteBody(RecWriter& w, uint32_t version) {
  w.Put16(1);
  for (double v : {m_box.origin.x, m_box.origin.y, m_box.w, m_box.h, m_txHeight}) w.PutDouble(v);
  w.Put64(static_cast<uint64_t>(m_date));
  w.Put32(m_textColor);
  w.Put32(m_font);
  // These bits mirror the ones ReadBody tests: automatic today with a Monday start gives 1 + 4 =
  // 5.
  w.Put32((m_autoToday ? 1u : 0u) | (m_dropShadow ? 2u : 0u) | (m_weekStarts ? 4u : 0u));
  w.Put8(m_factory ? 1 : 0);
  WriteRecStr(w, version, m_name.Get());
  w.Put8(0);
}

void CVelCalendar::CopyGeometryTo(CVelEntity* copy) {
  auto* c = static_cast<CVelCalendar*>(copy);
  CopyBoxTo(c);
  c->m_name.Set(m_name.Get());
  c->m_date = m_date;
  c->m_autoToday = m_autoToday;
  c->m_dropShadow = m_dropShadow;
  c->m_weekStarts = m_weekStarts;
  // The copy has to work out its cached data from the fields it has just been given.
  c->Msg(MSG_EntDataChanged, 0);
}

MonthGrid CVelCalendar::LayOut() {
  DATEREC d{};
  IServices* svc = Svc();
  // Without services the layout members keep their earlier values and an empty grid is answered.
  if (!svc) return {};
  svc->SvcTimeToDate(&m_date, &d, true);
  DATEREC first = d;
  // The date is cut back to the first day at midnight. Day j then starts at m_monthStart + (j - 1)
  // * m_dayLength, which drawing and double clicks use to look up entries.
  first.day = 1;
  first.hour = first.minute = first.second = 0;
  first.milliseconds = 0;
  svc->SvcDateToTime(&first, &m_monthStart);
  m_dayLength = svc->SvcTimeUnit(SVC_UNIT_DAY);
  m_grid = CalendarMonthGrid(static_cast<uint32_t>(d.firstWeekday), static_cast<uint32_t>(d.daysInMonth),
                             m_weekStarts != 0);
  // t is the height of one band, 2.2 text heights: with h = 0.12, pad is 0.072 and t is 0.264.
  // OnDraw repeats this formula, so both must change together.
  const double h = m_txHeight, pad = 0.6 * h, t = 2 * pad + h;
  const double x = m_box.origin.x, y = m_box.origin.y, W = m_box.w, H = m_box.h;
  // The header and the weekday band take 2 * t off the height. A box 2 high with t = 0.264 and 5
  // rows gets cells 0.2944 high. With no rows the height is 0, which avoids a division by zero.
  m_cell = {W / 7, m_grid.rows ? (H - 2 * t) / m_grid.rows : 0.0};
  const float fy0 = static_cast<float>(y), fy1 = static_cast<float>(y - t);
  // Four squares of side t: two at the left end of the header for the month, two at the right end
  // for the year. Each is stored as left, top, right, bottom.
  const double lefts[4] = {x, x + t, x + W - 2 * t, x + W - t};
  for (int i = 0; i < 4; ++i) {
    m_buttons[i][0] = static_cast<float>(lefts[i]);
    m_buttons[i][1] = fy0;
    m_buttons[i][2] = static_cast<float>(lefts[i] + t);
    m_buttons[i][3] = fy1;
  }
  uint32_t col = m_grid.firstColumn;
  double top = y - 2 * t;
  // Stopping at 31 keeps the cell index at 30 or below, whatever day count the services report.
  for (uint32_t j = 1; j <= m_grid.days && j <= 31; ++j) {
    m_cells[j - 1] = {x + col * m_cell.width, top};
    // After the seventh column the next day starts a new row, one cell height lower.
    if (++col == 7) {
      col = 0;
      top -= m_cell.height;
    }
  }
  return m_grid;
}

IMObject* CVelCalendar::EntryContaining(int64_t t) {
  IMObject* found = nullptr;
  ForEachChild(Ent(), [&](IDbObject* o) {
    // The type is tested first, so that only day entries are asked for their range. The first
    // entry that contains the time wins.
    if (AsU32(o->Msg(MSG_DbOType, 0)) == kClassDayData && AsBool(o->Msg(MSG_DayDataContains, MpPtr(&t)))) {
      found = o;
      return false;
    }
    return true;
  });
  return found;
}

void* CVelCalendar::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntDataChanged:
      BoxChanged(MPARMPTR(void*));
      break;
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntHitTest:
      return OnHitTest(MPARMPTR(const MSGS_EntHitTest*));
    case MSG_EntLeftClick:
      return OnLeftClick(MPARMPTR(MOUSEPKT*));
    case MSG_DbDropRcv:
      return OnDrop(MPARMPTR(IMObject*));
    case MSG_EntDfltRightClick:
      return OnDfltRightClick(MPARMPTR(MOUSEPKT*));
    case MSG_EntDblClick: {
      if (m_factory) return RtnBool(false);
      // m_selectedDay comes from the last hit test; 0 means the point lay outside the day cells,
      // and the usual double click handling applies.
      if (!m_selectedDay) return OnDblClick(MPARMPTR(MOUSEPKT*));
      // Refreshes m_monthStart and m_dayLength, since the date may have changed after the last
      // drawing.
      LayOut();
      // Day 1 gives the month start itself, and day 9 lies 8 day lengths after it.
      IMObject* e = EntryContaining(m_monthStart + (m_selectedDay - 1) * m_dayLength);
      if (!e) return RtnBool(false);
      MSGS_DocFileOpenView v{nullptr, 9, e};
      MsgTo(DocObj(), MSG_DocFileOpenView, MpPtr(&v));
      return RtnBool(true);
    }
    case MSG_EntClearText:
      // The name is edited in the text dialog, which reports each change.
      m_name.Set(u"");
      MakeDlgTextEdit(m_name.Obj(), this, MSG_DocFileInvalidate);
      return IM_RTN_NOTHING;
    case MSG_DocFileInvalidate:
      // The message may bring the name's own string object, which must not be assigned to itself.
      if (auto* text = MPARMPTR(IStr*); text && text != m_name.Obj())
        m_name.Set(text->StrPtr() ? text->StrPtr() : u"");
      RepaintAll();
      return IM_RTN_NOTHING;
    case MSG_EntScaleText:
      // The base class scales the text first; the recomputation after it then works with the new
      // height.
      CVelBoxObj::Msg(idMsg, mp);
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntTransform:
      if (const auto* tm = MPARMPTR(TMATD*)) {
        TFormP2(tm, &m_box.origin);
        TFormSZ2(tm, reinterpret_cast<GSIZE2*>(&m_box.w));
        TFormD(tm, 0.0, 1.0, 0.0, &m_txHeight);
      }
      // Runs even without a matrix, so the message can serve as a plain request to recompute.
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        AppendLine(s, 183, u"  origin=%1 size=%2 name=%3\n", u"pps", &m_box.origin, &m_box.w,
                   m_name.Obj() ? m_name.Obj()->StrPtr() : u"");
      }
      return IM_RTN_NOTHING;
    case MSG_MDMEnumDataEx:
      return EnumShortList(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"name", m_name.Field(), ENTDATA_STG);
        Report(p, svc, u"txheight", &m_txHeight, ENTDATA_DBL);
        Report(p, svc, u"txcolor", &m_textColor, ENTDATA_COLOR);
        Report(p, svc, u"date", &m_date, ENTDATA_TIME);
        Report(p, svc, u"autoToday", &m_autoToday, ENTDATA_BOOL);
      });
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"origin", &m_box.origin, ENTDATA_GPOINT2D);
        Report(p, svc, u"size", &m_box.w, ENTDATA_GSIZE2);
        Report(p, svc, u"name", m_name.Field(), ENTDATA_STG);
        Report(p, svc, u"txheight", &m_txHeight, ENTDATA_DBL);
        Report(p, svc, u"txcolor", &m_textColor, ENTDATA_COLOR);
        Report(p, svc, u"font", &m_font, ENTDATA_FONTID);
        Report(p, svc, u"date", &m_date, ENTDATA_TIME);
        Report(p, svc, u"autoToday", &m_autoToday, ENTDATA_BOOL);
        Report(p, svc, u"week_starts", &m_weekStarts, ENTDATA_ENUM, kWeekValues, kWeekNames);
        Report(p, svc, u"drop_shadow", &m_dropShadow, ENTDATA_BOOL);
        Report(p, svc, u"factory", &m_factory, ENTDATA_BOOL);
      });
  }
  return CVelBoxObj::Msg(idMsg, mp);
}

void* CVelCalendar::OnHitTest(const MSGS_EntHitTest* r) {
  if (!r || !m_box.Contains({r->pt.x, r->pt.y})) return nullptr;
  // Cleared after the box test: a point inside the box but outside the cells deselects the day,
  // while a miss of the whole box keeps the earlier selection.
  m_selectedDay = 0;
  for (uint32_t j = 1; j <= m_grid.days && j <= 31; ++j) {
    const GPOINT2D& c = m_cells[j - 1];
    // The left and top edges belong to the cell, the right and bottom ones to its neighbours, so a
    // point on a shared edge selects one day.
    if (r->pt.x >= c.x && r->pt.x < c.x + m_cell.width && r->pt.y <= c.y && r->pt.y > c.y - m_cell.height) {
      m_selectedDay = j;
      break;
    }
  }
  return static_cast<IMObject*>(this);
}

void* CVelCalendar::OnLeftClick(MOUSEPKT* pkt) {
  const auto* csr = reinterpret_cast<const GPOINT3D*>(pgp[ppt3CsrNoGrid]);
  IServices* svc = Svc();
  if (csr && svc) {
    for (int i = 0; i < 4; ++i) {
      const float* b = m_buttons[i];
      // The rectangles are those of the last layout, where b[1] is the top and b[3] the bottom
      // edge.
      if (csr->x < b[0] || csr->x > b[2] || csr->y > b[1] || csr->y < b[3]) continue;
      // Buttons 0 and 1 step the month back and forward, 2 and 3 the year. Only m_date changes
      // here; the grid follows when OnDraw calls LayOut.
      if (i < 2)
        svc->SvcAddMonths(&m_date, i == 0 ? -1 : 1);
      else
        svc->SvcAddYears(&m_date, i == 2 ? -1 : 1);
      if ((m_fill.color >> 24) == 0xFF)
        Redraw();
      else
        RepaintAll();
      return RtnBool(true);
    }
  }
  // A click that meets no button gets the base class handling.
  return CVelBoxObj::Msg(MSG_EntLeftClick, MpPtr(pkt));
}

void* CVelCalendar::OnDrop(IMObject* o) {
  IServices* svc = Svc();
  // A drop needs the day picked by an earlier hit test, so without one it is refused.
  if (!o || !m_selectedDay || !svc) return RtnBool(false);
  DATEREC d{};
  svc->SvcTimeToDate(&m_date, &d, true);
  // Year and month come from the date shown, the day from the selection. The time only has to fall
  // inside that day, as an entry's range covers all of it.
  d.day = static_cast<int8_t>(m_selectedDay);
  d.hour = d.minute = 0;
  d.milliseconds = 0;
  int64_t t = 0;
  svc->SvcDateToTime(&d, &t);
  IMObject* entry = EntryContaining(t);
  // The entry of a day is made on the first drop; later drops on the same day find it and add to
  // it.
  if (!entry) {
    CVelDayData* made = MakeDayEntry(m_pDoc, Ent(), t);
    if (!made) return RtnBool(false);
    MsgTo(DocObj(), MSG_DocFileAssignId, MpPtr(static_cast<IMObject*>(made)));
    entry = made;
  }
  // The object goes into the day entry's sub-list, not into the calendar's.
  static_cast<IDbObject*>(entry)->DbAppend(o);
  TakeDoc(o, m_pDoc);
  Redraw();
  return RtnBool(true);
}

void* CVelCalendar::OnDraw(IGeoProc* gp) {
  if (!gp || !AsBool(Msg(MSG_EntSetDrawAttrs, MpPtr(gp))) || IsOutside(gp, m_cache)) return IM_RTN_NOTHING;
  IMObject* p = AsObj(gp);
  GPRECT2 rect = m_box.Rect();
  // These passes need just the area of the calendar, so one filled box takes the place of the
  // contents.
  if (Ent()->DbIsErased() || gp->GPIsPick() || gp->GPIsExtents()) {
    p->Msg(MSG_GPFillRect2, MpPtr(&rect));
    return IM_RTN_NOTHING;
  }
  if (m_dropShadow) p->Msg(MSG_GPShadowRect2, MpPtr(&rect));
  p->Msg(MSG_GPFillRect2, MpPtr(&rect));
  p->Msg(MSG_GPSetTColor, m_textColor);
  // Has to run before the cell size, the buttons and the corners are used below; it also picks up
  // a changed date or box.
  LayOut();
  IServices* svc = Svc();
  IMObject* font = FontEntry();
  const double h = m_txHeight, pad = 0.6 * h, t = 2 * pad + h;
  const double x = m_box.origin.x, y = m_box.origin.y, W = m_box.w;
  const double cw = m_cell.width, ch = m_cell.height;
  // Gives 0, 1 or 2 as the cells get wider. With h = 0.12 the limits are 0.3 and 0.72, so a cell
  // 0.5 wide uses form 1 of the day name.
  const int32_t form = (cw > 2.5 * h) + (cw > 6 * h);
  DATEREC d{};
  if (svc) svc->SvcTimeToDate(&m_date, &d, true);
  // Header band with the name, the buttons, the month and the year.
  const uint32_t oldFill = AsU32(p->Msg(MSG_GPSetFColor, kBand));
  GPRECT2 band{x, y, W, t};
  p->Msg(MSG_GPFillRect2, MpPtr(&band));
  const std::u16string name = m_name.Get();
  if (!name.empty()) Text(gp, font, h, name.c_str(), x + W / 2, y - t / 2, 1);
  p->Msg(MSG_GPSetFColor, 0xFF000000u);
  for (int i = 0; i < 4; ++i) {
    const double bx = m_buttons[i][0], q = t / 4;
    // Buttons 0 and 2, which step back, point up; 1 and 3 point down. The triangles are inset by a
    // quarter of the band on each side.
    const bool prior = i == 0 || i == 2;
    const GPOINT2D up[4] = {
        {bx + t / 2, y - q}, {bx + q, y - t + q}, {bx + t - q, y - t + q}, {bx + t / 2, y - q}};
    const GPOINT2D down[4] = {
        {bx + t / 2, y - t + q}, {bx + q, y - q}, {bx + t - q, y - q}, {bx + t / 2, y - t + q}};
    Triangle(p, prior ? up : down);
  }
  if (svc) {
    // One string serves the month, year and day names, so each has to be drawn before the next
    // call reuses it.
    IStr* s = MakeStr();
    // The month starts one pad after the two left buttons, and the year ends one pad before the
    // two right ones.
    Text(gp, font, h, svc->SvcMonthName(s, d.month, 2), x + pad + 2 * t, y - t / 2, 0);
    Text(gp, font, h, svc->SvcYearText(s, static_cast<uint32_t>(d.year), 2), x + W - pad - 2 * t, y - t / 2,
         2);
    // The weekday band.
    p->Msg(MSG_GPSetFColor, kBand);
    GPRECT2 wband{x, y - t, W, t};
    p->Msg(MSG_GPFillRect2, MpPtr(&wband));
    GLINE2D top{{x, y}, {x + W, y}};
    p->Msg(MSG_GPGLine2, MpPtr(&top));
    for (uint32_t i = 0; i < 7; ++i) {
      // With a Monday start column 0 shows weekday 1 and column 6 shows (6 + 1) % 7 = 0, Sunday.
      // This must match the column shift in CalendarMonthGrid.
      const uint32_t wd = m_weekStarts ? (i + 1) % 7 : i;
      Text(gp, font, h, svc->SvcDayName(s, wd, form), x + cw / 2 + i * cw, y - t - t / 2, 1);
    }
    if (s) s->Release();
  }
  // The day cells.
  const bool corner = ch > 2.5 * h || cw > 2.5 * h;
  const uint32_t line = m_props.color;
  for (uint32_t j = 1; j <= m_grid.days && j <= 31; ++j) {
    const GPOINT2D c = m_cells[j - 1];
    GPRECT2 cell{c.x, c.y, cw, ch};
    if (d.today == static_cast<int8_t>(j)) {
      // Set again here because the marker of an earlier day leaves the line colour as the fill.
      p->Msg(MSG_GPSetFColor, kBand);
      p->Msg(MSG_GPFillRect2, MpPtr(&cell));
    }
    p->Msg(MSG_GPRect2, MpPtr(&cell));
    const std::u16string num = Decimal(j);
    if (corner)
      Text(gp, font, h, num.c_str(), c.x + 0.6 * pad, c.y - 0.2 * pad - h / 2, 0);
    else
      Text(gp, font, h, num.c_str(), c.x + cw / 2, c.y - ch / 2, 1);
    // Looks through the sub-list once for each day, using the same start time as the double click.
    if (EntryContaining(m_monthStart + static_cast<int64_t>(j - 1) * m_dayLength)) {
      p->Msg(MSG_GPSetFColor, line);
      // Marks a day that has an entry with a triangle in the lower right corner, its legs a
      // quarter of the cell height.
      const GPOINT2D tri[4] = {{c.x + cw, c.y - ch},
                               {c.x + cw - ch / 4, c.y - ch},
                               {c.x + cw, c.y - ch + ch / 4},
                               {c.x + cw, c.y - ch}};
      Triangle(p, tri);
    }
  }
  // Gives back the fill colour that was set before the header band was drawn.
  p->Msg(MSG_GPSetFColor, oldFill);
  p->Msg(MSG_GPRect2, MpPtr(&rect));
  DrawBoxHandles(this, gp, m_box);
  return IM_RTN_NOTHING;
}

// ---------------------------------------------------------------------------
// Day entries

CVelDayData* MakeDayEntry(IDocFile* doc, IEntity* calendar, int64_t t) {
  auto* e = new (std::nothrow) CVelDayData(doc, calendar);
  // A failed allocation is answered with null, which OnDrop turns into a refused drop.
  if (!e) return nullptr;
  IServices* svc = Svc();
  // The constant stands in for the length of a day when there are no services to ask.
  const int64_t day = svc ? svc->SvcTimeUnit(SVC_UNIT_DAY) : 864000000000;
  MSGS_DayDataSetRange r{&t, &day};
  // Sent as a message so that the entry itself cuts the time back to the start of its day.
  e->Msg(MSG_DayDataSetRange, MpPtr(&r));
  return e;
}

bool CVelDayData::ReadBody(CBDScan& c, uint32_t) {
  // The leading byte, written as 0, is read past.
  c.Read8();
  m_range[0] = static_cast<int64_t>(c.Read64());
  m_range[1] = static_cast<int64_t>(c.Read64());
  return !c.Failed();
}

void CVelDayData::WriteBody(RecWriter& w, uint32_t) {
  w.Put8(0);
  w.Put64(static_cast<uint64_t>(m_range[0]));
  w.Put64(static_cast<uint64_t>(m_range[1]));
}

int64_t CVelDayData::BodySize(uint32_t) {
  bool any = false;
  ForEachChild(Ent(), [&](IDbObject*) {
    any = true;
    return false;
  });
  // The body is 1 + 8 + 8 = 17 bytes. An entry without any counting child answers -1 in place of a
  // size; erased children do not count.
  return any ? 17 : -1;
}

void CVelDayData::CopyGeometryTo(CVelEntity* copy) {
  auto* c = static_cast<CVelDayData*>(copy);
  c->m_range[0] = m_range[0];
  c->m_range[1] = m_range[1];
  c->m_hitChild = m_hitChild;
}

void* CVelDayData::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbDropRcv:
      return OnDropRcvOk(MPARMPTR(IMObject*));
    case MSG_DayDataGetRange:
      // Answers the entry's own array, start first and end second, so the pointer holds only as
      // long as the entry exists.
      return m_range;
    case MSG_DayDataSetRange:
      // A missing time or length leaves the range as it was.
      if (const auto* r = MPARMPTR(const MSGS_DayDataSetRange*); r && r->time && r->length) {
        DATEREC d{};
        int64_t start = *r->time;
        if (IServices* svc = Svc()) {
          svc->SvcTimeToDate(r->time, &d, false);
          // The start is moved back to midnight of its day; without services the time is taken as
          // given.
          d.hour = d.minute = d.second = 0;
          d.milliseconds = 0;
          svc->SvcDateToTime(&d, &start);
        }
        m_range[0] = start;
        // The end is the first moment after the range. MSG_DayDataContains leaves it out, so
        // midnight belongs to the following day and neighbouring entries do not overlap.
        m_range[1] = start + *r->length;
      }
      return IM_RTN_NOTHING;
    case MSG_DayDataContains:
      if (const auto* t = MPARMPTR(const int64_t*)) return RtnBool(*t >= m_range[0] && *t < m_range[1]);
      return RtnBool(false);
    case MSG_EntHitTest: {
      m_hitChild = 0;
      // The entry can be hit only through a child. It keeps that child's id, or 0 after a miss,
      // and answers itself as the object hit.
      auto* hit = static_cast<IMObject*>(Msg(MSG_EntHitTestSL, mp));
      if (!hit) return nullptr;
      m_hitChild = static_cast<IDbObject*>(hit)->DbId();
      return static_cast<IMObject*>(this);
    }
    case MSG_EntDataChanged:
      m_cache.valid = 0;
      // The base class still gets the message after the extents are marked out of date.
      break;
    case MSG_EntGetExtCache:
      return m_cache.Answer();
    case MSG_EntDraw:
      if (auto* gp = MPARMPTR(IGeoProc*)) {
        // The extents are collected by running the children's geometry through a measuring pass,
        // and have to be current before the view test below.
        RefreshExtents(m_cache, [this](IGeoProc* ext) { EnumSublistGeo(ext); });
        if (IsOutside(gp, m_cache)) return IM_RTN_NOTHING;
        EnumSublistGeo(gp);
        AsObj(gp)->Msg(MSG_GPSetHitObjIfHit, MpPtr(static_cast<IMObject*>(this)));
      }
      return IM_RTN_NOTHING;
    case MSG_EntTransform:
      TFormSublistEnts(MPARMPTR(TMATD*));
      // The children have moved, so the extents collected from them no longer hold and are
      // gathered again at the next drawing.
      m_cache.valid = 0;
      return IM_RTN_NOTHING;
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        ListSublistEnts(s);
      }
      return IM_RTN_NOTHING;
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"starttime", &m_range[0], ENTDATA_TIME);
        Report(p, svc, u"endtime", &m_range[1], ENTDATA_TIME);
      });
  }
  return CVelEntity::Msg(idMsg, mp);
}

}  // namespace veldb
