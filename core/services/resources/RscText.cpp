// Texts fetched with a built-in fallback: the resource manager answers a
// missing item with a marker text, never with null or an empty text.
#include <string_view>

#include "tarnc/GlobalPtrs.h"
#include "tarnc/RscMgr.h"

bool RscTextMissing(const char16_t* text) { return !text || std::u16string_view(text) == RSC_MISSING_TEXT; }

const char16_t* RscTextOr(uint32_t id, const char16_t* fallback) {
  auto* rsc = GPObj<IRscMgr>(hRscMgr);
  const char16_t* t = rsc ? rsc->RscGetText(id) : nullptr;
  return RscTextMissing(t) || !t[0] ? fallback : t;
}
