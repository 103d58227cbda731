// The print dialog bound to the print manager on the headless shell: the
// owner's answers, re-targeting, the option controls, the properties dialog
// and a job into a PDF file judged by pdfinfo.
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "Xvfb.h"
#include "controls/dialogs/DlgStdImpl.h"
#include "draw/PrintMgrMImpl.h"
#include "tarnc/Str.h"
#include "tarnw/DocMgr.h"
#include "tarnw/Edit.h"
#include "tarnw/Label.h"
#include "tarnw_testkit/DlgTestImpl.h"

namespace print_dialog_test {

namespace {

using dlgtest::DlgTest;
using dlgtest::Owner;

// A document that names its path; "Print" makes it print its text through
// the print manager, as a document prints itself.
class Doc : public shelltest::Recorder {
 public:
  explicit Doc(const char16_t* path) : m_path(path) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DocFileGetPath) return const_cast<char16_t*>(m_path.c_str());
    return Recorder::Msg(idMsg, mp);
  }
  std::u16string m_path;
};

// An owner that prints the document's text when told to.
class PrintingOwner : public Owner {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_PrnPrintText)
      if (IMObject* mgr = pgp[hPrintMgrM]) {
        IStr* text = MakeStr(u"first line\nsecond line");
        mgr->Msg(MSG_PrnPrintText, MpPtr(text));
        text->Release();
      }
    return Owner::Msg(idMsg, mp);
  }
};

class PrintDialogTest : public DlgTest {
 protected:
  void SetUp() override {
    DlgTest::SetUp();
    // The shell makes the print manager, as the program does; the test holds
    // it for its own use and gives it back before the shell ends.
    mgr = dynamic_cast<CPrintMgrM*>(pgp[hPrintMgrM]);
    if (mgr)
      mgr->AddRef();
    else
      mgr = dynamic_cast<CPrintMgrM*>(MakePrintMgrM());
    ASSERT_NE(mgr, nullptr);
    // No printer of the printing system: the jobs go into the file.
    mgr->SelectPrinter(u"");
    pdf = "/tmp/velmora-dlgprint-" + std::to_string(getpid()) + ".pdf";
    ASSERT_TRUE(PrnSetOutputFile(mgr, std::u16string(pdf.begin(), pdf.end()).c_str()));
  }
  void TearDown() override {
    if (mgr) mgr->Release();
    unlink(pdf.c_str());
    DlgTest::TearDown();
  }
  // The newest open host with that id.
  IDlgCtl* FindHost(uint32_t id) {
    IDlgCtl* found = nullptr;
    auto* list = static_cast<IDbObject*>(pgp[hControlList]);
    for (IDbObject* w = list->DbFirstSL(); w && w != list->DbSLEnd(); w = w->DbNext()) {
      if (w->DbOType() != CTLTYPE_WINDOW) continue;
      auto* h = static_cast<IDlgCtl*>(w->DbFindChild(DLG_OTYPE, 0xFFFFFFFFu));
      if (h && h->DbId() == id && !static_cast<CDlgHostBase*>(static_cast<IMObject*>(h))->Ended()) found = h;
    }
    return found;
  }
  std::u16string Caption(IDlgCtl* host) {
    return static_cast<CDlgHostBase*>(static_cast<IMObject*>(host))->Caption();
  }
  std::u16string LabelText(IMObject* host, uint32_t id) {
    IControl* c = DlgChild(host, id);
    const auto* t = c ? static_cast<const char16_t*>(c->Msg(MSG_LblGetText, 0)) : nullptr;
    return t ? t : u"";
  }
  void CloseBox(IMObject* host) {
    const RECT outer = *AsControl(host)->CtlGetRect();
    ClickAt(host, outer.right - 10, outer.top + 13);
  }
  void SetEdit(IMObject* host, uint32_t id, const char16_t* text) {
    IControl* e = DlgChild(host, id);
    ASSERT_NE(e, nullptr) << id;
    e->Msg(MSG_EditSetText, MpPtr(text));
  }

  CPrintMgrM* mgr = nullptr;
  std::string pdf;
};

// Printing text with no printer and no file prints nothing, and says so.
TEST_F(PrintDialogTest, TextWithNoPrinterAlertsTheUser) {
  ASSERT_TRUE(PrnSetOutputFile(mgr, u""));
  ASSERT_EQ(pgp[hCurAlert], nullptr);
  MRef<IStr> text(MakeStr(u"one line\n"));
  mgr->Msg(MSG_PrnPrintText, MpPtr(text.get()));
  Pump();
  EXPECT_NE(pgp[hCurAlert], nullptr) << "no alert for a print that printed nothing";
  EXPECT_NE(::access(pdf.c_str(), F_OK), 0);
}

