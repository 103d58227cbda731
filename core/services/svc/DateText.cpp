// The English names and texts of dates and times.
#include "services/svc/DateImpl.h"
#include "services/text/SvcTextImpl.h"

namespace svc {
namespace {

// Writes dates and times as English text in local time. The public text functions shift the ticks
// to local time, break them into fields once and pass these to PutDate and PutTime. Each writer
// starts at the pointer it is given and returns the new end, so pieces chain and the length is the
// distance from the start of the buffer. The rows of the name tables are the forms: one letter,
// short and full.
constexpr const char16_t* kDays[3][7] = {
    {u"S", u"M", u"T", u"W", u"T", u"F", u"S"},
    {u"Sun", u"Mon", u"Tue", u"Wed", u"Thur", u"Fri", u"Sat"},
    {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"},
};

constexpr const char16_t* kMonths[3][12] = {
    {u"J", u"F", u"M", u"A", u"M", u"J", u"J", u"A", u"S", u"O", u"N", u"D"},
    {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"},
    {u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August", u"September",
     u"October", u"November", u"December"},
};

// Indexed by hour % 12, so hours 0 and 12 both read "12" and 13 reads "1".
constexpr const char16_t* kHours[12] = {u"12", u"1", u"2", u"3", u"4",  u"5",
                                        u"6",  u"7", u"8", u"9", u"10", u"11"};

char16_t* PutNumber(char16_t* p, int64_t v) {
  char16_t tmp[24];
  int n = 0;
  // Negating as unsigned also works for the smallest 64-bit value, which has no positive
  // counterpart.
  uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  // Digits come lowest first and are copied out reversed; testing at the end gives 0 its one
  // digit.
  do tmp[n++] = static_cast<char16_t>(u'0' + u % 10);
  while (u /= 10);
  if (v < 0) *p++ = u'-';
  while (n) *p++ = tmp[--n];
  *p = 0;
  return p;
}

char16_t* PutDate(char16_t* p, const DateFields& f) {
  p = StrCopy(p, kMonths[2][f.month - 1]);
  *p++ = u' ';
  p = PutNumber(p, f.day);
  p = StrCopy(p, u", ");
  return PutNumber(p, f.year);
}

char16_t* PutTime(char16_t* p, const DateFields& f) {
  p = StrCopy(p, kHours[f.hour % 12]);
  *p++ = u':';
  *p++ = static_cast<char16_t>(u'0' + f.minute / 10);
  *p++ = static_cast<char16_t>(u'0' + f.minute % 10);
  return StrCopy(p, f.hour < 12 ? u" AM" : u" PM");
}

uint32_t Length(const char16_t* buf, const char16_t* end) { return static_cast<uint32_t>(end - buf); }

}  // namespace

const char16_t* DayName(uint32_t weekday, int32_t form) {
  // The weekday is unsigned, so a negative one arrives as a huge number and gets null.
  return form >= 0 && form <= 2 && weekday <= 6 ? kDays[form][weekday] : nullptr;
}

const char16_t* MonthName(int32_t month, int32_t form) {
  return form >= 0 && form <= 2 && month >= 1 && month <= 12 ? kMonths[form][month - 1] : nullptr;
}

uint32_t DateText(char16_t* buf, int64_t ticks) {
  return Length(buf, PutDate(buf, TimeToFields(UtcToLocal(ticks))));
}

uint32_t TimeText(char16_t* buf, int64_t ticks) {
  return Length(buf, PutTime(buf, TimeToFields(UtcToLocal(ticks))));
}

uint32_t DateTimeText(char16_t* buf, int64_t ticks) {
  DateFields f = TimeToFields(UtcToLocal(ticks));
  char16_t* p = PutDate(buf, f);
  p = StrCopy(p, u"  ");
  return Length(buf, PutTime(p, f));
}

}  // namespace svc
