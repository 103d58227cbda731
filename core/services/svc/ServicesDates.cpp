// The services object's date and time handlers.
#include "services/svc/DateImpl.h"
#include "services/svc/ServicesImpl.h"
#include "services/text/SvcNumTextImpl.h"
#include "tarnc/Str.h"

namespace {

// A null out answers null. A null text skips StrSet, so out keeps what it held and that older text
// is the answer.
void* SetText(IStr* out, const char16_t* text) {
  if (!out) return nullptr;
  if (text) out->StrSet(text);
  return out->StrPtr();
}

}  // namespace

// The function passed in picks the form (DateText, TimeText or DateTimeText), so three messages
// share one record and one path. Its returned count is ignored here, whereas OnPutDate uses it.
void* CServices::OnTimeText(MSGS_SvcDateText* r, uint32_t (*text)(char16_t*, int64_t)) {
  if (!r->out || !r->time) return nullptr;
  char16_t buf[svc::kDateTextUnits];
  text(buf, *r->time);
  return SetText(r->out, buf);
}

// A missing pointer means nothing is written, yet the answer is the same as on success, so the
// caller cannot tell the two apart by it.
void* CServices::OnTimeToDate(MSGS_SvcTimeToDate* r) {
  if (r->time && r->out) svc::TimeToDate(*r->time, r->out, r->local != 0);
  return IM_RTN_NOTHING;
}

void* CServices::OnDateToTime(MSGS_SvcDateToTime* r) {
  if (r->date && r->out) *r->out = svc::DateToTime(*r->date);
  return IM_RTN_NOTHING;
}

void* CServices::OnTimeUnit(MSGS_SvcTimeUnit* r) {
  if (r->out) *r->out = svc::TimeUnit(r->unit);
  return IM_RTN_NOTHING;
}

// If svc::DayName gives null for a weekday or form, SetText leaves the string as it was.
// OnMonthName works the same way.
void* CServices::OnDayName(MSGS_SvcDayName* r) { return SetText(r->out, svc::DayName(r->weekday, r->form)); }

void* CServices::OnMonthName(MSGS_SvcMonthName* r) {
  return SetText(r->out, svc::MonthName(r->month, r->form));
}

void* CServices::OnYearText(MSGS_SvcYearText* r) {
  char16_t buf[16];
  // Forms 0 and 1 keep the year within its century, so 2024 is written from 24; any other form
  // writes 2024 whole.
  svc::PutUInt64(buf, r->form == 0 || r->form == 1 ? r->year % 100 : r->year);
  return SetText(r->out, buf);
}

void* CServices::OnAddTime(MSGS_SvcAddTime* r, MSGID idMsg) {
  if (!r->time) return IM_RTN_NOTHING;
  // A reference to the caller's time, so each assignment below updates it in place.
  int64_t& t = *r->time;
  switch (idMsg) {
    case MSG_SvcAddYears:
      t = svc::AddYears(t, r->n);
      break;
    case MSG_SvcAddMonths:
      t = svc::AddMonths(t, r->n);
      break;
    case MSG_SvcAddDays:
      // Days and shorter steps have a fixed length and share AddUnits; years and months vary in
      // length and have helpers of their own.
      t = svc::AddUnits(t, r->n, SVC_UNIT_DAY);
      break;
    case MSG_SvcAddHours:
      t = svc::AddUnits(t, r->n, SVC_UNIT_HOUR);
      break;
    case MSG_SvcAddMinutes:
      t = svc::AddUnits(t, r->n, SVC_UNIT_MINUTE);
      break;
    // MsgDates sends only MSG_SvcAddSeconds here. An add message listed there without a case above
    // would be counted in seconds.
    default:
      t = svc::AddUnits(t, r->n, SVC_UNIT_SECOND);
      break;
  }
  return IM_RTN_NOTHING;
}

// The parameter is the time pointer itself, not a record. The last branch stands for
// MSG_SvcUtcToLocal, the one other id MsgDates sends.
void* CServices::OnTimeInPlace(int64_t* time, MSGID idMsg) {
  if (!time) return IM_RTN_NOTHING;
  if (idMsg == MSG_SvcTruncToDay)
    *time = svc::TruncToDay(*time);
  else if (idMsg == MSG_SvcLocalToUtc)
    *time = svc::LocalToUtc(*time);
  else
    *time = svc::UtcToLocal(*time);
  return IM_RTN_NOTHING;
}

void* CServices::MsgDates(MSGID idMsg, MPPTR mp, bool* handled) {
  using namespace svc;
  *handled = true;
  // Every case must return: leaving the switch sets *handled back to false, and CServices::Msg
  // would then offer a message already acted on to the next family.
  switch (idMsg) {
    case MSG_SvcDateText:
      return OnTimeText(Rec<MSGS_SvcDateText>(mp), DateText);
    case MSG_SvcTimeText:
      return OnTimeText(Rec<MSGS_SvcDateText>(mp), TimeText);
    case MSG_SvcDateTimeText:
      return OnTimeText(Rec<MSGS_SvcDateText>(mp), DateTimeText);
    case MSG_SvcTimeToDate:
      return OnTimeToDate(Rec<MSGS_SvcTimeToDate>(mp));
    case MSG_SvcDateToTime:
      return OnDateToTime(Rec<MSGS_SvcDateToTime>(mp));
    case MSG_SvcTimeUnit:
      return OnTimeUnit(Rec<MSGS_SvcTimeUnit>(mp));
    case MSG_SvcDayName:
      return OnDayName(Rec<MSGS_SvcDayName>(mp));
    case MSG_SvcMonthName:
      return OnMonthName(Rec<MSGS_SvcMonthName>(mp));
    case MSG_SvcYearText:
      return OnYearText(Rec<MSGS_SvcYearText>(mp));
    case MSG_SvcAddYears:
    case MSG_SvcAddMonths:
    case MSG_SvcAddDays:
    case MSG_SvcAddHours:
    case MSG_SvcAddMinutes:
    case MSG_SvcAddSeconds:
      return OnAddTime(Rec<MSGS_SvcAddTime>(mp), idMsg);
    case MSG_SvcTruncToDay:
    case MSG_SvcLocalToUtc:
    case MSG_SvcUtcToLocal:
      return OnTimeInPlace(MPARMPTR(int64_t*), idMsg);
  }
  *handled = false;
  return nullptr;
}