// "Print" and "Cancel" tell the owner with the document and end the dialog;
// the close box tells nothing.
TEST_F(PrintDialogTest, OwnerHearsPrintOrCancel) {
  struct Case {
    int32_t button;  // 0: the close box
    int print, cancel;
  } cases[] = {{898, 1, 0}, {899, 0, 1}, {0, 0, 0}};
  for (const Case& c : cases) {
    Owner owner;
    Doc doc(u"/tmp/plan.vmdwg");
    IDialog* d = MakeDlgPrint2(&owner, &doc);
    ASSERT_NE(d, nullptr);
    IDlgCtl* host = d->DlgGetCtl();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(Caption(host), u"Print: /tmp/plan.vmdwg");
    EXPECT_EQ(mgr->BoundDialog(), host);
    const wplat::WinId win = WinOf(host);
    if (c.button)
      Click(host, static_cast<uint32_t>(c.button));
    else
      CloseBox(host);
    Pump();
    EXPECT_EQ(owner.Count(MSG_PrnPrintText), c.print) << c.button;
    EXPECT_EQ(owner.Count(MSG_PrnDlgCancel), c.cancel) << c.button;
    if (c.print) {
      EXPECT_EQ(owner.Args(MSG_PrnPrintText)[0], MpPtr(&doc));
    }
    if (c.cancel) {
      EXPECT_EQ(owner.Args(MSG_PrnDlgCancel)[0], MpPtr(&doc));
    }
    EXPECT_FALSE(Open(win)) << c.button;
    EXPECT_EQ(mgr->BoundDialog(), nullptr) << "the manager forgets a closed dialog";
  }
}

// A second request re-targets the open dialog; its first owner still hears.
TEST_F(PrintDialogTest, SecondRequestRetargets) {
  Owner first, second;
  Doc a(u"/tmp/a.vmdwg"), b(u"/tmp/b.vmdwg");
  IDialog* d1 = MakeDlgPrint2(&first, &a);
  ASSERT_NE(d1, nullptr);
  IDialog* d2 = MakeDlgPrint2(&second, &b);
  EXPECT_EQ(d1, d2);
  IDlgCtl* host = d1->DlgGetCtl();
  EXPECT_EQ(Caption(host), u"Print: /tmp/b.vmdwg");
  EXPECT_EQ(FindHost(800), host) << "one print dialog";
  Click(host, 898);
  Pump();
  ASSERT_EQ(first.Count(MSG_PrnPrintText), 1);
  EXPECT_EQ(first.Args(MSG_PrnPrintText)[0], MpPtr(&b));
  EXPECT_EQ(second.Count(MSG_PrnPrintText), 0);
  // Once closed, the next request makes a new one.
  Owner third;
  IDialog* d3 = MakeDlgPrint2(&third, &a);
  ASSERT_NE(d3, nullptr);
  ASSERT_NE(d3->DlgGetCtl(), nullptr);
  EXPECT_EQ(mgr->BoundDialog(), d3->DlgGetCtl());
  d3->DlgGetCtl()->DlgEnd(0);
  Pump();
}

// The option controls write into the manager's settings; the labels show
// the chosen printer, here the PDF file.
TEST_F(PrintDialogTest, OptionsBoundToTheManager) {
  Owner owner;
  Doc doc(u"/tmp/plan.vmdwg");
  IDlgCtl* host = MakeDlgPrint2(&owner, &doc)->DlgGetCtl();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(LabelText(host, 803), u"Ready ");
  EXPECT_EQ(LabelText(host, 804), u"PDF file");
  EXPECT_EQ(LabelText(host, 805), std::u16string(pdf.begin(), pdf.end()));
  EXPECT_EQ(LabelText(host, 806), u"");
  struct Case {
    uint32_t id;
    int32_t orientation, background, grid;
  } cases[] = {{813, 1, 0, 0}, {815, 1, 1, 0}, {816, 1, 1, 1}, {812, 0, 1, 1}, {815, 0, 0, 1}};
  for (const Case& c : cases) {
    Click(host, c.id);
    Pump();
    EXPECT_EQ(mgr->Orientation(), c.orientation) << c.id;
    EXPECT_EQ(AsInt(mgr->Msg(MSG_PrnGetPrintBackground, 0)), c.background) << c.id;
    EXPECT_EQ(AsInt(mgr->Msg(MSG_PrnGetPrintGrid, 0)), c.grid) << c.id;
  }
  EXPECT_EQ(owner.Count(MSG_PrnPrintText), 0);
  // Choosing the file entry (the last) in the printer list keeps the file.
  IControl* list = DlgChild(host, 820);
  ASSERT_NE(list, nullptr);
  MSGS_ItemChoice pick{820, list, static_cast<int32_t>(mgr->Printers().size())};
  host->Msg(MSG_TreeSelected, MpPtr(&pick));
  EXPECT_TRUE(mgr->Selected().empty());
  EXPECT_EQ(LabelText(host, 804), u"PDF file");
  host->DlgEnd(0);
  Pump();
}

