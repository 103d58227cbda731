// Dates and times: calendar fields and texts, checked against python3's
// datetime on random dates from 1601 to 9999.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "services/svc/tests/ServicesTestUtil.h"

namespace date_test {

namespace {

using svctest::A;
using svctest::ServicesFixture;
using svctest::Ticks;

// Checks the conversion between tick counts and calendar records, the arithmetic on ticks and the
// date texts. Ticks are 100 ns long and count from 1 January 1601, so a day has 864000000000 of
// them. The tests build a record with Ticks, split it again with Date and compare the fields. The
// clock and the time zone come from the fixture's fake system object, so a test that needs them
// sets them first. The last test replaces hand-picked values with a peer's answers.
constexpr int64_t kDay = 864000000000;

// Takes t by value, so the service gets the address of a copy and the caller's tick count stays as
// it was.
DATEREC Date(CServices* s, int64_t t, bool local = false) {
  DATEREC r{};
  s->SvcTimeToDate(&t, &r, local);
  return r;
}

TEST(Date, TickZeroIsMondayFirstJanuary1601) {
  ServicesFixture f;
  DATEREC r = Date(f.svc, 0);
  EXPECT_EQ(r.year, 1601);
  EXPECT_EQ(r.month, 1);
  EXPECT_EQ(r.day, 1);
  // Weekdays run from Sunday as 0, so Monday is 1. The first of the month is this same day, hence
  // the equal firstWeekday.
  EXPECT_EQ(r.weekday, 1);
  EXPECT_EQ(r.firstWeekday, 1);
  EXPECT_EQ(r.hour + r.minute + r.second + r.milliseconds, 0);
  EXPECT_EQ(r.dayOfYear, 1);
  // The day number counts from 0 at tick zero, while the day of the year counts from 1.
  EXPECT_EQ(r.dayNumber, 0);
  EXPECT_EQ(r.daysInMonth, 31);
  EXPECT_EQ(r.leap, 0);
}

TEST(Date, RoundTripsAndLeapYears) {
  ServicesFixture f;
  struct Case {
    int y, m, d;
    int dim, leap;
  };
  // 1900 is a century without a leap day and 2000 is one with it. The dates in 1600 and 1066 lie
  // before tick zero, so their tick counts are negative and the split must round down, not towards
  // zero.
  for (const Case& c : {Case{2024, 3, 1, 31, 1}, Case{2024, 2, 29, 29, 1}, Case{2000, 12, 31, 31, 1},
                        Case{1900, 2, 1, 28, 0}, Case{2000, 2, 1, 29, 1}, Case{1601, 12, 31, 31, 0},
                        Case{1600, 2, 29, 29, 1}, Case{1066, 10, 14, 31, 0}}) {
    DATEREC r = Date(f.svc, Ticks(f.svc, c.y, c.m, c.d, 13, 14, 15, 16));
    EXPECT_EQ(r.year, c.y);
    EXPECT_EQ(r.month, c.m);
    EXPECT_EQ(r.day, c.d) << c.y;
    EXPECT_EQ(r.daysInMonth, c.dim) << c.y;
    EXPECT_EQ(r.leap, c.leap) << c.y;
    EXPECT_EQ(r.hour, 13);
    EXPECT_EQ(r.milliseconds, 16);
  }
  // A month out of range carries into the year rather than reading past the tables.
  EXPECT_EQ(Ticks(f.svc, 2023, 13, 1), Ticks(f.svc, 2024, 1, 1));
  // Month 0 is the month before January, so it lands in December of the previous year.
  EXPECT_EQ(Ticks(f.svc, 2024, 0, 1), Ticks(f.svc, 2023, 12, 1));
  // Far ends of the tick range stay in the record's field widths.
  DATEREC top = Date(f.svc, INT64_MAX);
  EXPECT_EQ(top.year, 30828);
  // The record holds nothing finer than a millisecond, which is 10000 ticks, so the remainder
  // below that is lost on the way back.
  EXPECT_EQ(Ticks(f.svc, top.year, top.month, top.day, top.hour, top.minute, top.second, top.milliseconds),
            INT64_MAX - INT64_MAX % 10000);
  DATEREC bottom = Date(f.svc, INT64_MIN);
  EXPECT_EQ(bottom.year, -27627);
  // Its whole millisecond lies below the range: assembling it again holds at the end.
  EXPECT_EQ(Ticks(f.svc, bottom.year, bottom.month, bottom.day, bottom.hour, bottom.minute, bottom.second,
                  bottom.milliseconds),
            INT64_MIN);
}

TEST(Date, TodayIsSetOnlyInTheCurrentMonth) {
  ServicesFixture f;
  // The record's today field is the current day of the month, 5 here, when the record lies in the
  // current month and year, and 0 otherwise. March 2023 shows that the month alone is not enough.
  f.sys.now = Ticks(f.svc, 2024, 3, 5, 10);
  EXPECT_EQ(Date(f.svc, Ticks(f.svc, 2024, 3, 20)).today, 5);
  EXPECT_EQ(Date(f.svc, Ticks(f.svc, 2024, 4, 5)).today, 0);
  EXPECT_EQ(Date(f.svc, Ticks(f.svc, 2023, 3, 5)).today, 0);
  // A positive bias is subtracted from UTC: 10:00 on 5 March less 11 hours is 23:00 on 4 March.
  f.sys.tzBias = 11 * 3600 * SVC_TICKS_PER_SECOND;  // local time 11 h behind UTC: still 4 March there
  EXPECT_EQ(Date(f.svc, Ticks(f.svc, 2024, 3, 20), true).today, 4);
}

TEST(Date, UnitsAndAdding) {
  ServicesFixture f;
  struct Unit {
    int32_t unit;
    int64_t ticks;
  };
  // Units 0 to 4 are second, minute, hour, day and week. Unit 9 is not defined and gets the length
  // of a second.
  for (const Unit& u : {Unit{0, 10000000}, Unit{1, 600000000}, Unit{2, 36000000000}, Unit{3, kDay},
                        Unit{4, 6048000000000}, Unit{5, 116444736000000000}, Unit{9, 10000000}})
    EXPECT_EQ(f.svc->SvcTimeUnit(u.unit), u.ticks) << u.unit;
  // Unit 5 is the Unix epoch: 1970-01-01 00:00 UTC exactly.
  EXPECT_EQ(f.svc->SvcTimeUnit(SVC_UNIT_UNIX_EPOCH), Ticks(f.svc, 1970, 1, 1));

  struct Add {
    int y, m, d, n;
    int wy, wm, wd;
    bool years;
  };
  // Adding months clamps the day to the end of the target month: 31 January plus 1 gives 28
  // February 2023. Adding years carries instead: 29 February 2024 plus 1 gives 1 March 2025, and
  // plus 4 keeps 29 February because 2028 is a leap year.
  for (const Add& c : {Add{2023, 1, 31, 1, 2023, 2, 28, false}, Add{2024, 1, 15, -1, 2023, 12, 15, false},
                       Add{2024, 1, 15, 13, 2025, 2, 15, false}, Add{2024, 3, 31, -25, 2022, 2, 28, false},
                       Add{2024, 2, 29, 1, 2025, 3, 1, true}, Add{2024, 2, 29, 4, 2028, 2, 29, true},
                       Add{2024, 6, 1, -500, 1524, 6, 1, true}}) {
    // The 8:30 time of day must come through the calendar step unchanged.
    int64_t t = Ticks(f.svc, c.y, c.m, c.d, 8, 30);
    if (c.years)
      f.svc->SvcAddYears(&t, c.n);
    else
      f.svc->SvcAddMonths(&t, c.n);
    EXPECT_EQ(t, Ticks(f.svc, c.wy, c.wm, c.wd, 8, 30)) << c.y << "-" << c.m << "-" << c.d << " + " << c.n;
  }
  int64_t t = Ticks(f.svc, 2024, 3, 1);
  f.svc->SvcAddDays(&t, -1);
  EXPECT_EQ(t, Ticks(f.svc, 2024, 2, 29));
  // From 29 February 00:00, 25 hours lead to 1 March 01:00, 61 minutes back to 29 February 23:59,
  // and 3599 seconds on to 1 March 00:58:59.
  f.svc->SvcAddHours(&t, 25);
  f.svc->SvcAddMinutes(&t, -61);
  f.svc->SvcAddSeconds(&t, 3599);
  EXPECT_EQ(t, Ticks(f.svc, 2024, 3, 1, 0, 58, 59));
  f.svc->SvcTruncToDay(&t);
  EXPECT_EQ(t, Ticks(f.svc, 2024, 3, 1));
  // Adding past the end of the tick range holds at its end.
  t = INT64_MAX - 5;
  // INT32_MAX days are about 1.9e21 ticks, so the product alone exceeds 64 bits, before the sum is
  // formed. Both steps have to hold at the limit.
  f.svc->SvcAddDays(&t, INT32_MAX);
  EXPECT_EQ(t, INT64_MAX);
  t = INT64_MIN + 5;
  f.svc->SvcAddDays(&t, INT32_MIN);
  EXPECT_EQ(t, INT64_MIN);

  // A negative bias means local time is ahead of UTC, so 12:00 becomes 14:00.
  f.sys.tzBias = -2 * 3600 * SVC_TICKS_PER_SECOND;
  t = Ticks(f.svc, 2024, 1, 1, 12);
  f.svc->SvcUtcToLocal(&t);
  EXPECT_EQ(t, Ticks(f.svc, 2024, 1, 1, 14));
  f.svc->SvcLocalToUtc(&t);
  EXPECT_EQ(t, Ticks(f.svc, 2024, 1, 1, 12));
}

TEST(Date, Texts) {
  ServicesFixture f;
  MRef<IStr> s(MakeStr());
  int64_t t = Ticks(f.svc, 2024, 3, 5, 0, 5);
  EXPECT_EQ(std::u16string(f.svc->SvcDateText(s.get(), &t)), u"March 5, 2024");
  struct Time {
    int h, m;
    const char16_t* text;
  };
  // Hours 0 and 12 both show as 12. The hour has no leading zero, while the minute has two digits.
  for (const Time& c : {Time{0, 5, u"12:05 AM"}, Time{13, 30, u"1:30 PM"}, Time{12, 0, u"12:00 PM"},
                        Time{11, 59, u"11:59 AM"}, Time{23, 9, u"11:09 PM"}}) {
    t = Ticks(f.svc, 2024, 3, 5, c.h, c.m);
    EXPECT_EQ(std::u16string(f.svc->SvcTimeText(s.get(), &t)), c.text);
  }
  t = Ticks(f.svc, 2024, 3, 5, 13, 30);
  EXPECT_EQ(std::u16string(f.svc->SvcDateTimeText(s.get(), &t)), u"March 5, 2024  1:30 PM");
  // 13:30 less 14 hours is 23:30 on the day before, so the date in the text changes too.
  f.sys.tzBias = 14 * 3600 * SVC_TICKS_PER_SECOND;  // the texts are local time
  EXPECT_EQ(std::u16string(f.svc->SvcDateTimeText(s.get(), &t)), u"March 4, 2024  11:30 PM");

  struct Name {
    uint32_t index;
    int32_t form;
    const char16_t* day;
    const char16_t* month;
  };
  // Form 0 gives the first letter, 1 the short name and 2 the full name. Days count from 0 at
  // Sunday but months from 1 at January, so index 0 is a day and no month, and 7 is a month and no
  // day. An index or form out of range leaves the string alone.
  for (const Name& c :
       {Name{0, 0, u"S", u"old"}, Name{4, 1, u"Thur", u"Apr"}, Name{6, 2, u"Saturday", u"June"},
        Name{7, 1, u"old", u"Jul"}, Name{1, 3, u"old", u"old"}, Name{3, -1, u"old", u"old"}}) {
    // The marker text tells a string that was left alone from one that was written.
    s->StrSet(u"old");
    EXPECT_EQ(std::u16string(f.svc->SvcDayName(s.get(), c.index, c.form)), c.day) << c.index << "/" << c.form;
    s->StrSet(u"old");
    EXPECT_EQ(std::u16string(f.svc->SvcMonthName(s.get(), static_cast<int32_t>(c.index), c.form)), c.month)
        << c.index << "/" << c.form;
  }
  s->StrSet(u"old");
  EXPECT_EQ(std::u16string(f.svc->SvcMonthName(s.get(), 12, 0)), u"D");
  // Month 13 writes nothing, so the D of December from the call before is still there.
  EXPECT_EQ(std::u16string(f.svc->SvcMonthName(s.get(), 13, 1)), u"D");
  // Form 0 keeps the last digit of the year, form 1 the last two and form 2 the whole year.
  EXPECT_EQ(std::u16string(f.svc->SvcYearText(s.get(), 2005, 0)), u"5");
  EXPECT_EQ(std::u16string(f.svc->SvcYearText(s.get(), 1999, 1)), u"99");
  EXPECT_EQ(std::u16string(f.svc->SvcYearText(s.get(), 2005, 2)), u"2005");
  EXPECT_EQ(f.svc->SvcDateText(nullptr, &t), nullptr);
}

// Random instants from 1601 to 9999 against python3's datetime.
TEST(Date, AgreesWithPythonDatetime) {
  ServicesFixture f;
  // Python's datetime ends with the year 9999, which sets the upper bound.
  int64_t lo = 0, hi = Ticks(f.svc, 9999, 12, 31, 23, 59, 59, 999);
  // The fixed seed makes a run repeatable.
  std::mt19937_64 gen(1601);
  std::uniform_int_distribution<int64_t> pick(lo, hi);
  std::ostringstream in;
  std::vector<int64_t> ticks;
  // The last 1000 picks are cut to midnight, since a day's first tick is where an error of one day
  // would show.
  for (int i = 0; i < 4000; ++i) ticks.push_back(i < 3000 ? pick(gen) : pick(gen) / kDay * kDay);
  ticks.push_back(hi);
  for (int64_t t : ticks) in << t << "\n";
  // The script reads a tick count per line and prints the expected fields in the order they are
  // read back below. isoweekday() gives Sunday as 7, so % 7 maps it to 0. Spaces in the text
  // become underscores, which lets >> read it as one word.
  const char* script = R"PY(
import sys, calendar
from datetime import datetime, timedelta
base = datetime(1601, 1, 1)
names = ['January','February','March','April','May','June','July','August','September','October','November','December']
for line in sys.stdin:
    t = int(line)
    d = base + timedelta(microseconds=t // 10)
    first = d.replace(day=1)
    h12 = d.hour % 12 or 12
    text = '%s %d, %d  %d:%02d %s' % (names[d.month - 1], d.day, d.year, h12, d.minute, 'AM' if d.hour < 12 else 'PM')
    print(t, d.year, d.month, d.day, d.isoweekday() % 7, first.isoweekday() % 7,
          calendar.monthrange(d.year, d.month)[1], d.hour, d.minute, d.second, int(calendar.isleap(d.year)),
          d.microsecond // 1000, d.timetuple().tm_yday, (d - base).days, text.replace(' ', '_'))
)PY";
  std::string out, err;
  ASSERT_TRUE(svctest::RunPython(script, in.str(), &out, &err)) << err;
  std::istringstream res(out);
  int64_t t;
  int lines = 0;
  MRef<IStr> s(MakeStr());
  while (res >> t) {
    int y, mo, d, wd, fwd, dim, h, mi, sec, leap, ms, yday;
    int64_t dayNum;
    std::string text;
    res >> y >> mo >> d >> wd >> fwd >> dim >> h >> mi >> sec >> leap >> ms >> yday >> dayNum >> text;
    ++lines;
    DATEREC r = Date(f.svc, t);
    SCOPED_TRACE(t);
    EXPECT_EQ(r.year, y);
    EXPECT_EQ(r.month, mo);
    EXPECT_EQ(r.day, d);
    EXPECT_EQ(r.weekday, wd);
    EXPECT_EQ(r.firstWeekday, fwd);
    EXPECT_EQ(r.daysInMonth, dim);
    EXPECT_EQ(r.hour, h);
    EXPECT_EQ(r.minute, mi);
    EXPECT_EQ(r.second, sec);
    EXPECT_EQ(r.leap, leap);
    EXPECT_EQ(r.milliseconds, ms);
    EXPECT_EQ(r.dayOfYear, yday);
    EXPECT_EQ(r.dayNumber, dayNum);
    // Rebuilding the time from the peer's fields gives t without its part below a millisecond.
    EXPECT_EQ(Ticks(f.svc, y, mo, d, h, mi, sec, ms), t - t % 10000);
    std::string mine = A(f.svc->SvcDateTimeText(s.get(), &t));
    for (char& c : mine)
      if (c == ' ') c = '_';
    EXPECT_EQ(mine, text);
  }
  // The loop also ends on short or malformed output, so the count proves that no instant was
  // skipped.
  EXPECT_EQ(lines, static_cast<int>(ticks.size()));
}

}  // namespace

}  // namespace date_test
