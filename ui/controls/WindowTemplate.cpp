// The template factory of "WINDOW": a framework window made without parent
// from its kind, position, size and whether it opens maximised; it is shown.
#include "controls/MakeMgrImpl.h"
#include "controls/WindowTemplateImpl.h"
#include "tarnw/Window.h"

IControl* MakeWindowFromTemplate(const char16_t** cursor, IControl** /*parent*/) {
  IServices* svc = GPObj<IServices>(hServices);
  if (!svc || !cursor || !*cursor) return nullptr;
  const char16_t* p = *cursor;
  int32_t v[5];
  for (int32_t& x : v)
    if (!svc->SvcScanInt(&p, &x, nullptr)) return nullptr;
  uint8_t maximised = 0;
  if (!svc->SvcScanBool(&p, &maximised, nullptr)) return nullptr;
  // The kind comes from the template: only the seven window kinds are made.
  if (v[0] < WINTYPE_DOCUMENT || v[0] > WINTYPE_EMBEDDED || v[3] <= 0 || v[4] <= 0) return nullptr;
  IWindow* win =
      MakeWindow(static_cast<WINTYPE>(v[0]), nullptr, v[1], v[2], v[3], v[4], true, maximised != 0);
  if (win) *cursor = p;
  return win;
}
