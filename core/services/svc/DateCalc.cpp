// Breaking tick counts into calendar fields and back, and adding units.
#include <algorithm>

#include "services/svc/DateImpl.h"
#include "services/svc/SvcSystemImpl.h"
#include "tarnc/Svc.h"

namespace svc {
namespace {

// Converts between signed 64-bit tick counts and calendar fields. TimeToFields divides ticks down
// to milliseconds, seconds, minutes, hours and whole days, then finds year and month from the day
// count; FieldsToTime sums the same parts back up. AddYears and AddMonths go through the fields,
// while AddUnits works on the ticks alone. The sums are formed in 128 bits and pass through
// Saturate, so an overflow ends at the limit of the range. The time zone enters only through
// UtcToLocal and LocalToUtc.
constexpr int32_t kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int32_t kDaysIn[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int64_t kTicksPerMs = 10000;
constexpr int64_t kTicksPerDay = 864000000000;

// Rounds towards minus infinity, so times before 1601 still get fields in their normal ranges:
// FloorDiv(-1, 1000) is -1 and FloorMod(-1, 1000) is 999, where / and % would give 0 and -1.
constexpr int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
constexpr int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// Leap years among the first n years from 1601 (negative n counts back).
constexpr int64_t LeapsBefore(int64_t n) { return FloorDiv(n, 4) - FloorDiv(n, 100) + FloorDiv(n, 400); }

// The month must already be 1 to 12, as it indexes the table unchecked.
int32_t DaysIn(int64_t year, int32_t month) { return kDaysIn[month - 1] + (month == 2 && IsLeapYear(year)); }

int64_t Saturate(__int128 v) {
  if (v > INT64_MAX) return INT64_MAX;
  if (v < INT64_MIN) return INT64_MIN;
  return static_cast<int64_t>(v);
}

}  // namespace

bool IsLeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Tick -1 gives 1600-12-31 23:59:59.999. What lies below a millisecond is dropped, so a trip
// through the fields loses up to 9999 ticks.
DateFields TimeToFields(int64_t ticks) {
  DateFields f{};
  int64_t ms = FloorDiv(ticks, kTicksPerMs);
  f.milliseconds = static_cast<int32_t>(FloorMod(ms, 1000));
  int64_t s = FloorDiv(ms, 1000);
  f.second = static_cast<int32_t>(FloorMod(s, 60));
  int64_t m = FloorDiv(s, 60);
  f.minute = static_cast<int32_t>(FloorMod(m, 60));
  int64_t h = FloorDiv(m, 60);
  f.hour = static_cast<int32_t>(FloorMod(h, 24));
  int64_t days = FloorDiv(h, 24);
  f.dayNumber = days;

  // Ignoring leap days makes this a first guess, which the two loops correct. Day 1460 guesses 4
  // years, leaving -1 days; stepping back to 3 leaves 365, the last day of leap year 1604.
  int64_t years = FloorDiv(days, 365);
  auto left = [&] { return days - 365 * years - LeapsBefore(years); };
  while (left() < 0) --years;
  while (left() >= 365 + IsLeapYear(1601 + years)) ++years;
  f.year = 1601 + years;
  f.leap = IsLeapYear(f.year);
  auto yday = static_cast<int32_t>(left());
  f.dayOfYear = yday + 1;
  // Steps back from December to the month that starts on or before yday. In a leap year yday 59
  // passes over March, which starts at 60, and gives 29 February.
  int32_t month = 12;
  while (month > 1 && kDaysBefore[month - 1] + (f.leap && month > 2) > yday) --month;
  f.month = month;
  f.day = yday - kDaysBefore[month - 1] - (f.leap && month > 2) + 1;
  f.daysInMonth = DaysIn(f.year, month);
  f.weekday = static_cast<int32_t>(FloorMod(days + 1, 7));  // 1601-01-01 was a Monday
  // The first of the month is day days - day + 1; the further 1 is the same Monday shift as for
  // weekday.
  f.firstWeekday = static_cast<int32_t>(FloorMod(days - f.day + 2, 7));
  return f;
}

int64_t FieldsToTime(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                     int64_t milliseconds) {
  // A month out of range would index past the tables: carry it into the year.
  year += FloorDiv(month - 1, 12);
  // The year has to be adjusted first, from the month as passed in. Month 14 of 2024 becomes
  // February 2025, and month 0 becomes December of the year before.
  month = FloorMod(month - 1, 12) + 1;
  int64_t y = year - 1601;
  __int128 days = static_cast<__int128>(365) * y + LeapsBefore(y) + kDaysBefore[month - 1] +
                  (month > 2 && IsLeapYear(year)) + day - 1;
  __int128 t = ((((days * 24 + hour) * 60 + minute) * 60 + second) * 1000 + milliseconds) * kTicksPerMs;
  return Saturate(t);
}

// An unknown unit counts as seconds.
int64_t TimeUnit(int32_t unit) {
  switch (unit) {
    case SVC_UNIT_MINUTE:
      return 60 * SVC_TICKS_PER_SECOND;
    case SVC_UNIT_HOUR:
      return 3600 * SVC_TICKS_PER_SECOND;
    case SVC_UNIT_DAY:
      return kTicksPerDay;
    case SVC_UNIT_WEEK:
      return 7 * kTicksPerDay;
    case SVC_UNIT_UNIX_EPOCH:
      return SVC_UNIX_EPOCH_TICKS;
    default:
      return SVC_TICKS_PER_SECOND;
  }
}

// The bias is what local time lacks to UTC, in ticks: a zone five hours behind UTC has a bias of
// 180000000000.
int64_t UtcToLocal(int64_t t) { return Saturate(static_cast<__int128>(t) - TzBias()); }

int64_t LocalToUtc(int64_t t) { return Saturate(static_cast<__int128>(t) + TzBias()); }

void TimeToDate(int64_t ticks, DATEREC* out, bool local) {
  if (local) ticks = UtcToLocal(ticks);
  DateFields f = TimeToFields(ticks);
  // Every 64-bit tick count lies between the years -27627 and 30828.
  out->year = static_cast<int16_t>(f.year);
  out->month = static_cast<int8_t>(f.month);
  out->day = static_cast<int8_t>(f.day);
  out->weekday = static_cast<int8_t>(f.weekday);
  out->firstWeekday = static_cast<int8_t>(f.firstWeekday);
  out->daysInMonth = static_cast<int8_t>(f.daysInMonth);
  out->hour = static_cast<int8_t>(f.hour);
  out->minute = static_cast<int8_t>(f.minute);
  out->second = static_cast<int8_t>(f.second);
  out->leap = f.leap ? 1 : 0;
  out->milliseconds = static_cast<int16_t>(f.milliseconds);
  out->dayOfYear = static_cast<int16_t>(f.dayOfYear);
  // 64-bit ticks span about 10.7 million days either way, so the day number fits 32 bits.
  out->dayNumber = static_cast<int32_t>(f.dayNumber);

  int64_t now = Now();
  if (local) now = UtcToLocal(now);
  int64_t first = FieldsToTime(f.year, f.month, 1, 0, 0, 0, 0);
  __int128 diff = static_cast<__int128>(now) - first;
  out->today = 0;
  // today is the current day if it falls in the month of the given time, else 0. The sign test is
  // needed because division truncates: half a day before the first would otherwise count as day 1.
  if (diff >= 0 && diff / kTicksPerDay + 1 <= f.daysInMonth)
    out->today = static_cast<int8_t>(diff / kTicksPerDay + 1);
}

int64_t DateToTime(const DATEREC& d) {
  return FieldsToTime(d.year, d.month, d.day, d.hour, d.minute, d.second, d.milliseconds);
}

int64_t AddYears(int64_t ticks, int32_t n) {
  DateFields f = TimeToFields(ticks);
  // 29 February in a year without one becomes 1 March.
  return FieldsToTime(f.year + n, f.month, f.day, f.hour, f.minute, f.second, f.milliseconds);
}

int64_t AddMonths(int64_t ticks, int32_t n) {
  DateFields f = TimeToFields(ticks);
  // Counts months from 0 so that they carry both ways: January minus one is -1, which gives month
  // 12 of the year before.
  int64_t m = static_cast<int64_t>(f.month) - 1 + n;
  int64_t year = f.year + FloorDiv(m, 12);
  auto month = static_cast<int32_t>(FloorMod(m, 12) + 1);
  // The day is held at the month's end: 31 January 2024 plus one month is 29 February.
  int32_t day = std::min(f.day, DaysIn(year, month));
  return FieldsToTime(year, month, day, f.hour, f.minute, f.second, f.milliseconds);
}

int64_t AddUnits(int64_t ticks, int32_t n, int32_t unit) {
  return Saturate(static_cast<__int128>(ticks) + static_cast<__int128>(n) * TimeUnit(unit));
}

int64_t TruncToDay(int64_t ticks) { return ticks - ticks % kTicksPerDay; }

}  // namespace svc
