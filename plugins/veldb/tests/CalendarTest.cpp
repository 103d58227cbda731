// Calendars: the month grid against python3's calendar module for every
// month of 1900 to 2100 with either first weekday, and day entries made by
// drops, one per day, left out of the file while empty.
#include <sstream>

#include "layout/VelCalendar.h"
#include "tarnc/Svc.h"
#include "veldb_testkit/EntityTestUtil.h"

namespace calendar_test {

namespace {

using namespace veldb;
using namespace enttest;

// Compares month grids as text and checks day entries through simulated drops. The first test
// turns dates into times and back, feeds the result to CalendarMonthGrid and collects one line per
// month, which must equal what the python3 script prints in the same field order. The second works
// on one calendar in a fixed order: layout fills the cells, a hit test on a cell selects its day,
// and then the drops are sent and the children counted.
class CalendarTest : public EntTest {};

TEST_F(CalendarTest, MonthGridsAgreeWithPythonsCalendar) {
  IServices* svc = GPObj<IServices>(hServices);
  ASSERT_NE(svc, nullptr);
  std::string ours;
  for (int y = 1900; y <= 2100; ++y)
    for (int m = 1; m <= 12; ++m) {
      DATEREC d{};
      d.year = static_cast<int16_t>(y);
      d.month = static_cast<int8_t>(m);
      d.day = 1;
      int64_t t = 0;
      // The round trip through a time is what fills firstWeekday and daysInMonth, which the grid
      // needs and d leaves at zero.
      svc->SvcDateToTime(&d, &t);
      DATEREC back{};
      svc->SvcTimeToDate(&t, &back, false);
      const MonthGrid sun = CalendarMonthGrid(static_cast<uint32_t>(back.firstWeekday),
                                              static_cast<uint32_t>(back.daysInMonth), false);
      const MonthGrid mon = CalendarMonthGrid(static_cast<uint32_t>(back.firstWeekday),
                                              static_cast<uint32_t>(back.daysInMonth), true);
      std::ostringstream line;
      line << y << ' ' << m << ' ' << sun.days << ' ' << sun.rows << ' ' << sun.firstColumn << ' ' << mon.rows
           << ' ' << mon.firstColumn << '\n';
      ours += line.str();
    }
  // Calendar(6) starts its weeks on Sunday and Calendar(0) on Monday. Days outside the month are 0
  // in the rows, so index(1) gives the column of the first.
  const char* script = R"(
import calendar
for y in range(1900, 2101):
    for m in range(1, 13):
        sun = calendar.Calendar(6).monthdayscalendar(y, m)
        mon = calendar.Calendar(0).monthdayscalendar(y, m)
        days = calendar.monthrange(y, m)[1]
        print(y, m, days, len(sun), sun[0].index(1), len(mon), mon[0].index(1))
)";
  std::string theirs, err;
  ASSERT_TRUE(
      vtest::RunPython(script, "", &theirs, &err, "calendars are judged by python3's calendar module"))
      << err;
  EXPECT_EQ(ours, theirs);
  // February 2015 begins on a Sunday: 4 rows, or 5 from the seventh column.
  EXPECT_NE(ours.find("2015 2 28 4 0 5 6\n"), std::string::npos);
}

TEST_F(CalendarTest, DropsOnADayShareOneEntryAndEmptyEntriesAreNotWritten) {
  auto* cal = Make<CVelCalendar>(kClassCalendar);
  doc.Msg(MSG_DocFileAssignId, MpPtr(static_cast<IMObject*>(cal)));
  IServices* svc = GPObj<IServices>(hServices);
  DATEREC d{};
  d.year = 2015;
  d.month = 2;
  d.day = 14;
  d.hour = 12;
  svc->SvcDateToTime(&d, &cal->m_date);
  cal->m_box = {{0.0, 7.0}, 7.0, 7.0};
  cal->Msg(MSG_EntDataChanged, 0);
  const MonthGrid g = cal->LayOut();
  ASSERT_EQ(g.days, 28u);
  // Hit the cell of day 10.
  const GPOINT2D c = cal->m_cells[9];
  // The nudge right and down from the cell's stored corner keeps the point off the cell's edge.
  MSGS_EntHitTest hit{{c.x + 0.01, c.y - 0.01, 0.0}, nullptr, nullptr};
  ASSERT_EQ(cal->Msg(MSG_EntHitTest, MpPtr(&hit)), static_cast<IMObject*>(cal));
  ASSERT_EQ(cal->m_selectedDay, 10u);
  for (int i = 0; i < 2; ++i) {
    auto* o = Make<CVelDayData>(kClassDayData);  // any object will do
    static_cast<IDbObject*>(o)->DbRemove();
    EXPECT_TRUE(AsBool(cal->Msg(MSG_DbDropRcv, MpPtr(static_cast<IMObject*>(o)))));
  }
  std::vector<CVelDayData*> entries;
  ForEachChild(cal->Ent(), [&](IDbObject* o) {
    entries.push_back(dynamic_cast<CVelDayData*>(static_cast<IMObject*>(o)));
    return true;
  });
  // The second drop must reuse the entry made by the first, and neither dropped object may sit
  // beside it as a direct child.
  ASSERT_EQ(entries.size(), 1u);
  ASSERT_NE(entries[0], nullptr);
  EXPECT_EQ(entries[0]->BodySize(49), 17);
  const int64_t day = svc->SvcTimeUnit(SVC_UNIT_DAY);
  EXPECT_EQ(entries[0]->m_range[1] - entries[0]->m_range[0], day);
  // An entry made without a drop holds nothing and answers -1, which keeps it out of the file.
  auto* empty = MakeDayEntry(doc.Doc(), root->Ent(), cal->m_date);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->BodySize(49), -1);
}

}  // namespace

}  // namespace calendar_test