// "Properties" opens our own dialog for orientation and copies; "Ok" takes
// them, a bad count keeps the copies, "Cancel" changes nothing.
TEST_F(PrintDialogTest, PropertiesSetOrientationAndCopies) {
  Owner owner;
  Doc doc(u"/tmp/plan.vmdwg");
  IDlgCtl* host = MakeDlgPrint2(&owner, &doc)->DlgGetCtl();
  ASSERT_NE(host, nullptr);
  struct Case {
    uint32_t radio;
    const char16_t* copies;
    uint32_t button;
    int32_t orientation, expectCopies;
    bool alert;
  } cases[] = {
      {813, u"3", 898, 1, 3, false},     {812, u"2", 899, 1, 3, false},  // cancelled
      {812, u"0", 898, 0, 3, true},      {813, u"1000", 898, 1, 3, true},
      {813, u"12x", 898, 1, 12, false},  // the number up to the first non-digit
      {812, u"999", 898, 0, 999, false},
  };
  for (const Case& c : cases) {
    pgp[hCurAlert] = nullptr;
    Click(host, 802);
    Pump();
    IDlgCtl* props = FindHost(850);
    ASSERT_NE(props, nullptr);
    Click(host, 802);  // a second press opens no second one
    Pump();
    EXPECT_EQ(FindHost(850), props);
    Click(props, c.radio);
    SetEdit(props, 830, c.copies);
    Click(props, c.button);
    Pump();
    EXPECT_EQ(FindHost(850), nullptr);
    EXPECT_EQ(mgr->Orientation(), c.orientation) << c.radio;
    EXPECT_EQ(mgr->Copies(), c.expectCopies) << c.radio;
    EXPECT_EQ(pgp[hCurAlert] != nullptr, c.alert) << c.radio;
    if (auto* alert = static_cast<IDialog*>(pgp[hCurAlert])) {
      alert->DlgGetCtl()->DlgEnd(0);
      Pump();
    }
  }
  host->DlgEnd(0);
  Pump();
}

// "Print" with landscape chosen: the owner prints and the file holds one
// landscape A4 page.
TEST_F(PrintDialogTest, PrintsLandscapeIntoThePdfFile) {
  ASSERT_FALSE(vtest::FindTool("pdfinfo").empty())
      << "pdfinfo is missing: scripts/deps.sh installs poppler-utils";
  PrintingOwner owner;
  Doc doc(u"/tmp/plan.vmdwg");
  IDlgCtl* host = MakeDlgPrint2(&owner, &doc)->DlgGetCtl();
  ASSERT_NE(host, nullptr);
  Click(host, 813);
  Click(host, 898);
  Pump();
  ASSERT_EQ(owner.Count(MSG_PrnPrintText), 1);
  std::string info;
  ASSERT_EQ(vtest::RunTool({"pdfinfo", pdf}, "", &info), 0) << info;
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  EXPECT_NE(info.find("841.89 x 595.276"), std::string::npos) << info;
}

// Through a real scheduler: the printer chosen in the list shows its
// details, and "Print" sends the owner's job to that queue, which cups-pdf
// turns into a PDF.
bool SchedulerUp() {
  std::string out;
  return vtest::RunTool({"/usr/bin/lpstat", "-r"}, "", &out) == 0 &&
         out.find("is running") != std::string::npos && out.find("not") == std::string::npos;
}

