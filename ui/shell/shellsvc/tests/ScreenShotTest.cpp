// The screen shot and file icons, read back by python3's PIL.
#include <chrono>
#include <functional>

#include "PythonPeer.h"
#include "Xvfb.h"
#include "shell/shellsvc/tests/ShellSvcFixtureImpl.h"
#include "tarnc/Image.h"

namespace screen_shot_test {

using namespace svctest;
namespace {

// Checks saved screen shots and file icons against PIL, a reader and writer independent of the
// shell. The shot tests find the window's screen rectangle (left, top, width, height), have the
// shell write screen.png and probe that file; two of them also compare its pixels with a separate
// capture of the screen. The icon test goes the other way: PIL writes a theme icon and the shell's
// raster is read. The headless tests lean on the fixture, while the X11 tests build the shell by
// hand on a server of their own and shut it down before their last checks.
class ScreenShotTest : public ShellSvcTest {};

// Size and a few pixels of a PNG as python3 reads them: "w h r,g,b,a ...".
std::string PngProbe(const fs::path& file, const std::vector<std::pair<int, int>>& at) {
  // The script prints one line: the size, then four numbers for each point. Converting to RGBA
  // gives an image without alpha a fourth number too, 255.
  std::string script = "from PIL import Image\nim = Image.open('" + file.string() +
                       "').convert('RGBA')\nout = [str(im.size[0]), str(im.size[1])]\n";
  for (auto [x, y] : at)
    script += "out.append(','.join(str(v) for v in im.getpixel((" + std::to_string(x) + "," +
              std::to_string(y) + "))))\n";
  script += "print(' '.join(out))\n";
  std::string out, err;
  // A failed run is recorded here, and the caller still gets whatever was printed, so its own
  // comparison fails as well.
  if (!vtest::RunPython(script, "", &out, &err, "PIL reads the saved PNG")) ADD_FAILURE() << err;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Puts a pattern (rows bottom first) on the window's client area, so that a shot taken from the
// wrong place shows.
void PaintPattern(IWindow* win, int32_t w, int32_t h) {
  // Red follows x, green follows y and blue their sum, so a shift in either direction changes the
  // colour. At x 10, y 20 the value is 0xFF323C1E: red 50, green 60, blue 30.
  std::vector<uint32_t> block(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      block[static_cast<size_t>(y) * w + x] =
          0xFF000000u | (x * 5 % 256) << 16 | (y * 3 % 256) << 8 | ((x + y) & 255);
  // The last number is the row length in bytes, four for each pixel.
  wplat::Pixels px{reinterpret_cast<const uint8_t*>(block.data()), w, h, w * 4};
  ASSERT_TRUE(shell::Host()->Present(static_cast<wplat::WinId>(win->WinGetHwnd()), px, 0, 0));
}

TEST_F(ScreenShotTest, WindowAreaIsSavedAsPng) {
  CWindowM* win = Make(WINTYPE_DOCUMENT, 40, 30, 120, 90);
  ASSERT_NE(win, nullptr);
  Pump();
  PaintPattern(reinterpret_cast<IWindow*>(static_cast<IMObject*>(win)), 120, 90);
  int32_t rect[4] = {};
  ASSERT_TRUE(AsBool(win->Msg(MSG_WinGetScreenRect, MpPtr(rect))));
  // Paint a marker straight onto the screen at the window's corner.
  std::vector<uint32_t> screen;
  int32_t sw = 0, sh = 0;
  // This copy of the screen supplies the expected colours. It is taken after the pattern is
  // painted and before the shot, with no events pumped in between.
  ASSERT_TRUE(plat->CaptureScreen(&screen, &sw, &sh));
  const fs::path png = Documents() / "screen.png";
  // A file left from an earlier shot would make the existence check below pass without a new one.
  fs::remove(png);

  auto* iwin = reinterpret_cast<IWindow*>(static_cast<IMObject*>(win));
  MSGS_WMgrScreenShot r{iwin};
  EXPECT_EQ(Send(MSG_WMgrSaveScreenShot, MpPtr(&r)), nullptr);
  ASSERT_TRUE(fs::exists(png));
  auto rgba = [&](int32_t x, int32_t y) {
    // Turns a point of the window into an entry of the row-by-row capture. On a screen 640 wide,
    // with the window at 40, 30, its corner is entry 30 * 640 + 40 = 19240. Alpha is given as 255
    // because the shot must be opaque.
    uint32_t p = screen[static_cast<size_t>(rect[1] + y) * sw + rect[0] + x];
    return std::to_string((p >> 16) & 255) + "," + std::to_string((p >> 8) & 255) + "," +
           std::to_string(p & 255) + ",255";
  };
  // The two opposite corners show a wrong origin or a size off by one; the third point lies inside
  // the area.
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

// Covers a themed type, an unknown type, a missing file, a null path and a folder.
TEST_F(ScreenShotTest, FileIconsComeFromTheThemeOrTheBuiltInIcons) {
  // A theme icon of our own for a type of our own, in the user's data folder.
  const fs::path data = Root() / "data";
  // A globs2 line reads weight:type:pattern. The theme file's name is the type with its slash
  // turned into a dash, so application/x-icontest leads to application-x-icontest.png.
  WriteText(data / "mime/globs2", "# test globs\n50:application/x-icontest:*.icontest\n");
  const fs::path icon = data / "icons/hicolor/32x32/mimetypes/application-x-icontest.png";
  fs::create_directories(icon.parent_path());
  std::string out, err;
  // Only two pixels are set, one nearly black and one in the last corner; the rest stay
  // transparent.
  ASSERT_TRUE(
      vtest::RunPython("from PIL import Image\nim = Image.new('RGBA', (32, 32), (0, 0, 0, 0))\n"
                       "im.putpixel((3, 4), (1, 1, 1, 255))\nim.putpixel((31, 31), (200, 10, 20, 255))\n"
                       "im.save('" +
                           icon.string() + "')\n",
                       "", &out, &err, "PIL writes the theme icon"))
      << err;
  WriteText(Root() / "icons/a.icontest", "x");
  WriteText(Root() / "icons/a.nosuchtypeanywhere", "x");

  // The raster holds its bottom row first while the test counts rows from the top as PIL does. In
  // a 32 by 32 icon, point 31, 31 is entry 0 * 32 + 31 = 31, and point 0, 0 is entry 31 * 32 =
  // 992.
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
  // The corner PIL wrote as 200, 10, 20 is C8, 0A, 14 in hex, with full alpha in front.
  EXPECT_EQ(pixel(a.get(), 31, 31), 0xFFC80A14u);
  EXPECT_EQ(pixel(a.get(), 0, 0) >> 24, 0u);

  MRef<IImage> generic(shellsvc::GenericIcon(false));
  MRef<IImage> folder(shellsvc::GenericIcon(true));
  std::u16string unknown = shellsvc::Utf16((Root() / "icons/a.nosuchtypeanywhere").string());
  MRef<IImage> b(static_cast<IImage*>(Send(MSG_WMgrGetFileIcon, MpPtr(unknown.c_str()))));
  ASSERT_TRUE(b && generic);
  // An unknown type must give the built-in document icon pixel for pixel. ASSERT stops at the
  // first difference instead of reporting every one.
  for (int32_t y = 0; y < WMGR_ICON_SIZE; ++y)
    for (int32_t x = 0; x < WMGR_ICON_SIZE; ++x) ASSERT_EQ(pixel(b.get(), x, y), pixel(generic.get(), x, y));
  // The two built-in icons differ at this point, so the match above also rules out the folder
  // icon.
  EXPECT_NE(pixel(generic.get(), 10, 10), pixel(folder.get(), 10, 10));

  std::u16string missing = shellsvc::Utf16((Root() / "icons/none.txt").string());
  EXPECT_EQ(Send(MSG_WMgrGetFileIcon, MpPtr(missing.c_str())), nullptr);
  EXPECT_EQ(Send(MSG_WMgrGetFileIcon, 0), nullptr);
  std::u16string dir = shellsvc::Utf16((Root() / "icons").string());
  MRef<IImage> d(static_cast<IImage*>(Send(MSG_WMgrGetFileIcon, MpPtr(dir.c_str()))));
  EXPECT_TRUE(d);
}

// On X11 the shot is the root window's pixels under the window, as xwd
// reads them from the same server.
TEST(ScreenShotX11, MatchesTheServersOwnScreenshot) {
  (void)Root();
  // There is no fixture here, so the start-up is spelled out. The host must be in place before the
  // monitor table is reset and the window manager and its window are made.
  vtest::Xvfb xvfb;
  std::string error;
  ASSERT_TRUE(xvfb.Start(640, 480, &error)) << error;
  GetGPAdr();
  InitGPPtrs();
  auto p = wplat::MakeX11Platform(xvfb.Display().c_str(), &error);
  ASSERT_NE(p, nullptr) << error;
  shell::SetHost(std::move(p));
  CWinMgr::ResetMonitorTable();
  InitConApp();
  MakeWinMgr();
  IWindow* win = MakeWindow(WINTYPE_DOCUMENT, nullptr, 60, 50, 200, 150, true, false);
  ASSERT_NE(win, nullptr);
  // Let the window map and paint.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
  // Runs for the full 700 ms. Each wait ends after 20 ms at the latest, so the main queue is
  // drained even while no event arrives.
  while (std::chrono::steady_clock::now() < until) {
    wplat::Event e;
    if (shell::Host()->WaitEvent(&e, 20)) shell::DispatchOne(e);
    shell::DrainMainQueue();
  }
  // Painted after the event loop has ended, so that no paint event handled there can cover the
  // pattern.
  PaintPattern(win, 200, 150);
  int32_t rect[4] = {};
  ASSERT_TRUE(AsBool(win->Msg(MSG_WinGetScreenRect, MpPtr(rect))));
  const fs::path png = fs::path(shellsvc::NamedFolder(u"%Documents")) / "screen.png";
  fs::remove(png);
  MSGS_WMgrScreenShot r{win};
  pgp[hWinMgr]->Msg(MSG_WMgrSaveScreenShot, MpPtr(&r));
  std::vector<uint32_t> shown;
  int32_t w = 0, h = 0;
  // The server is asked right after the shot, with no events handled in between, so both should
  // see the same picture.
  ASSERT_TRUE(xvfb.XwdScreenshot(&shown, &w, &h, &error)) << error;
  // The shell is taken down before the checks that follow, because a failing ASSERT returns at
  // once and would leave the host to the next test. The captured pixels live on in the vector.
  if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  shell::DropHost();

  ASSERT_TRUE(fs::exists(png));
  auto rgba = [&](int32_t x, int32_t y) {
    uint32_t px = shown[static_cast<size_t>(rect[1] + y) * w + rect[0] + x];
    return std::to_string((px >> 16) & 255) + "," + std::to_string((px >> 8) & 255) + "," +
           std::to_string(px & 255) + ",255";
  };
  const int32_t cw = rect[2], ch = rect[3];
  // The pattern shows, so the comparison below means something.
  EXPECT_NE(rgba(3, ch / 3), rgba(cw / 2, ch / 2));
  EXPECT_EQ(PngProbe(png, {{0, 0}, {cw - 1, ch - 1}, {cw / 2, ch / 2}, {3, ch / 3}}),
            std::to_string(cw) + " " + std::to_string(ch) + " " + rgba(0, 0) + " " + rgba(cw - 1, ch - 1) +
                " " + rgba(cw / 2, ch / 2) + " " + rgba(3, ch / 3));
}

// Ctrl+Shift+W, typed on the X server's keyboard, saves the active
// window's shot as the user's screen.png.
TEST(ScreenShotX11, CtrlShiftWSavesTheActiveWindow) {
  (void)Root();
  vtest::Xvfb xvfb;
  std::string error;
  ASSERT_TRUE(xvfb.Start(640, 480, &error)) << error;
  GetGPAdr();
  InitGPPtrs();
  auto p = wplat::MakeX11Platform(xvfb.Display().c_str(), &error);
  ASSERT_NE(p, nullptr) << error;
  shell::SetHost(std::move(p));
  CWinMgr::ResetMonitorTable();
  InitConApp();
  MakeWinMgr();
  IWindow* win = MakeWindow(WINTYPE_DOCUMENT, nullptr, 60, 50, 200, 150, true, false);
  ASSERT_NE(win, nullptr);
  // The shortcut takes the window in this slot, so the test fills it itself.
  pgp[hActiveWin] = win;
  // Handles events until the condition holds or the time is up. The condition is tested before
  // each wait; one that stays false makes this a plain timed run.
  auto pump = [](const std::function<bool()>& done, int32_t ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < until) {
      wplat::Event e;
      if (shell::Host()->WaitEvent(&e, 20)) shell::DispatchOne(e);
      shell::DrainMainQueue();
    }
  };
  pump([] { return false; }, 500);
  const fs::path png = fs::path(shellsvc::NamedFolder(u"%Documents")) / "screen.png";
  fs::remove(png);
  // The keys go to the window under the pointer.
  ASSERT_TRUE(xvfb.Xdotool({"mousemove", "150", "120"}));
  pump([] { return false; }, 200);
  ASSERT_TRUE(xvfb.Xdotool({"key", "ctrl+shift+w"}));
  // Ends as soon as the file appears. Running out of time is not reported here but by the
  // existence check after the shutdown.
  pump([&] { return fs::exists(png); }, 10000);
  int32_t rect[4] = {};
  // The rectangle has to be asked for while the window lives, but the answer is checked after the
  // shutdown, so that a failure cannot skip it.
  const bool placed = AsBool(win->Msg(MSG_WinGetScreenRect, MpPtr(rect)));
  if (IMObject* sys = pgp[hSystemM]) sys->Msg(MSG_SysShutdownNow, 0);
  shell::DropHost();
  ASSERT_TRUE(fs::exists(png)) << "Ctrl+Shift+W wrote no screen.png";
  ASSERT_TRUE(placed);
  // With no points listed the probe answers the size alone, as "w h".
  const std::string size = PngProbe(png, {});
  EXPECT_EQ(size, std::to_string(rect[2]) + " " + std::to_string(rect[3])) << "the window's area";
}

}  // namespace

}  // namespace screen_shot_test
