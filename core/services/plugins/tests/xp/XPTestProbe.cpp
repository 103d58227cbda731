// A plug-in for the plug-in manager's tests. Like the real plug-ins it binds
// itself while it is being loaded: it makes its plug-in object in the
// plug-in list with its module id and asks the manager for its module slot.
#include "tarnc.h"

namespace {

constexpr uint32_t kModuleId = 4200;

int32_t g_slot = -2;  // -2: never bound
int32_t g_broadcasts = 0;

class CXPTestProbe : public CDbObject {
 public:
  CXPTestProbe() : CDbObject(GPObj(hXPList), kModuleId) {
    if (IMObject* xp = GPObj(hXPMgr)) g_slot = AsInt(xp->Msg(MSG_XPRegisterBase, MpU32(kModuleId)));
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:  // a listed object, so that enumerators give it out
        return RtnU32(DBOT_LISTED | 0x10);
      case MSG_XPQuery: {
        // Answers a query that names its module id.
        const auto* r = MPARMPTR(const MSGS_XPQuery*);
        return RtnBool(r && reinterpret_cast<uintptr_t>(r->p1) == kModuleId);
      }
      case MSGC_XP | 0xF0:  // what the tests broadcast
        ++g_broadcasts;
        return IM_RTN_NOTHING;
    }
    MSGFWDBASE(CDbObject);
  }
};

__attribute__((constructor)) void OnLoad() {
  GetGPAdr();
  if (GPObj(hXPList)) new CXPTestProbe;  // the list holds it
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t XPTestProbeSlot() { return g_slot; }
extern "C" __attribute__((visibility("default"))) int32_t XPTestProbeBroadcasts() { return g_broadcasts; }