// An owner whose document prints one page under a title of its own.
class TitledOwner : public Owner {
 public:
  std::u16string title;
  void* Msg(MSGDISPATCH) override {
    IMObject* mgr = pgp[hPrintMgrM];
    if (idMsg == MSG_PrnPrintText && mgr && AsBool(mgr->Msg(MSG_PrnStartDoc, MpPtr(title.c_str())))) {
      DEVICE dev{};
      IDraw* d = nullptr;
      MSGS_PrnStartPage sp{&dev, &d};
      mgr->Msg(MSG_PrnStartPage, MpPtr(&sp));
      if (d) {
        d->SetFillColor(0xFFFFFFFFu);
        d->FillRect(dev.rect.left, dev.rect.top, dev.rect.right, dev.rect.bottom);
      }
      mgr->Msg(MSG_PrnEndPage, 0);
      mgr->Msg(MSG_PrnEndDoc, 0);
    }
    return Owner::Msg(idMsg, mp);
  }
};

TEST_F(PrintDialogTest, PrintsToACupsQueue) {
  constexpr const char* kQueue = "VelmoraDlgPDF";
  constexpr const char* kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
  for (const char* tool :
       {"/usr/sbin/cupsd", "/usr/bin/lpstat", "/usr/sbin/lpadmin", "/usr/bin/pdfinfo", kPpd})
    ASSERT_EQ(::access(tool, F_OK), 0) << tool << " is missing: scripts/deps.sh installs cups, "
                                       << "printer-driver-cups-pdf and poppler-utils";
  if (!SchedulerUp()) {
    vtest::RunTool({"/usr/sbin/cupsd"}, "");
    for (int i = 0; i < 100 && !SchedulerUp(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(SchedulerUp()) << "the CUPS scheduler is not running and could not be started (root is needed)";
  std::string out;
  ASSERT_EQ(
      vtest::RunTool({"/usr/sbin/lpadmin", "-p", kQueue, "-v", "cups-pdf:/", "-P", kPpd, "-E"}, "", &out), 0)
      << "cannot create the PDF queue: " << out;

  TitledOwner owner;
  const std::string title = "velmora-dlgprint-" + std::to_string(getpid());
  owner.title = std::u16string(title.begin(), title.end());
  Doc doc(u"/tmp/plan.vmdwg");
  IDlgCtl* host = MakeDlgPrint2(&owner, &doc)->DlgGetCtl();
  ASSERT_NE(host, nullptr);
  int32_t at = -1;
  for (size_t i = 0; i < mgr->Printers().size(); ++i)
    if (mgr->Printers()[i] == u"VelmoraDlgPDF") at = static_cast<int32_t>(i);
  ASSERT_GE(at, 0) << "the queue is in the printer list";
  IControl* list = DlgChild(host, 820);
  ASSERT_NE(list, nullptr);
  MSGS_ItemChoice pick{820, list, at};
  host->Msg(MSG_TreeSelected, MpPtr(&pick));
  EXPECT_EQ(mgr->Selected(), u"VelmoraDlgPDF");
  EXPECT_NE(LabelText(host, 803).find(u"Ready"), std::u16string::npos) << "status";
  EXPECT_EQ(LabelText(host, 805), u"cups-pdf:/") << "port";
  Click(host, 898);
  Pump();
  ASSERT_EQ(owner.Count(MSG_PrnPrintText), 1);

  // The job leaves the queue once cups-pdf has written it under its title.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string pending = "?";
  while (!pending.empty() && std::chrono::steady_clock::now() < until) {
    vtest::RunTool({"/usr/bin/lpstat", "-o", kQueue}, "", &pending);
    if (!pending.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_TRUE(pending.empty()) << "the job is still queued after 60 s: " << pending;
  const char* home = getenv("HOME");
  const std::string outDir = std::string(home ? home : "/root") + "/PDF";
  std::string found;
  while (found.empty() && std::chrono::steady_clock::now() < until) {
    if (DIR* dir = opendir(outDir.c_str())) {
      while (dirent* e = readdir(dir)) {
        const std::string n = e->d_name;
        if (n.find(title) != std::string::npos && n.size() > 4 && n.substr(n.size() - 4) == ".pdf")
          found = outDir + "/" + n;
      }
      closedir(dir);
    }
    if (found.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_FALSE(found.empty()) << "no PDF for " << title << " in " << outDir << " within 60 s";
  std::string info;
  ASSERT_EQ(vtest::RunTool({"pdfinfo", found}, "", &info), 0) << info;
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  unlink(found.c_str());
  vtest::RunTool({"/usr/sbin/lpadmin", "-x", kQueue}, "");
}

}  // namespace

}  // namespace print_dialog_test
