// The services object's messages as the string families send them.
#include "object/StrPathSvcImpl.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/Svc.h"

namespace {

IServices* Services() { return GPObj<IServices>(hServices); }

}  // namespace

bool StrSvcExpandPath(char16_t* out, const char16_t* in) {
  static_assert(STR_SVC_PATH == SVC_MAX_PATH);
  IServices* svc = Services();
  if (!svc) {
    // Without services a path stays as written, when it fits.
    uint32_t n = 0;
    while (in && in[n] && n + 1 < STR_SVC_PATH) out[n] = in[n], ++n;
    out[n] = 0;
    return !in || !in[n];
  }
  out[0] = 0;
  svc->SvcExpandPath(out, in);
  // The services refuse a path that does not fit by writing nothing.
  return out[0] || !in || !in[0];
}

const char16_t* StrSvcFindFileName(const char16_t* path) {
  IServices* svc = Services();
  return svc ? svc->SvcFindFileName(path) : nullptr;
}

const char16_t* StrSvcFindExt(const char16_t* path) {
  IServices* svc = Services();
  return svc ? svc->SvcFindExt(path) : nullptr;
}

const char16_t* StrSvcEnumText(int32_t value, const int32_t* values, const char16_t* names) {
  IServices* svc = Services();
  return svc && names ? svc->SvcEnumText(value, values, names) : nullptr;
}

uint32_t StrSvcMultiStrFind(const char16_t* list, const char16_t* text) {
  IServices* svc = Services();
  return svc && list ? svc->SvcMultiStrFind(list, text) : 0;
}

char16_t* StrSvcTimeText(StrTimeForm form, IStr* out, const int64_t* time) {
  IServices* svc = Services();
  if (!svc) return nullptr;
  switch (form) {
    case StrTimeForm::Date:
      return svc->SvcDateText(out, time);
    case StrTimeForm::Time:
      return svc->SvcTimeText(out, time);
    case StrTimeForm::DateTime:
      return svc->SvcDateTimeText(out, time);
  }
  return nullptr;
}
