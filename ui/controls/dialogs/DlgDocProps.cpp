// The document properties dialog "Styles and Settings": a property sheet
// over the document's pages that starts on the page shown last.
#include <new>
#include <string>

#include "controls/dialogs/DlgStdImpl.h"
#include "controls/dialogs/PropSheetImpl.h"
#include "tarnc/Subscribe.h"
#include "tarnc/Svc.h"
#include "tarnw/AppMsgs.h"
#include "tarnw/DocFile.h"
#include "tarnw/DocMgr.h"
#include "tarnw/SessionMgr.h"

namespace {

constexpr uint32_t kSheetId = 4001;
constexpr uint32_t kTitleFormat = 450;
constexpr uint32_t kDlgDocPropsTemplate = 118;

// The title of the page last shown in any document properties dialog since
// the program started; empty for none. A title that does not fit is not
// remembered: a cut one would name no page.
char16_t g_lastPage[DLG_TITLE_MAX] = {};

void RememberPage(const char16_t* title) {
  size_t n = 0;
  if (title)
    while (title[n] && n < DLG_TITLE_MAX) ++n;
  if (!title || n >= DLG_TITLE_MAX) {
    g_lastPage[0] = 0;
    return;
  }
  DlgCopyBounded(g_lastPage, DLG_TITLE_MAX, title);
}

SESSSETTINGS* Settings() {
  IMObject* sess = pgp[hSessionMgr];
  return sess ? static_cast<SESSSETTINGS*>(sess->Msg(MSG_SessGetSettings, 0)) : nullptr;
}

class CDlgDocProps final : public CDlgStd {
 public:
  CDlgDocProps(IMObject* document, const char16_t* start) : m_pDoc(document) {
    if (start) {
      m_start = start;
      m_fHasStart = true;
    } else if (g_lastPage[0]) {
      m_start = g_lastPage;
      m_fHasStart = true;
    }
  }
  ~CDlgDocProps() override {
    if (IMObject* cmd = pgp[hCmdMgr]) cmd->Msg(MSG_DlgCmdRestore, 0);
  }

 private:
  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_EvtDocClosing:
        return OnDocClosing(MPARMPTR(IMObject*));
      case MSG_CtlKey:
        return OnCloseKey(static_cast<uint32_t>(mp));
      case MSG_DlgGetSheet:
        return m_pSheet;
      case MSG_PSGetLastPage:
        return m_fHasStart ? const_cast<char16_t*>(m_start.c_str()) : nullptr;
      case MSG_PSPageShown:
        RememberPage(MPARMPTR(const char16_t*));
        return IM_RTN_NOTHING;
    }
    return m_pSheet ? m_pSheet->Msg(idMsg, mp) : IM_RTN_IGNORED;
  }

  void* OnRun(IDlgCtl* host) override {
    if (IMObject* cmd = pgp[hCmdMgr]) cmd->Msg(MSG_CtlShow, MpBool(false));
    SetTitle();
    m_pSheet = reinterpret_cast<IPSheetCtl*>(DlgChild(host, kSheetId));
    if (const SESSSETTINGS* s = Settings(); s && s->psMenuWidth != 0 && m_pSheet)
      m_pSheet->PSSetMenuWidth(s->psMenuWidth);
    if (auto* subs = GPObj<ISubscribe>(hSubscribe)) {
      subs->SubAdd(MSG_EvtDocClosing, this);
      m_fSubscribed = true;
    }
    TakeKeys();
    return IM_RTN_NOTHING;
  }

  // "Document Properties: <path>"; the host cuts what its caption cannot hold.
  void SetTitle() {
    const char16_t* format = DlgRscText(kTitleFormat);
    const char16_t* path =
        m_pDoc ? static_cast<const char16_t*>(m_pDoc->Msg(MSG_DocFileGetPath, 0)) : nullptr;
    if (!format || !m_pHost) return;
    if (!path) path = u"";
    // One "s" value: each placeholder takes the path at most once.
    const std::u16string_view f(format), p(path);
    size_t marks = 0;
    for (char16_t c : f) marks += c == u'%';
    std::u16string out(f.size() + marks * p.size() + 1, u'\0');
    SvcStFormat(out.data(), u"s", format, path);
    m_pHost->DlgSetTitle(out.c_str());
  }

  void* OnDocClosing(IMObject* doc) {
    if (doc && doc == m_pDoc && m_pHost) m_pHost->DlgEnd(0);
    return IM_RTN_NOTHING;
  }

  void* OnEnd(MPPTR) override {
    if (SESSSETTINGS* s = Settings(); s && m_pSheet) s->psMenuWidth = m_pSheet->PSGetMenuWidth();
    if (m_fSubscribed)
      if (auto* subs = GPObj<ISubscribe>(hSubscribe)) subs->SubRemove(this);
    m_fSubscribed = false;
    Release();
    return IM_RTN_NOTHING;
  }

  IMObject* m_pDoc;
  IPSheetCtl* m_pSheet = nullptr;
  std::u16string m_start;
  bool m_fHasStart = false;
  bool m_fSubscribed = false;
};

}  // namespace

IDialog* MakeDlgDocProps(IDocFile* document, const char16_t* start) {
  return DlgMakeStd<CDlgDocProps>(kDlgDocPropsTemplate, reinterpret_cast<IMObject*>(document), start);
}
