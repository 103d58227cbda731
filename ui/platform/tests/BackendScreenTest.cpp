/*
 * Checks what reaches the screen and the X server: presented pixels, stacking, window hints, the
 * work area, close requests and hot key grabs. The pixel tests run on both back ends and compare a
 * capture of the screen with the buffers they presented. The X11Only tests question the server
 * over the platform's own connection or act as a second client. The server handles one
 * connection's requests in order but promises nothing between two, so an XSync comes before each
 * outside screenshot.
 */
#include <X11/Xatom.h>

#include "BackendFixtureImpl.h"
#include "XWindowManager.h"

namespace backend_screen_test {

using namespace wplat;

namespace {

using BackendScreen = Backend;

// A back buffer of w x h, bottom row first, with a pattern no two
// neighbouring pixels share.
std::vector<uint32_t> Pattern(int32_t w, int32_t h, uint32_t seed) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t top = static_cast<uint32_t>(h - 1 - y);  // image row, y down
      // A step across changes the red byte by 7 and a step down the green byte by 13, so a shifted
      // or flipped image cannot match. With seed 3, x = 1 and top = 0 give 0xFF0A0001.
      px[static_cast<size_t>(y) * w + x] =
          0xFF000000u | ((x * 7 + seed) & 0xFF) << 16 | ((top * 13) & 0xFF) << 8 | ((x ^ top) & 0xFF);
    }
  }
  return px;
}

TEST_P(BackendScreen, PresentedPixelsReachTheScreen) {
  const int32_t w = 64, h = 48;
  const std::vector<uint32_t> buf = Pattern(w, h, 3);
  const Pixels px{reinterpret_cast<const uint8_t*>(buf.data()), w, h, 4 * w};
  for (bool shm : {true, false}) {
    // Shared memory concerns X11 alone, so headless makes a single pass.
    if (!IsX11() && !shm) continue;
    if (IsX11()) m_x11->UseShm(shm);
    const WinId win = MakeShown({200, 150, 200 + w, 150 + h});
    ASSERT_TRUE(p->Present(win, px, 0, 0));
    // A second, partial present at an offset lands where it was put.
    ASSERT_TRUE(p->Present(win, {px.bits, 8, 8, 4 * w}, 40, 30));
    std::vector<uint32_t> screen;
    int32_t sw = 0, sh = 0;
    std::string error;
    if (IsX11()) {
      XSync(m_x11->Dpy(), False);
      ASSERT_TRUE(m_xvfb->XwdScreenshot(&screen, &sw, &sh, &error)) << error;
      std::vector<uint32_t> ours;
      int32_t ow = 0, oh = 0;
      // The picture from xwd is the reference, and the platform's own capture must equal it over
      // the whole screen, not just the window.
      ASSERT_TRUE(p->CaptureScreen(&ours, &ow, &oh));
      EXPECT_EQ(ours, screen) << "our screen capture reads what xwd reads";
    } else {
      ASSERT_TRUE(p->CaptureScreen(&screen, &sw, &sh));
    }
    int bad = 0;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        // Screen rows run down and buffer rows up, so y = 0 reads memory row 47. Inside the block,
        // y = 30 reads row 7 and y = 37 row 0, since that present had a height of 8.
        uint32_t want = buf[static_cast<size_t>(h - 1 - y) * w + x];
        // The 8 x 8 block is the first 8 memory rows: the image's bottom rows.
        if (x >= 40 && x < 48 && y >= 30 && y < 38)
          want = buf[static_cast<size_t>(7 - (y - 30)) * w + (x - 40)];
        const uint32_t got = screen[static_cast<size_t>(150 + y) * sw + 200 + x];
        // Counts every wrong pixel but prints the first five; a shifted image could otherwise
        // report up to 64 * 48 = 3072.
        if (got != want && bad++ < 5)
          ADD_FAILURE() << "shm " << shm << " at " << x << "," << y << std::hex << " got " << got << " want "
                        << want;
      }
    }
    EXPECT_EQ(bad, 0) << "shm " << shm;
    if (IsX11()) {
      // Makes sure the pass took the path it asked for; a silent change to the other one would
      // still show the right pixels.
      EXPECT_EQ(m_x11->ShmActive(), shm) << "Xvfb shares memory with us";
    }
    p->DestroyWin(win);
  }
}

