/*
 * Sends each request to another manager through its pgp slot and falls back when the slot is null:
 * a log line is dropped, a path is copied unexpanded, and a module slot comes from a process-wide
 * table under a mutex.
 */
#include <mutex>

#include "services/resources/RscSvcImpl.h"
#include "services/text/SvcTextImpl.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/LogMgr.h"
#include "tarnc/RscMgr.h"
#include "tarnc/Svc.h"

namespace {

constexpr MSGID kXPRegisterBase = MSGC_XP | 0x02;

// Stands in for the plug-in manager's slot table while there is no manager.
std::mutex g_slotLock;
uint32_t g_rscModuleIds[240] = {};

}  // namespace

void RscLog(const char16_t* text, const char16_t* text2) {
  if (IMObject* sys = pgp[hSystemM]) {
    MSGS_LogLine r{text, text2};
    sys->Msg(MSG_LogLine, MpPtr(&r));
  }
}

bool RscExpandPath(char16_t* out, const char16_t* path) {
  // Emptied first, so that an expansion that writes nothing reads as a failure below.
  out[0] = 0;
  if (!path) return false;
  if (IMObject* svcObj = pgp[hServices]) {
    MSGS_SvcExpandPath r{out, path};
    svcObj->Msg(MSG_SvcExpandPath, MpPtr(&r));
    return out[0] != 0;
  }
  if (svc::StrLen(path) >= RSC_PATH_MAX) return false;
  svc::StrCopy(out, path);
  return true;
}

int32_t RscModuleSlot(int32_t moduleId) {
  if (IMObject* xp = pgp[hXPMgr]) return AsInt(xp->Msg(kXPRegisterBase, static_cast<MPPTR>(moduleId)));
  if (moduleId < 16) return moduleId;
  // Ids are kept less 16: in a fresh table id 100 is stored as 84 in entry 0 and gets slot 16.
  const auto wanted = static_cast<uint32_t>(moduleId - 16);
  std::lock_guard lk(g_slotLock);
  for (uint32_t i = 0; i < 240; ++i) {
    if (g_rscModuleIds[i] == wanted) return static_cast<int32_t>(i + 16);
    if (g_rscModuleIds[i] == 0) {
      g_rscModuleIds[i] = wanted;
      return static_cast<int32_t>(i + 16);
    }
  }
  return -1;
}
