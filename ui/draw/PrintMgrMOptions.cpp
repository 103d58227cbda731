// The printer's properties: a small dialog of our own that sets the
// orientation and the number of copies of the next job. It edits copies of
// the settings and hands them to the print manager only on "Ok" (or Enter
// in the copies field); "Cancel" and the close box change nothing.
#include <new>
#include <string>

#include "controls/dialogs/DlgStdImpl.h"
#include "draw/PrintMgrMImpl.h"
#include "tarnc/GlobalPtrs.h"
#include "tarnc/RscMgr.h"
#include "tarnw/Dialog.h"

namespace {

constexpr uint32_t kTplOptions = 110;
enum : uint32_t { kPortrait = 812, kLandscape = 813, kCopies = 830, kPrintMgrMOptionsOk = 898 };

IDialog* g_printMgrMOptionsOpen = nullptr;  // one at a time

class CPrnOptions final : public CDlgStd {
 public:
  CPrnOptions(int32_t orientation, int32_t copies)
      : CDlgStd(&g_printMgrMOptionsOpen), m_orientation(orientation), m_copies(copies) {}

 private:
  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_EditCommit:
        return OnCommit();
    }
    return IM_RTN_IGNORED;
  }

  IControl* Child(uint32_t id) { return DlgChild(m_pHost, id); }

  void* OnRun(IDlgCtl* host) override {
    for (uint32_t id : {kPortrait, kLandscape})
      if (IControl* b = Child(id)) b->Msg(MSG_BtnBindCheck, MpPtr(&m_orientation));
    if (IControl* e = Child(kCopies))
      e->Msg(MSG_EditSetInt, static_cast<MPPTR>(static_cast<uint32_t>(m_copies)));
    return IM_RTN_NOTHING;
  }

  // Reads the copies field: false (the user told) when it holds no count
  // the printer can take.
  bool ReadCopies() {
    IControl* e = Child(kCopies);
    if (!e) return true;
    int32_t n = 0;
    if (AsBool(e->Msg(MSG_EditGetInt, MpPtr(&n))) && n >= 1 && n <= CPrintMgrM::kMaxCopies) {
      m_copies = n;
      return true;
    }
    MakeDlgAlert(u"Printer Properties", u"The number of copies must be a whole number from 1 to 999.",
                 nullptr);
    return false;
  }

  void Apply() {
    if (auto* mgr = dynamic_cast<CPrintMgrM*>(pgp[hPrintMgrM])) mgr->SetOptions(m_orientation, m_copies);
  }

  void* OnCommit() {
    if (m_fApplied || !ReadCopies()) return IM_RTN_NOTHING;
    Apply();
    m_fApplied = true;
    if (m_pHost) m_pHost->CtlReqDlgEnd();
    return IM_RTN_NOTHING;
  }

  void* OnEnd(MPPTR mp) override {
    const int32_t v = MPARMINT;
    // The buttons are closed with the host; they must not write here after.
    for (uint32_t id : {kPortrait, kLandscape})
      if (IControl* b = Child(id)) b->Msg(MSG_BtnBindCheck, 0);
    if (v == static_cast<int32_t>(kPrintMgrMOptionsOk) && !m_fApplied) {
      // A bad count keeps the copies as they were; the orientation still counts.
      ReadCopies();
      Apply();
    }
    Release();
    return IM_RTN_NOTHING;
  }

  int32_t m_orientation;
  int32_t m_copies;
  bool m_fApplied = false;
};

}  // namespace

void CPrintMgrM::OpenOptions() {
  if (g_printMgrMOptionsOpen) return;
  IMObject* rsc = pgp[hRscMgr];
  const auto* text =
      rsc ? static_cast<const char16_t*>(rsc->Msg(MSG_RscGetText, MpU32(RscId(0, kTplOptions)))) : nullptr;
  if (RscTextMissing(text)) return;
  auto* dlg = new (std::nothrow) CPrnOptions(m_orientation, m_copies);
  if (!dlg) return;
  if (!MakeDlgCtl(dlg, text, nullptr)) dlg->Release();
}