TEST_P(BackendScreen, StackingDecidesWhatShows) {
  const uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF;
  WinId wins[3];
  const uint32_t colours[3] = {red, green, blue};
  for (int i = 0; i < 3; ++i) {
    // Each window is 100 x 100 and starts 20 pixels right of the one before, so all three share x
    // from 340 to 399.
    wins[i] = MakeShown({300 + 20 * i, 300, 400 + 20 * i, 400});
    std::vector<uint32_t> fill(100 * 100, colours[i]);
    ASSERT_TRUE(p->Present(wins[i], {reinterpret_cast<const uint8_t*>(fill.data()), 100, 100, 400}, 0, 0));
  }
  struct Case {
    int win;
    int above;       // -1: to the top
    uint32_t at350;  // what shows at (350, 350), where all three overlap
  };
  // Each case starts from the order the one before left. From bottom to top the windows are 0 1 2
  // at first, then 1 2 0, 1 2 0 again, 2 0 1, 0 2 1 and 0 1 2; the last of each is what shows.
  const Case cases[] = {{0, -1, red}, {2, 0, red}, {1, -1, green}, {0, 2, green}, {2, -1, blue}};
  for (const Case& c : cases) {
    ASSERT_TRUE(p->PlaceBelow(wins[c.win], c.above < 0 ? 0 : wins[c.above]));
    std::vector<uint32_t> screen;
    int32_t sw = 0, sh = 0;
    std::string error;
    if (IsX11()) {
      XSync(m_x11->Dpy(), False);
      // Exposed parts get painted by us only on request: present again.
      for (int i = 0; i < 3; ++i) {
        std::vector<uint32_t> fill(100 * 100, colours[i]);
        p->Present(wins[i], {reinterpret_cast<const uint8_t*>(fill.data()), 100, 100, 400}, 0, 0);
      }
      XSync(m_x11->Dpy(), False);
      ASSERT_TRUE(m_xvfb->Screenshot(&screen, &sw, &sh, &error)) << error;
    } else {
      ASSERT_TRUE(p->CaptureScreen(&screen, &sw, &sh));
    }
    EXPECT_EQ(screen[static_cast<size_t>(350) * sw + 350], c.at350) << c.win << " below " << c.above;
  }
}

INSTANTIATE_TEST_SUITE_P(Both, BackendScreen, ::testing::Values("headless", "x11"));

// What only X11 has: the window manager's hints and the root's properties.
class X11Only : public Backend {};

// Reads up to 64 four-byte units of a property. One that is absent or of another type gives an
// empty list, which the tests take as not set.
std::vector<long> Property(Display* d, Window w, const char* name, Atom type) {
  Atom actual = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> out;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 64, False, type, &actual, &format, &n, &after,
                         &data) == Success &&
      data) {
    // Xlib hands over 32-bit items as C longs, which are 8 bytes each on 64-bit Linux, hence the
    // cast to long.
    for (unsigned long i = 0; i < n; ++i)
      out.push_back(format == 32 ? reinterpret_cast<long*>(data)[i] : data[i]);
    XFree(data);
  }
  return out;
}

TEST_P(X11Only, WindowKindsCarryTheirHints) {
  Display* d = m_x11->Dpy();
  WinDesc owner;
  owner.rect = {10, 10, 110, 110};
  const WinId doc = p->CreateWin(owner);
  struct Case {
    int32_t kind;
    bool owned;
    const char* type;
    bool overrideRedirect;
    bool above;
  };
  // For kWinPopup the owner decides: without one it asks to stay above, with one it does not. The
  // other kinds each appear with one setting.
  const Case cases[] = {
      {kWinDocument, false, "_NET_WM_WINDOW_TYPE_NORMAL", false, false},
      {kWinPopup, true, "_NET_WM_WINDOW_TYPE_POPUP_MENU", true, false},
      {kWinPopup, false, "_NET_WM_WINDOW_TYPE_POPUP_MENU", true, true},
      {kWinTooltip, false, "_NET_WM_WINDOW_TYPE_TOOLTIP", true, true},
      {kWinTopmostPopup, true, "_NET_WM_WINDOW_TYPE_POPUP_MENU", true, true},
      {kWinDropDown, true, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", true, true},
      {kWinDialog, true, "_NET_WM_WINDOW_TYPE_DIALOG", false, false},
      {kWinDialogEmbedded, false, "_NET_WM_WINDOW_TYPE_DIALOG", false, false},
  };
  for (const Case& c : cases) {
    WinDesc desc;
    desc.kind = c.kind;
    desc.rect = {20, 20, 60, 60};
    desc.owner = c.owned ? doc : 0;
    desc.title = u"Zeichnung \u00e9";
    const WinId w = p->CreateWin(desc);
    Window xid = 0;
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    // Finds the X window behind the WinId among the root's children. The query uses the platform's
    // own connection, so the server has handled the creation by then.
    XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n);
    xid = n ? kids[n - 1] : 0;  // the newest window is on top of the children
    if (kids) XFree(kids);
    ASSERT_NE(xid, 0u);
    const auto type = Property(d, xid, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    ASSERT_EQ(type.size(), 1u) << c.kind;
    EXPECT_EQ(static_cast<Atom>(type[0]), XInternAtom(d, c.type, False)) << c.kind;
    XWindowAttributes attrs;
    XGetWindowAttributes(d, xid, &attrs);
    EXPECT_EQ(attrs.override_redirect != 0, c.overrideRedirect) << c.kind;
    const auto state = Property(d, xid, "_NET_WM_STATE", XA_ATOM);
    EXPECT_EQ(!state.empty() && static_cast<Atom>(state[0]) == XInternAtom(d, "_NET_WM_STATE_ABOVE", False),
              c.above)
        << c.kind;
    Window transient = 0;
    XGetTransientForHint(d, xid, &transient);
    EXPECT_EQ(transient != 0, c.owned) << c.kind;
    const auto name = Property(d, xid, "_NET_WM_NAME", XInternAtom(d, "UTF8_STRING", False));
    EXPECT_FALSE(name.empty()) << c.kind;
    // With this window gone, doc is the topmost child again, which the lookup after the loop
    // relies on.
    p->DestroyWin(w);
  }
  // Constant alpha as the compositor reads it, and gone again at 255.
  ASSERT_TRUE(p->SetOpacity(doc, 128));
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n);
  const Window docX = kids[n - 1];
  XFree(kids);
  auto opacity = Property(d, docX, "_NET_WM_WINDOW_OPACITY", XA_CARDINAL);
  ASSERT_EQ(opacity.size(), 1u);
  // 128 is 0x80, repeated in all four bytes. The mask drops any sign extension in the upper half
  // of a 64-bit long.
  EXPECT_EQ(static_cast<unsigned long>(opacity[0]) & 0xFFFFFFFFul, 0x80808080ul);
  p->SetOpacity(doc, 255);
  // Full opacity means no property at all, not one with the greatest value.
  EXPECT_TRUE(Property(d, docX, "_NET_WM_WINDOW_OPACITY", XA_CARDINAL).empty());
}

