// The HTML and URL message dialogs with a browser service that registers
// a web control, and without one.
#include "controls/dialogs/DialogHostImpl.h"
#include "controls/dialogs/DlgStdImpl.h"
#include "tarnw/MakeMgr.h"
#include "tarnw_testkit/DlgTestImpl.h"

namespace web_msg_test {

namespace {

using dlgtest::DlgTest;
using dlgtest::Owner;

// The web control a browser service would register under "WEBCTL": it
// records the pages it is asked to show.
class WebProbe : public CControl {
 public:
  static inline std::vector<std::pair<MSGID, std::u16string>> asked;
  WebProbe(IControl* parent, uint32_t id) : CControl(parent, id) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_WebNavigate || idMsg == MSG_WebSetHTML) {
      asked.emplace_back(idMsg, mp ? MPARMPTR(const char16_t*) : u"");
      return nullptr;
    }
    return CControl::Msg(idMsg, mp);
  }
};

IControl* MakeWebProbe(const char16_t** cursor, IControl** parent) {
  int32_t id = 0;
  CTRLLOC loc{};
  const char16_t* p = *cursor;
  if (!MakeScanHead(&p, &id, &loc)) return nullptr;
  auto* c = new WebProbe(*parent, static_cast<uint32_t>(id));
  c->Ctl()->CtlSetLoc(&loc);
  while (*p && *p != u'\n') ++p;
  *cursor = p;
  return c->Ctl();
}

class WebMsgTest : public DlgTest {
 protected:
  Owner service;
  size_t Windows() {
    std::vector<wplat::WinId> all;
    plat->ZOrder(&all);
    return all.size();
  }
  void RegisterWebCtl() {
    MSGS_MakeRegister r{0, u"WEBCTL", MakeWebProbe};
    ASSERT_NE(AsU32(pgp[hMakeMgr]->Msg(MSG_MakeRegister, MpPtr(&r))), 0u);
  }
};

// What each factory asks of the web control, and the window it opens.
TEST_F(WebMsgTest, ShowsTextOrPage) {
  Put(hBrowserSvc, &service);
  RegisterWebCtl();
  struct Case {
    const char* name;
    bool url;  // MakeDlgURLMsg, else MakeDlgHTMLMsg
    const char16_t* title;
    const char16_t* text;
    MSGID expect;  // 0: nothing asked
  } cases[] = {
      {"HTML text", false, u"Notes", u"<p>Saved</p>", MSG_WebSetHTML},
      {"URL", true, u"Help", u"https://example.org/help", MSG_WebNavigate},
      {"empty HTML", false, u"Empty", u"", 0},
      {"empty URL", true, u"Empty", u"", 0},
      {"null HTML", false, u"Null", nullptr, 0},
  };
  for (const Case& c : cases) {
    WebProbe::asked.clear();
    const size_t before = Windows();
    IDialog* d = c.url ? MakeDlgURLMsg(c.title, c.text) : MakeDlgHTMLMsg(c.title, c.text);
    ASSERT_NE(d, nullptr) << c.name;
    IDlgCtl* host = d->DlgGetCtl();
    ASSERT_NE(host, nullptr) << c.name;
    EXPECT_EQ(Windows(), before + 1) << c.name;
    EXPECT_NE(DlgChild(host, 500), nullptr) << c.name;
    auto* h = dynamic_cast<CDlgHostBase*>(static_cast<IMObject*>(host));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Caption(), c.title) << c.name;
    if (c.expect) {
      ASSERT_EQ(WebProbe::asked.size(), 1u) << c.name;
      EXPECT_EQ(WebProbe::asked[0].first, c.expect) << c.name;
      EXPECT_EQ(WebProbe::asked[0].second, c.text) << c.name;
    } else {
      EXPECT_TRUE(WebProbe::asked.empty()) << c.name;
    }
    host->DlgEnd(0);
    Pump();
    EXPECT_EQ(Windows(), before) << c.name;
  }
}

// Without the service nothing is made; with a service that registered no
// web control the template cannot be built, and nothing is left behind.
TEST_F(WebMsgTest, NothingWithoutTheWebControl) {
  const size_t before = Windows();
  EXPECT_EQ(MakeDlgHTMLMsg(u"T", u"<b>x</b>"), nullptr);
  EXPECT_EQ(MakeDlgURLMsg(u"T", u"https://example.org/"), nullptr);
  Put(hBrowserSvc, &service);
  EXPECT_EQ(MakeDlgHTMLMsg(u"T", u"<b>x</b>"), nullptr);
  EXPECT_EQ(MakeDlgURLMsg(u"T", u"https://example.org/"), nullptr);
  Pump();
  EXPECT_EQ(Windows(), before);
}

}  // namespace

}  // namespace web_msg_test
