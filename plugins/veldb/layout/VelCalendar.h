// A calendar: a box that shows one month as a grid of day cells under a
// header band with the month, the year, an optional name and four buttons
// that step the month or the year. A day can own a day entry (CVelDayData)
// in the calendar's sub-list, holding what was dropped onto that day.
#pragma once

#include <string>

#include "layout/BoxObj.h"

namespace veldb {

// The grid of a month: days, the column of day 1 and the number of rows.
struct MonthGrid {
  uint32_t days = 0;
  uint32_t firstColumn = 0;
  uint32_t rows = 0;
};
// firstWeekday: 0 Sunday .. 6 Saturday.
MonthGrid CalendarMonthGrid(uint32_t firstWeekday, uint32_t days, bool mondayFirst);

class CVelCalendar : public CVelBoxObj {
 public:
  CVelCalendar(IDocFile* doc, IEntity* parent);
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override { return LayoutClassOf<kClassCalendar>(); }
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  int64_t BodySize(uint32_t version) override;

  // Works out the month's grid and cells from the date, as a draw does.
  MonthGrid LayOut();

  OwnedStr m_name;
  int64_t m_date = 0;
  uint8_t m_autoToday = 1;
  uint8_t m_dropShadow = 0;
  uint32_t m_weekStarts = 0;
  GPOINT2D m_cells[31]{};
  GSIZE2 m_cell{0.0, 0.0};
  float m_buttons[4][4]{};  // prior month, next month, prior year, next year
  uint32_t m_selectedDay = 0;
  int64_t m_monthStart = 0;  // the first day of the shown month at 00:00
  int64_t m_dayLength = 0;
  MonthGrid m_grid;

 protected:
  void CopyGeometryTo(CVelEntity* copy) override;
  BoxResize& Resizer() override;
  uint32_t SnapMask() const override { return 3; }

 private:
  void* OnDraw(IGeoProc* gp);
  void* OnLeftClick(MOUSEPKT* pkt);
  void* OnDrop(IMObject* o);
  void* OnHitTest(const MSGS_EntHitTest* r);
  IMObject* EntryContaining(int64_t t);
};

// A day entry: a container for one day's objects. An entry without
// contents is left out of the file.
class CVelDayData : public CVelEntity {
 public:
  CVelDayData(IDocFile* doc, IEntity* parent) : CVelEntity(doc, parent) {}
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override { return LayoutClassOf<kClassDayData>(); }
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override;
  int64_t BodySize(uint32_t version) override;

  int64_t m_range[2]{0, 0};  // start <= t < end
  uint32_t m_hitChild = 0;
  VelExtCache m_cache;

 protected:
  void CopyGeometryTo(CVelEntity* copy) override;
};

// A day entry under the calendar for the day of the time t.
CVelDayData* MakeDayEntry(IDocFile* doc, IEntity* calendar, int64_t t);

}  // namespace veldb