TEST_P(X11Only, MonitorsAndTheWorkArea) {
  Display* d = m_x11->Dpy();
  Monitor mons[4];
  ASSERT_EQ(p->Monitors(mons, 4), 1);
  EXPECT_EQ(mons[0].area, (Rect{0, 0, 1280, 800}));
  EXPECT_EQ(mons[0].primary, 1);
  EXPECT_EQ(mons[0].work, mons[0].area) << "no desktop has set a work area";
  // A panel at the bottom, as a desktop publishes it.
  const long area[4] = {0, 0, 1280, 760};
  // Format 32 takes C longs, hence the array's type. The values are x, y, width and height; with
  // the origin at 0 they equal the edges in the Rect.
  XChangeProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(area), 4);
  XSync(d, False);
  ASSERT_EQ(p->Monitors(mons, 4), 1);
  EXPECT_EQ(mons[0].work, (Rect{0, 0, 1280, 760}));
  EXPECT_EQ(p->Monitors(mons, 0), 0);
  XDeleteProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_WORKAREA", False));
  XSync(d, False);
}

TEST_P(X11Only, TheCloseButtonOfTheWindowManagerAsksToClose) {
  const WinId w = MakeShown({50, 50, 150, 150});
  Display* d = m_x11->Dpy();
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n);
  const Window xid = kids[n - 1];
  XFree(kids);
  // The window manager speaks over a connection of its own.
  Display* other = XOpenDisplay(m_xvfb->Display().c_str());
  ASSERT_NE(other, nullptr);
  vtest::AskToClose(other, xid);
  XSync(other, False);
  XCloseDisplay(other);
  auto got = Collect([&](auto& e) {
    for (const Event& x : e) {
      if (x.type == kEvClose) return true;
    }
    return false;
  });
  int closes = 0;
  // A close event for another window would end the wait above but add nothing here, so the count
  // would fail.
  for (const Event& x : got) closes += x.type == kEvClose && x.win == w;
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(p->IsVisible(w)) << "asking is not closing";
}

TEST_P(X11Only, AHotKeyHeldByAnotherProgramIsRefused) {
  X11Platform other;
  std::string error;
  ASSERT_TRUE(other.Open(m_xvfb->Display().c_str(), &error)) << error;
  const uint32_t f7 = kVkF1 + 6;
  // Each platform numbers its own hot keys, so id 1 may be used on both. The clash is over the key
  // with its modifiers, Ctrl+Alt+F7.
  ASSERT_TRUE(other.RegisterHotKey(1, kModCtrl | kModAlt, f7));
  EXPECT_FALSE(p->RegisterHotKey(1, kModCtrl | kModAlt, f7)) << "the server gives a grab to one client";
  EXPECT_TRUE(p->RegisterHotKey(2, kModCtrl | kModAlt | kModShift, f7))
      << "another combination of the key is free";
  other.UnregisterHotKey(1);
  EXPECT_TRUE(p->RegisterHotKey(1, kModCtrl | kModAlt, f7));
  EXPECT_FALSE(other.RegisterHotKey(1, kModCtrl | kModAlt, f7));
}

// With "x11" as the sole value, m_x11 and m_xvfb are set in these tests, which use them without
// asking IsX11.
INSTANTIATE_TEST_SUITE_P(X11, X11Only, ::testing::Values("x11"));

}  // namespace

}  // namespace backend_screen_test
