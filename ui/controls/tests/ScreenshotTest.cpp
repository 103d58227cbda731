// A test dialog holding one control of each kind the factory builds, drawn
// in each of the three UI styles and written as PNG files to the build
// folder (screenshots/controls-<style>.png, and the combo box's open
// drop-down as screenshots/dropdown-controls-<style>.png) for a person to
// look at.
// python3's PIL reads each file back: the window's size, more than a few
// colours, and Light Blue differing from the dark style that both Default
// and Dark Gradients name.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "BackendTestUtil.h"
#include "ControlTestUtil.h"
#include "PythonPeer.h"
#include "controls/ComboCtlImpl.h"
#include "tarnw/WinApp.h"

namespace screenshot_test {

namespace {

// The template's controls, one of each kind; ids are spaced so that the
// scroll bars the lists make for themselves (id + 1) do not collide.
constexpr const char16_t* kDialog =
    u"DIALOG2,900,700,540,\"Controls\",NONMODAL\n"
    u"{\n"
    u"PUSHBUTTON,10,PARENT,20,40,100,24,0,\"Push\",NONE\n"
    u"CHECKBOX,20,PARENT,140,40,100,24,0,\"Check\",NONE\n"
    u"RADIOBTN,30,PARENT,260,40,100,24,0,0,\"Radio\",\"\",NONE\n"
    u"BUTTON,40,PARENT,380,40,100,24,0,BTN3D,\"Button\",\"\",NONE\n"
    u"LABEL,50,PARENT,500,40,160,24,0,\"Label\",NONE\n"
    u"LABEL2,60,PARENT,20,84,140,24,0,\"Label two\",NONE\n"
    u"GROUPBOX,70,PARENT,180,76,140,60,0,\"Group\"\n"
    u"ICON,80,PARENT,340,84,24,24,0,\"\",NONE\n"
    u"IMAGE,90,PARENT,380,76,64,64,0,\"\",FRAME\n"
    u"EDIT,100,PARENT,20,150,200,24,0,\"Edit text\"\n"
    u"COMBOBOX,110,PARENT,240,150,200,24,0,120\n"
    u"LISTBOX,120,PARENT,20,190,150,130,0\n"
    u"TREELIST,130,PARENT,190,190,150,130,0\n"
    u"TREELIST2,140,PARENT,360,190,150,130,0\n"
    u"DATAGRID,150,PARENT,530,190,150,130,0\n"
    u"COLORPICK,160,PARENT,20,340,160,160,0,NONE\n"
    u"SCROLLBAR,170,PARENT,200,340,16,160,0\n"
    u"PROGBAR,180,PARENT,240,340,200,16,0,100,40\n"
    u"}\n"
    u"END\n";

struct Style {
  const char16_t* name;
  const char* file;  // the dialog; the combo box's open drop-down adds "dropdown-"
};
constexpr Style kStyles[] = {
    {u"Default", "controls-default.png"},
    {u"Dark Gradients", "controls-dark-gradients.png"},
    {u"Light Blue", "controls-light-blue.png"},
};

bool Save(IBkImage* image, const std::string& path) {
  const std::u16string wide(path.begin(), path.end());
  return image && image->ImgSaveFile(wide.c_str());
}

class ControlsScreenshot : public ctltest::BackendTest {
 protected:
  void SetUp() override {
    StartBackend(true);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(LoadDefaultResources());
  }
  IControl* Child(IMObject* host, uint32_t id) {
    return AsControl(static_cast<IMObject*>(host->Msg(MSG_DbFindChildId, MpU32(id))));
  }
};

TEST_P(ControlsScreenshot, OneOfEachControlInEachStyle) {
  ctltest::Recorder owner;
  const POINT at{40, 40};
  IDlgCtl* host = MakeDlgCtl2(&owner, kDialog, &at, false);
  ASSERT_NE(host, nullptr) << "the template did not build";
  for (uint32_t id :
       {10u, 20u, 30u, 40u, 50u, 60u, 70u, 80u, 90u, 100u, 110u, 120u, 130u, 140u, 150u, 160u, 170u, 180u})
    EXPECT_NE(Child(host, id), nullptr) << id;
  // Contents, so that every control shows something.
  auto* combo = static_cast<ITreeCtl*>(Child(host, 110));
  for (const char16_t* t : {u"First choice", u"Second choice"}) combo->TreeAdd(t);
  auto* list = static_cast<IListCtl*>(Child(host, 120));
  for (const char16_t* t : {u"Apples", u"Oranges", u"Pears"}) list->ListAdd(t);
  list->ListSetSel(1);
  for (uint32_t id : {130u, 140u}) {
    auto* tree = static_cast<ITreeCtl*>(Child(host, id));
    tree->TreeAdd(u"Sheets", nullptr, 0, true);
    tree->TreeAdd(u"COMMON", nullptr, 1);
    tree->TreeAdd(u"Layers", nullptr, 0, false);
    tree->TreeAdd(u"Walls", nullptr, 1);
    tree->TreeSetSel(1);
  }
  auto* grid = static_cast<IDataGridCtl*>(Child(host, 150));
  grid->GrdInsCols(0, 2);
  for (int32_t r = 0; r < 4; ++r) {
    grid->GrdInsRows(-1, 1);
    grid->GrdSetText(r, 0, r == 0 ? u"Name" : u"Item");
    grid->GrdSetText(r, 1, r == 0 ? u"Value" : u"42");
  }
  IControl* window = AsControl(host)->CtlGetWindow();
  ASSERT_NE(window, nullptr);
  auto* win = static_cast<CWindowM*>(static_cast<IMObject*>(window));
  PumpUntil([] { return true; }, 50);

  const std::string dir = std::string(VELMORA_BINARY_DIR) + "/screenshots";
  ::mkdir(dir.c_str(), 0755);
  std::vector<std::string> paths, drops;
  for (const Style& s : kStyles) {
    pgp[hUIStyleMgr]->Msg(MSG_UIStyleSelect, MpPtr(s.name));
    ASSERT_EQ(std::u16string(static_cast<const char16_t*>(pgp[hUIStyleMgr]->Msg(MSG_UIStyleGetName, 0))),
              s.name);
    win->Msg(MSG_WinLayout, 0);
    win->Msg(MSG_WinDraw, 0);
    PumpUntil([] { return true; }, 50);
    const std::string path = dir + "/" + s.file;
    ASSERT_TRUE(Save(win->BackBuffer(), path)) << path;
    paths.push_back(path);
    // The combo box dropped down, in a window of its own.
    MSGS_BtnNotify press{COMBO_ID_BUTTON, nullptr, 1};
    combo->Msg(MSG_BtnNotify, MpPtr(&press));
    auto* drop = static_cast<CWindowM*>(
        static_cast<IMObject*>(static_cast<CComboCtl*>(static_cast<IMObject*>(combo))->DropWindow()));
    ASSERT_NE(drop, nullptr);
    drop->Msg(MSG_WinDraw, 0);
    PumpUntil([] { return true; }, 20);
    const std::string dropPath = dir + "/dropdown-" + s.file;
    ASSERT_TRUE(Save(drop->BackBuffer(), dropPath)) << dropPath;
    drops.push_back(dropPath);
    combo->Msg(MSG_ComboClose, 0);
  }
  const IMGRASTER* r = win->BackBuffer()->ImgGetRaster();
  // getcolors(n) answers None past n colours; asked for 2^24 it builds a
  // table of that size for each picture, which cost most of this test.
  const std::string script =
      "import sys\n"
      "from PIL import Image\n"
      "w, h = map(int, sys.stdin.readline().split())\n"
      "pics = []\n"
      "for p in sys.stdin.read().split():\n"
      "    im = Image.open(p).convert('RGB')\n"
      "    if im.size != (w, h): sys.exit(p + ' is %dx%d' % im.size)\n"
      "    if im.getcolors(15) is not None: sys.exit(p + ' has hardly any colours')\n"
      "    pics.append(im.tobytes())\n"
      "if pics[0] != pics[1]: sys.exit('Default and Dark Gradients are one style')\n"
      "if pics[2] == pics[0]: sys.exit('Light Blue looks like Default')\n"
      "print('ok')\n";
  std::string input = std::to_string(r->width) + " " + std::to_string(r->height) + "\n";
  for (const std::string& p : paths) input += p + "\n";
  std::string dropInput = "201 120\n";
  for (const std::string& p : drops) dropInput += p + "\n";
  std::string out, err;
  ASSERT_TRUE(vtest::RunPython(script, dropInput, &out, &err, "PIL reads the screenshots back (python3-pil)"))
      << err;
  EXPECT_EQ(out, "ok\n");
  ASSERT_TRUE(vtest::RunPython(script, input, &out, &err, "PIL reads the screenshots back (python3-pil)"))
      << err;
  EXPECT_EQ(out, "ok\n");
  AsControl(host)->CtlReqDlgEnd();
  PumpUntil([] { return true; }, 50);
}

INSTANTIATE_TEST_SUITE_P(Headless, ControlsScreenshot, ::testing::Values("headless"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

}  // namespace screenshot_test
