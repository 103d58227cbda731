// The screen shot and file icons, read back by python3's PIL.
#include "PythonPeer.h"
#include "shell/shellsvc/tests/ShellSvcFixtureImpl.h"
#include "tarnc/Image.h"

namespace svctest {
namespace {

class ScreenShotTest : public ShellSvcTest {};

// Size and a few pixels of a PNG as python3 reads them: "w h r,g,b,a ...".
std::string PngProbe(const fs::path& file, const std::vector<std::pair<int, int>>& at) {
  std::string script = "from PIL import Image\nim = Image.open('" + file.string() +
                       "').convert('RGBA')\nout = [str(im.size[0]), str(im.size[1])]\n";
  for (auto [x, y] : at)
    script += "out.append(','.join(str(v) for v in im.getpixel((" + std::to_string(x) + "," +
              std::to_string(y) + "))))\n";
  script += "print(' '.join(out))\n";
  std::string out, err;
  if (!vtest::RunPython(script, "", &out, &err, "PIL reads the saved PNG")) ADD_FAILURE() << err;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST_F(ScreenShotTest, WindowAreaIsSavedAsPng) {
  CWindowM* win = Make(WINTYPE_DOCUMENT, 40, 30, 120, 90);
  ASSERT_NE(win, nullptr);
  Pump();
  int32_t rect[4] = {};
  ASSERT_TRUE(AsBool(win->Msg(MSG_WinGetScreenRect, MpPtr(rect))));
  // Paint a marker straight onto the screen at the window's corner.
  std::vector<uint32_t> screen;
  int32_t sw = 0, sh = 0;
  ASSERT_TRUE(plat->CaptureScreen(&screen, &sw, &sh));
  const fs::path png = Documents() / "screen.png";
  fs::remove(png);

  auto* iwin = reinterpret_cast<IWindow*>(static_cast<IMObject*>(win));
  MSGS_WMgrScreenShot r{iwin};
  EXPECT_EQ(Send(MSG_WMgrSaveScreenShot, MpPtr(&r)), nullptr);
  ASSERT_TRUE(fs::exists(png));
  auto rgba = [&](int32_t x, int32_t y) {
    uint32_t p = screen[static_cast<size_t>(rect[1] + y) * sw + rect[0] + x];
    return std::to_string((p >> 16) & 255) + "," + std::to_string((p >> 8) & 255) + "," +
           std::to_string(p & 255) + ",255";
  };
  EXPECT_EQ(PngProbe(png, {{0, 0}, {rect[2] - 1, rect[3] - 1}, {rect[2] / 2, 5}}),
            std::to_string(rect[2]) + " " + std::to_string(rect[3]) + " " + rgba(0, 0) + " " +
                rgba(rect[2] - 1, rect[3] - 1) + " " + rgba(rect[2] / 2, 5));

  // Without a window and with none in the slot, nothing is written.
  fs::remove(png);
  Put(hActiveWin, nullptr);
  Send(MSG_WMgrSaveScreenShot, 0);
  EXPECT_FALSE(fs::exists(png));
  // The slot's window is taken when none is named.
  Put(hActiveWin, win);
  MSGS_WMgrScreenShot none{nullptr};
  Send(MSG_WMgrSaveScreenShot, MpPtr(&none));
  EXPECT_TRUE(fs::exists(png));
  win->Msg(MSG_WinClose, 0);
  Pump();
}

TEST_F(ScreenShotTest, FileIconsComeFromTheThemeOrTheBuiltInIcons) {
  // A theme icon of our own for a type of our own, in the user's data folder.
  const fs::path data = Root() / "data";
  WriteText(data / "mime/globs2", "# test globs\n50:application/x-icontest:*.icontest\n");
  const fs::path icon = data / "icons/hicolor/32x32/mimetypes/application-x-icontest.png";
  fs::create_directories(icon.parent_path());
  std::string out, err;
  ASSERT_TRUE(
      vtest::RunPython("from PIL import Image\nim = Image.new('RGBA', (32, 32), (0, 0, 0, 0))\n"
                       "im.putpixel((3, 4), (1, 1, 1, 255))\nim.putpixel((31, 31), (200, 10, 20, 255))\n"
                       "im.save('" +
                           icon.string() + "')\n",
                       "", &out, &err, "PIL writes the theme icon"))
      << err;
  WriteText(Root() / "icons/a.icontest", "x");
  WriteText(Root() / "icons/a.nosuchtypeanywhere", "x");

  auto pixel = [](IImage* img, int32_t x, int32_t y) {
    IMGRASTER* r = img->ImgGetRaster();
    return r->pixels[static_cast<size_t>(r->height - 1 - y) * r->width + x];
  };
  std::u16string themed = shellsvc::Utf16((Root() / "icons/a.icontest").string());
  MRef<IImage> a(static_cast<IImage*>(Send(MSG_WMgrGetFileIcon, MpPtr(themed.c_str()))));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->ImgGetRaster()->width, WMGR_ICON_SIZE);
  // The icon's own near-black pixel stays opaque; its transparent ones stay clear.
  EXPECT_EQ(pixel(a.get(), 3, 4), 0xFF010101u);
  EXPECT_EQ(pixel(a.get(), 31, 31), 0xFFC80A14u);
  EXPECT_EQ(pixel(a.get(), 0, 0) >> 24, 0u);

  MRef<IImage> generic(shellsvc::GenericIcon(false));
  MRef<IImage> folder(shellsvc::GenericIcon(true));
  std::u16string unknown = shellsvc::Utf16((Root() / "icons/a.nosuchtypeanywhere").string());
  MRef<IImage> b(static_cast<IImage*>(Send(MSG_WMgrGetFileIcon, MpPtr(unknown.c_str()))));
  ASSERT_TRUE(b && generic);
  for (int32_t y = 0; y < WMGR_ICON_SIZE; ++y)
    for (int32_t x = 0; x < WMGR_ICON_SIZE; ++x) ASSERT_EQ(pixel(b.get(), x, y), pixel(generic.get(), x, y));
  EXPECT_NE(pixel(generic.get(), 10, 10), pixel(folder.get(), 10, 10));

  std::u16string missing = shellsvc::Utf16((Root() / "icons/none.txt").string());
  EXPECT_EQ(Send(MSG_WMgrGetFileIcon, MpPtr(missing.c_str())), nullptr);
  EXPECT_EQ(Send(MSG_WMgrGetFileIcon, 0), nullptr);
  std::u16string dir = shellsvc::Utf16((Root() / "icons").string());
  MRef<IImage> d(static_cast<IImage*>(Send(MSG_WMgrGetFileIcon, MpPtr(dir.c_str()))));
  EXPECT_TRUE(d);
}

}  // namespace
}  // namespace svctest
