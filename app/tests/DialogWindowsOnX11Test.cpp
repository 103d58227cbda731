// Dialog windows of the running program on an Xvfb server, as the X server
// sees them, driven by xdotool: a dialog opened from the drawing belongs to
// the drawing's window (WM_TRANSIENT_FOR), carries its title as its name
// (WM_NAME), comes up above the drawing with the keyboard focus, and stays
// above it when the drawing is clicked. The part command's file dialog is
// named after the part command, not as a plain open.
#include <fstream>

#include "velmora_testkit/ProgramOnX11Impl.h"

// Xlib last: its macros would rename what the headers above declare.
#include <X11/Xutil.h>

namespace dialog_windows_on_x11_test {

using namespace apptest;
namespace {

class DialogWindowsOnX11 : public ProgramOnX11 {
 protected:
  DialogWindowsOnX11() : ProgramOnX11("velmora-dlgwin", "plan.vmdwg", "") {}

  // What the X server knows of a dialog window beside the drawing's.
  struct Seen {
    Window owner = 0;
    std::string name;
    bool above = false;  // stacked above the drawing's window
    bool focused = false;
  };
  Seen Look(Window dialog, Window main) {
    Seen s;
    XSync(dpy, False);
    Window owner = 0;
    if (XGetTransientForHint(dpy, dialog, &owner)) s.owner = owner;
    char* name = nullptr;
    if (XFetchName(dpy, dialog, &name) && name) s.name = name;
    if (name) XFree(name);
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    int at = -1, mainAt = -1;
    if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n)) {
      // Bottom first.
      for (unsigned i = 0; i < n; ++i) {
        if (kids[i] == dialog) at = int(i);
        if (kids[i] == main) mainAt = int(i);
      }
      if (kids) XFree(kids);
    }
    s.above = at >= 0 && mainAt >= 0 && at > mainAt;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    s.focused = focus == dialog;
    return s;
  }
  // Waits until the X server shows the dialog as asked, or 20 seconds
  // passed: the program maps, names and focuses it at its own pace.
  Seen WaitSeen(Window dialog, Window main, bool wantFocus) {
    Seen s;
    for (const auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
      s = Look(dialog, main);
      if (s.owner == main && !s.name.empty() && s.above && (s.focused || !wantFocus)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return s;
  }
  // The shown top-level window the window manager would manage (not a
  // popup, which bypasses it) other than the drawing's, or 0 after 20
  // seconds.
  Window WaitOther(Window main) {
    for (const auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
      Window root = 0, parent = 0, *kids = nullptr, found = 0;
      unsigned n = 0;
      XSync(dpy, False);
      if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) {
          XWindowAttributes wa;
          if (kids[i] != main && XGetWindowAttributes(dpy, kids[i], &wa) && wa.map_state == IsViewable &&
              !wa.override_redirect)
            found = kids[i];
        }
        if (kids) XFree(kids);
      }
      if (found) return found;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
  }
  bool WaitUnmapped(Window w) {
    for (const auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
      XWindowAttributes wa;
      XSync(dpy, False);
      if (!XGetWindowAttributes(dpy, w, &wa) || wa.map_state != IsViewable) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
};

TEST_F(DialogWindowsOnX11, DialogsBelongToTheDrawingAreNamedAndStayInFront) {
  Start();
  const Window main = vtest::FindTopLevel(dpy, drawing);
  ASSERT_NE(main, 0u);
  struct Case {
    const char* keys;
    const char* title;  // null: any name but an empty one
  } cases[] = {
      {"LAYERDLG;", nullptr},
      // The part command names its file dialog itself.
      {"PART;", "Part file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    FocusCanvas();
    ASSERT_TRUE(Type(c.keys));
    const Window dialog = WaitOther(main);
    ASSERT_NE(dialog, 0u) << Titles() << "\n" << Said();
    Seen s = WaitSeen(dialog, main, true);
    EXPECT_EQ(s.owner, main);
    if (c.title)
      EXPECT_EQ(s.name, c.title);
    else
      EXPECT_FALSE(s.name.empty());
    EXPECT_TRUE(s.above);
    EXPECT_TRUE(s.focused);
    // A click on the drawing beside the dialog leaves the dialog in front.
    XWindowAttributes wa;
    ASSERT_TRUE(XGetWindowAttributes(dpy, dialog, &wa));
    Window child = 0;
    int dx = 0, dy = 0;
    ASSERT_TRUE(XTranslateCoordinates(dpy, dialog, DefaultRootWindow(dpy), 0, 0, &dx, &dy, &child));
    const Pt beside{dx + wa.width + 20 < origin.x + size.x ? dx + wa.width + 20.0 : origin.x + 20,
                    origin.y + size.y - 30};
    ASSERT_TRUE(Click(beside));
    s = WaitSeen(dialog, main, false);
    EXPECT_TRUE(s.above) << "the drawing went over the dialog";
    vtest::AskToClose(dpy, dialog);
    ASSERT_TRUE(WaitUnmapped(dialog)) << Titles();
    ASSERT_TRUE(Type("|"));
  }
}

// A damaged drawing opens read-only with an alert that says so: the alert
// belongs to the drawing's window and comes up in front of it with the
// keyboard focus, though no input has made a window active yet.
TEST_F(DialogWindowsOnX11, DamagedDrawingsAlertIsInFrontOfIt) {
  // A drawing file's signature and generation, one record (of a type kept
  // as it is), then a record longer than what is left.
  const char damaged[] = {'Z', 'O', 'L', 'V', 49, 0, 0, 0, 0, 0, 0,    0, 0, 0, 0, 0, 30, 0,
                          0,   0,   98,  0,   0,  0, 0, 0, 0, 0, 0,    0, 0, 0, 0, 0, 0,  0,
                          0,   0,   0,   0,   0,  0, 6, 0, 0, 0, 0x40, 0, 0, 0, 2, 0};
  {
    std::ofstream out(drawing, std::ios::binary);
    out.write(damaged, sizeof damaged);
  }
  Start();
  const Window main = vtest::FindTopLevel(dpy, drawing);
  ASSERT_NE(main, 0u);
  const Window alert = WaitOther(main);
  ASSERT_NE(alert, 0u) << "no alert: " << Titles() << "\n" << Said();
  const Seen s = WaitSeen(alert, main, true);
  EXPECT_EQ(s.owner, main);
  EXPECT_EQ(s.name, "Damaged Drawing");
  EXPECT_TRUE(s.above) << "the alert opened behind the drawing";
  EXPECT_TRUE(s.focused) << "the alert opened without the keyboard focus";
  ASSERT_TRUE(Do({"key", "Return"}));
  EXPECT_TRUE(WaitUnmapped(alert)) << Titles();
}

}  // namespace

}  // namespace dialog_windows_on_x11_test
