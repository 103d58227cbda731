// The HTML and URL message dialogs. Their web control comes from the
// browser service in slot hBrowserSvc; without it nothing is made.
#include <new>
#include <string>

#include "controls/dialogs/DlgStdImpl.h"

namespace {

class CDlgHTMLMsg final : public CDlgStd {
 public:
  CDlgHTMLMsg(const char16_t* html, const char16_t* url)
      : m_html(html ? html : u""), m_url(url ? url : u"") {}

 private:
  void* OnRun(IDlgCtl* host) override {
    IControl* web = DlgChild(host, 500);
    if (!web) return IM_RTN_NOTHING;
    if (!m_url.empty()) web->Msg(MSG_WebNavigate, MpPtr(m_url.c_str()));
    if (!m_html.empty()) web->Msg(MSG_WebSetHTML, MpPtr(m_html.c_str()));
    return IM_RTN_NOTHING;
  }

  std::u16string m_html, m_url;
};

IDialog* MakeWebMsg(const char16_t* title, const char16_t* html, const char16_t* url) {
  if (!pgp[hBrowserSvc]) return nullptr;
  auto* d = new (std::nothrow) CDlgHTMLMsg(html, url);
  if (!d) return nullptr;
  IDlgCtl* host = DlgBuildStd(d, DLGTPL_HTML);
  if (!host) {
    // A service that registered no web control: nothing would ever end a
    // dialog without a host.
    d->Release();
    return nullptr;
  }
  host->DlgSetTitle(title);
  return d;
}

}  // namespace

IDialog* MakeDlgHTMLMsg(const char16_t* title, const char16_t* html) {
  return MakeWebMsg(title, html, nullptr);
}

IDialog* MakeDlgURLMsg(const char16_t* title, const char16_t* url) { return MakeWebMsg(title, nullptr, url); }
