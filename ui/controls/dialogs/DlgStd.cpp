// Building the standard dialogs' hosts.
#include "controls/dialogs/DlgStdImpl.h"
#include "tarnw/MakeMgr.h"

char16_t* DlgRscText(uint32_t item) {
  IMObject* rsc = pgp[hRscMgr];
  auto* t = rsc ? static_cast<char16_t*>(rsc->Msg(MSG_RscGetText, MpU32(RscId(0, item)))) : nullptr;
  // The resource manager answers a missing item with a marker text of its
  // own, which must be neither built nor written.
  static constexpr char16_t kMissing[] = u"*bad rsc*";
  if (!t) return nullptr;
  for (size_t i = 0;; ++i) {
    if (t[i] != kMissing[i]) return t;
    if (!t[i]) return nullptr;
  }
}

IDlgCtl* DlgBuildStd(IMObject* owner, uint32_t item) {
  const char16_t* text = DlgRscText(item);
  IMObject* make = pgp[hMakeMgr];
  if (!text || !make) return nullptr;
  DlgSetNextPos(nullptr);
  MSGS_MakeFromTemplate r{nullptr, text};
  IDlgCtl* host = DlgHostOf(static_cast<IMObject*>(make->Msg(MSG_MakeFromTemplate, MpPtr(&r))));
  if (!host) return nullptr;
  host->CtlSetNotify(owner);
  host->DlgRun();
  return host;
}

IControl* DlgChild(IMObject* host, uint32_t id) {
  return host ? AsControl(static_cast<IMObject*>(host->Msg(MSG_DbFindChildId, MpU32(id)))) : nullptr;
}

void DlgCopyBounded(char16_t* dst, uint32_t cap, const char16_t* src) {
  if (!dst || cap == 0) return;
  uint32_t n = 0;
  if (src)
    for (; n + 1 < cap && src[n]; ++n) dst[n] = src[n];
  dst[n] = 0;
}
