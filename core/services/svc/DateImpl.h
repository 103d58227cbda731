// Calendar arithmetic on 100-ns ticks since 1601-01-01 UTC, proleptic
// Gregorian in both directions, and the English texts of dates and times.
#pragma once

#include <cstdint>

struct DATEREC;

namespace svc {

struct DateFields {
  int64_t year;
  int32_t month, day, weekday, firstWeekday, daysInMonth;
  int32_t hour, minute, second, milliseconds, dayOfYear;
  bool leap;
  int64_t dayNumber;
};

bool IsLeapYear(int64_t year);
DateFields TimeToFields(int64_t ticks);
// Months outside 1 to 12 carry into the year; the day is added as it
// stands. A result beyond the 64-bit range is held at its end.
int64_t FieldsToTime(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                     int64_t milliseconds);
int64_t TimeUnit(int32_t unit);

void TimeToDate(int64_t ticks, DATEREC* out, bool local);
int64_t DateToTime(const DATEREC& d);
int64_t AddYears(int64_t ticks, int32_t n);
int64_t AddMonths(int64_t ticks, int32_t n);
int64_t AddUnits(int64_t ticks, int32_t n, int32_t unit);
int64_t TruncToDay(int64_t ticks);
int64_t UtcToLocal(int64_t ticks);
int64_t LocalToUtc(int64_t ticks);

// Name tables; null for an index or form out of range.
const char16_t* DayName(uint32_t weekday, int32_t form);
const char16_t* MonthName(int32_t month, int32_t form);

// The local date ("March 5, 2024"), time ("1:30 PM") and both joined by two
// blanks, into buf; answers the length. buf holds kDateTextUnits units.
constexpr uint32_t kDateTextUnits = 64;
uint32_t DateText(char16_t* buf, int64_t ticks);
uint32_t TimeText(char16_t* buf, int64_t ticks);
uint32_t DateTimeText(char16_t* buf, int64_t ticks);

}  // namespace svc
