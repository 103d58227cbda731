// The print dialog: one at a time, bound to the print manager, which fills
// and reads the printer controls; the dialog tells its owner whether to
// print.
#include <algorithm>
#include <new>
#include <string>

#include "controls/dialogs/DlgStdImpl.h"
#include "tarnc/MsgSend.h"
#include "tarnw/Button.h"
#include "tarnw/DocMgr.h"
#include "tarnw/Edit.h"
#include "tarnw/PrintMgr.h"
#include "tarnw/TreeList.h"

namespace {

enum : int32_t { kPrint = 898, kDlgPrintCancel = 899 };

class CDlgPrint;
IDialog* g_current = nullptr;

constexpr char16_t kPdfFilters[] = u"0+PDF files\0*.pdf\0";

// "Print" on the PDF file entry before a file was chosen for it: the file
// is chosen in the file dialog, and the owner prints once it is. The print
// dialog ends with the click, so the choice keeps the owner and the
// document alive until the file dialog answers.
class CPdfChoice final : public IMObject {
 public:
  CPdfChoice(IMObject* owner, IMObject* doc)
      : m_owner(MRef<IMObject>::Share(owner)), m_doc(MRef<IMObject>::Share(doc)) {}

  // The file dialog, starting at the document's name with ".pdf".
  void Open() {
    std::u16string name = m_doc ? Path(m_doc.get()) : u"";
    const size_t slash = name.rfind(u'/'), dot = name.rfind(u'.');
    if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)) name.resize(dot);
    if (!name.empty() && name.back() != u'/') name += u".pdf";
    if (name.size() >= DLG_PATH_MAX) name.clear();
    std::copy(name.begin(), name.end(), m_path);
    MakeDlgFileName(this, kPdfFilters, m_path, m_path, FDLG_SAVEAS, &m_filter, m_doc.get());
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DlgRun:
        // A file dialog that cannot start has said why and posts its
        // cancel, which releases the choice.
        Open();
        return IM_RTN_NOTHING;
      case MSG_DlgFileChosen:
        OnChosen(MPARMPTR(const MSGS_DlgFileChosen*));
        Release();
        return IM_RTN_NOTHING;
      case MSG_DlgFileCancelled:
        Release();
        return IM_RTN_NOTHING;
    }
    return IM_RTN_NOTHING;
  }

 private:
  static const char16_t* Path(IMObject* doc) {
    const auto* p = static_cast<const char16_t*>(doc->Msg(MSG_DocFileGetPath, 0));
    return p ? p : u"";
  }
  void OnChosen(const MSGS_DlgFileChosen* r) {
    if (!r || !r->path || !r->path[0] || !m_owner) return;
    IMObject* mgr = pgp[hPrintMgrM];
    if (!PrnSetOutputFile(mgr, r->path)) return;
    // A file the job could not be written to is not kept: the next print
    // asks again.
    if (!AsBool(m_owner->Msg(MSG_PrnPrintText, MpPtr(m_doc.get())))) PrnSetOutputFile(mgr, nullptr);
  }

  MRef<IMObject> m_owner, m_doc;
  char16_t m_path[DLG_PATH_MAX] = {};
  int32_t m_filter = 0;
};

class CDlgPrint final : public CDlgStd {
 public:
  CDlgPrint(IMObject* owner, IMObject* doc) : CDlgStd(&g_current), m_pOwner(owner), m_pDoc(doc) {}

 private:
  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CtlDraw:
        return ToHost(idMsg, mp);
      case MSG_DlgPrintRefresh:
        return OnRefresh();
      case MSG_DlgPrintSetDoc:
        m_pDoc = MPARMPTR(IMObject*);
        return IM_RTN_NOTHING;
      case MSG_TreeSelected:
        ToManager(idMsg, mp);
        OnRefresh();
        return MsgTo(m_pHost, MSG_CtlDraw, 0);
      case MSG_EditCommit:
        ToManager(idMsg, mp);
        return IM_RTN_NOTHING;
      case MSG_BtnNotify:
        return OnButton(MPARMPTR(const MSGS_BtnNotify*));
    }
    return IM_RTN_IGNORED;
  }

  static void ToManager(MSGID id, MPPTR mp) {
    if (IMObject* mgr = pgp[hPrintMgrM]) mgr->Msg(id, mp);
  }

  void* OnRun(IDlgCtl*) override { return OnRefresh(); }

  void* OnRefresh() {
    if (!m_pHost) return IM_RTN_NOTHING;
    const auto* path = m_pDoc ? static_cast<const char16_t*>(m_pDoc->Msg(MSG_DocFileGetPath, 0)) : nullptr;
    m_pHost->DlgSetSubtitle(path ? path : u"");
    ToManager(MSG_PrnBindDialog, MpPtr(m_pHost));
    return IM_RTN_NOTHING;
  }

  void* OnButton(const MSGS_BtnNotify* r) {
    if (!r) return IM_RTN_NOTHING;
    if (r->state == 0 && (r->id == kPrint || r->id == kDlgPrintCancel)) {
      // "Print" and "Cancel" end the dialog themselves (ENDDLG).
      if (r->id == kPrint && PrnNeedsOutputFile(pgp[hPrintMgrM])) return ChooseFile();
      if (m_pOwner)
        m_pOwner->Msg(r->id == kPrint ? MSGID{MSG_PrnPrintText} : MSGID{MSG_PrnDlgCancel}, MpPtr(m_pDoc));
      return IM_RTN_NOTHING;
    }
    ToManager(MSG_BtnNotify, MpPtr(r));
    ToManager(MSG_PrnBindDialog, MpPtr(m_pHost));
    return IM_RTN_NOTHING;
  }

  void* ChooseFile() {
    if (!m_pOwner) return IM_RTN_NOTHING;
    // The file dialog opens once this dialog and its window have gone,
    // which would take it with them.
    if (auto* choice = new (std::nothrow) CPdfChoice(m_pOwner, m_pDoc))
      DlgPost(choice, MSG_DlgRun, 0, nullptr);
    return IM_RTN_NOTHING;
  }

  void* OnEnd(MPPTR) override {
    // The manager must not keep the controls of a closing host.
    if (m_pHost) ToManager(MSG_PrnReset, 0);
    Release();
    return IM_RTN_NOTHING;
  }

  IMObject* m_pOwner;
  IMObject* m_pDoc;
};

}  // namespace

IDialog* MakeDlgPrint2(IMObject* owner, IMObject* document) {
  if (IDialog* cur = g_current) {
    cur->Msg(MSG_DlgPrintSetDoc, MpPtr(document));
    cur->Msg(MSG_DlgPrintRefresh, 0);
    cur->Msg(MSG_CtlDraw, 0);
    return cur;
  }
  // A print dialog without its window would be "the current one" for ever.
  return DlgMakeStd<CDlgPrint>(DLGTPL_PRINT, owner, document);
}
