// The alert, the file-name dialog and the print dialog in real X11 windows
// on an Xvfb server, driven by real input from xdotool. Each dialog's window
// is read back from the server, compared with its back buffer and written as
// a PNG beside the test program (the build folder), which python3's PIL
// then reads.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "PythonPeer.h"
#include "Xvfb.h"
#include "controls/dialogs/DirCtlImpl.h"
#include "controls/dialogs/DlgStdImpl.h"
#include "draw/PrintMgrMImpl.h"
#include "shell/WinAppImpl.h"
#include "shell/WindowImpl.h"
#include "tarnc/Image.h"
#include "tarnc/Str.h"
#include "tarnw.h"
#include "tarnw/DocMgr.h"
#include "tarnw/WinApp.h"
#include "tarnw_testkit/DlgTestImpl.h"
#include "tarnw_testkit/X11ShellImpl.h"

namespace dialogs_xvfb_test {

namespace {

namespace fs = std::filesystem;
using dlgtest::Owner;

// Prints the document's text through the print manager when told to.
class PrintingOwner : public Owner {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_PrnPrintText)
      if (IMObject* mgr = pgp[hPrintMgrM]) {
        IStr* text = MakeStr(u"Printed from the print dialog under Xvfb");
        mgr->Msg(MSG_PrnPrintText, MpPtr(text));
        text->Release();
      }
    return Owner::Msg(idMsg, mp);
  }
};

class Doc : public shelltest::Recorder {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DocFileGetPath) return const_cast<char16_t*>(u"/tmp/xvfb-plan.vmdwg");
    return Recorder::Msg(idMsg, mp);
  }
};

std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The folder of the test program's build tree.
fs::path BuildDir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

class DialogsOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string error = shelltest::StartX11Shell(xvfb, 1024, 768);
    ASSERT_TRUE(error.empty()) << error;
    if (!pgp[hIntFontMgr]) MakeIntFontMgr();
    ASSERT_TRUE(LoadDefaultResources());
    // The shell makes the print manager, as the program does; the test holds
    // it for its own use and gives it back before the shell ends.
    mgr = dynamic_cast<CPrintMgrM*>(pgp[hPrintMgrM]);
    if (mgr)
      mgr->AddRef();
    else
      mgr = dynamic_cast<CPrintMgrM*>(MakePrintMgrM());
    ASSERT_NE(mgr, nullptr);
  }

  void TearDown() override {
    if (mgr) mgr->Release();
    shelltest::StopX11Shell();
  }

  void PumpUntil(const std::function<bool()>& done, int32_t settleMs = 150) {
    shelltest::PumpX11Until(done, settleMs);
  }

  // Serves events and posted work for a while.
  void Settle(int32_t ms) {
    PumpUntil([] { return true; }, ms);
  }

  static CWindowM* WinOf(IMObject* host) {
    return static_cast<CWindowM*>(static_cast<IMObject*>(AsControl(host)->CtlGetWindow()));
  }
  // The window's client area on the screen: x, y, width, height.
  static bool ScreenRect(IMObject* host, int32_t* rect) {
    CWindowM* w = WinOf(host);
    return w && AsBool(w->Msg(MSG_WinGetScreenRect, MpPtr(rect)));
  }
  // A real click in the middle of one of the host's controls.
  void Click(IMObject* host, uint32_t id) {
    IControl* c = DlgChild(host, id);
    ASSERT_NE(c, nullptr) << id;
    int32_t rect[4] = {};
    ASSERT_TRUE(ScreenRect(host, rect));
    const RECT r = *c->CtlGetRect();
    const int32_t x = rect[0] + (r.left + r.right) / 2, y = rect[1] + (r.top + r.bottom) / 2;
    ASSERT_TRUE(xvfb.Xdotool({"mousemove", std::to_string(x), std::to_string(y)}));
    Settle(60);
    ASSERT_TRUE(xvfb.Xdotool({"click", "1"}));
    Settle(60);
  }

  // Reads the dialog's window back from the server: it must show the back
  // buffer's pixels; the picture is written as a PNG that PIL reads.
  void Shoot(IMObject* host, const std::string& name) {
    Settle(300);
    int32_t rect[4] = {};
    ASSERT_TRUE(ScreenRect(host, rect));
    IBkImage* back = WinOf(host)->BackBuffer();
    ASSERT_NE(back, nullptr);
    const IMGRASTER* br = back->ImgGetRaster();
    std::vector<uint32_t> screen;
    int32_t sw = 0, sh = 0;
    std::string error;
    ASSERT_TRUE(xvfb.Screenshot(&screen, &sw, &sh, &error)) << error;
    const int32_t w = std::min(rect[2], br->width), h = std::min(rect[3], br->height);
    ASSERT_GT(w, 100);
    ASSERT_GT(h, 100);
    ASSERT_LE(rect[0] + w, sw);
    ASSERT_LE(rect[1] + h, sh);
    MRef<IImage> shot(MakeImage(static_cast<uint32_t>(w), static_cast<uint32_t>(h)));
    IMGRASTER* sr = shot->ImgGetRaster();
    int bad = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t got = screen[static_cast<size_t>(rect[1] + y) * sw + rect[0] + x] | 0xFF000000u;
        const uint32_t want =
            br->pixels[static_cast<size_t>(br->height - 1 - y) * br->width + x] | 0xFF000000u;
        if (got != want) ++bad;
        sr->pixels[static_cast<size_t>(h - 1 - y) * w + x] = got;
      }
    EXPECT_EQ(bad, 0) << name << ": the screen differs from the back buffer";
    const fs::path png = BuildDir() / ("dialogs-xvfb-" + name + ".png");
    ASSERT_TRUE(SaveImgFile(U16(png.string()).c_str(), shot.get())) << png;
    std::string out, err;
    ASSERT_TRUE(vtest::RunPython(
        "import sys\nfrom PIL import Image\nim = Image.open(sys.stdin.read().strip())\nprint(im.size[0], "
        "im.size[1], len(set(im.getdata())) > 4)\n",
        png.string(), &out, &err, "PIL reads the screenshot"))
        << err;
    EXPECT_EQ(out, std::to_string(w) + " " + std::to_string(h) + " True\n") << png;
  }

  vtest::Xvfb xvfb;
  CPrintMgrM* mgr = nullptr;
};

// The alert: shown as built, ended by a real click on "Ok".
TEST_F(DialogsOnX11, AlertEndsOnOk) {
  IDialog* a = MakeDlgAlert(u"Xvfb", u"An alert under a real X server.", nullptr);
  ASSERT_NE(a, nullptr);
  IDlgCtl* host = a->DlgGetCtl();
  ASSERT_NE(host, nullptr);
  Shoot(host, "alert");
  Click(host, 598);
  PumpUntil([] { return pgp[hCurAlert] == nullptr; });
  EXPECT_EQ(pgp[hCurAlert], nullptr) << "the alert ended";
}

// The file dialog over a real folder: a click on a sub-folder, a typed name
// and Enter choose a path in it.
TEST_F(DialogsOnX11, FileDialogTypedName) {
  char tmpl[] = "/tmp/velmora-xfdlg-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string root = tmpl;
  ASSERT_EQ(mkdir((root + "/sub").c_str(), 0755), 0);
  std::ofstream(root + "/a.txt") << "x";
  char16_t path[DLG_PATH_MAX] = {};
  const std::u16string start = U16(root + "/");
  std::copy(start.begin(), start.end(), path);
  Owner owner;
  int32_t index = 0;
  IDialog* d = MakeDlgFileName(&owner, u"0-All Files\0*\0\0", path, nullptr, FDLG_SAVEAS, &index, nullptr);
  ASSERT_NE(d, nullptr);
  IDlgCtl* host = d->DlgGetCtl();
  ASSERT_NE(host, nullptr);
  Shoot(host, "file");
  // Into "sub" by a click on its entry in the list.
  auto* list = dynamic_cast<CDirListCtl*>(static_cast<IMObject*>(host->DbFindChildId(1240)));
  ASSERT_NE(list, nullptr);
  int32_t rect[4] = {};
  ASSERT_TRUE(ScreenRect(host, rect));
  const CDirListCtl::Entry* sub = nullptr;
  for (const auto& e : list->Entries())
    if (e.name == u"sub" && !e.hidden) sub = &e;
  ASSERT_NE(sub, nullptr);
  ASSERT_TRUE(xvfb.Xdotool({"mousemove", std::to_string(rect[0] + (sub->rc.left + sub->rc.right) / 2),
                            std::to_string(rect[1] + (sub->rc.top + sub->rc.bottom) / 2)}));
  Settle(60);
  ASSERT_TRUE(xvfb.Xdotool({"click", "1"}));
  PumpUntil([&] {
    auto* f = static_cast<const char16_t*>(list->Msg(MSG_DirGetFolder, 0));
    return f && std::u16string(f) == U16(root + "/sub/");
  });
  auto* folder = static_cast<const char16_t*>(list->Msg(MSG_DirGetFolder, 0));
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(std::u16string(folder), U16(root + "/sub/"));
  Click(host, 1210);
  ASSERT_TRUE(xvfb.Xdotool({"key", "ctrl+a"}));
  ASSERT_TRUE(xvfb.Xdotool({"type", "--delay", "20", "plan.txt"}));
  ASSERT_TRUE(xvfb.Xdotool({"key", "Return"}));
  PumpUntil([&] { return !owner.chosenPaths.empty(); });
  ASSERT_EQ(owner.chosenPaths.size(), 1u);
  EXPECT_EQ(owner.chosenPaths[0], U16(root + "/sub/plan.txt"));
  EXPECT_EQ(owner.Count(MSG_DlgFileCancelled), 0);
  fs::remove_all(root);
}

// The print dialog: "Landscape" and "Print" clicked; the owner prints into
// the PDF file, which pdfinfo finds to be one landscape page.
TEST_F(DialogsOnX11, PrintDialogLandscapeToPdf) {
  ASSERT_FALSE(vtest::FindTool("pdfinfo").empty())
      << "pdfinfo is missing: scripts/deps.sh installs poppler-utils";
  const std::string pdf = (BuildDir() / ("dialogs-xvfb-" + std::to_string(getpid()) + ".pdf")).string();
  mgr->SelectPrinter(u"");
  ASSERT_TRUE(PrnSetOutputFile(mgr, U16(pdf).c_str()));
  PrintingOwner owner;
  Doc doc;
  IDialog* d = MakeDlgPrint2(&owner, &doc);
  ASSERT_NE(d, nullptr);
  IDlgCtl* host = d->DlgGetCtl();
  ASSERT_NE(host, nullptr);
  Shoot(host, "print");
  Click(host, 813);
  PumpUntil([&] { return mgr->Orientation() == 1; });
  EXPECT_EQ(mgr->Orientation(), 1);
  Click(host, 898);
  PumpUntil([&] { return owner.Count(MSG_PrnPrintText) > 0; });
  ASSERT_EQ(owner.Count(MSG_PrnPrintText), 1);
  std::string info;
  ASSERT_EQ(vtest::RunTool({"pdfinfo", pdf}, "", &info), 0) << info;
  EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
  EXPECT_NE(info.find("841.89 x 595.276"), std::string::npos) << info;
  fs::remove(pdf);
}

}  // namespace

}  // namespace dialogs_xvfb_test
