// The built program on an Xvfb server, driven by xdotool as a person drives
// it: started on a drawing in a home of its own, clicked and typed at, its
// screen looked at, and its saved drawing read by the outside python3
// reader. Each test names its home's stem, its drawing and the reader's
// script.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "PythonPeer.h"
#include "velmora_testkit/InstalledImpl.h"

// Xlib last: its macros would rename what the headers above declare.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "XWindowManager.h"

namespace apptest {

struct Pt {
  double x, y;
};

// What every read-back script starts with: the drawing at PATH read by the
// outside reader (its modules at PEERDIR) into d; every_record(visit),
// which hands visit each record, those in sub-lists after their owner; and
// nums(v), the numbers of a decoded field, nested lists flattened.
inline constexpr char kReadPrelude[] = R"(
import struct, sys
sys.path.insert(0, PEERDIR)
import velfile
d = velfile.read_file(PATH)
def every_record(visit, recs=None):
    for r in d['records'] if recs is None else recs:
        visit(r)
        every_record(visit, r['children'])
def nums(v):
    if isinstance(v, (list, tuple)):
        for x in v:
            yield from nums(x)
    else:
        yield float(v)
)";

// What every script that changes a drawing through the outside reader and
// writer starts with: the drawing at PATH parsed into d, its version, and
// write_back(), which builds the file from d's records, keeping the
// drawing's own header, and puts it in place by a rename.
inline constexpr char kRewritePrelude[] = R"(
import os, sys
sys.path.insert(0, PEERDIR)
import velfile, velbodies
with open(PATH, 'rb') as f:
    data = f.read()
d = velfile.parse(data)
version = d['header']['version']
def write_back():
    out = velfile.build({'version': version, 'keep_header': data[:16].hex(), 'records': d['records']})
    with open(PATH + '.new', 'wb') as f:
        f.write(out)
    os.replace(PATH + '.new', PATH)
)";

// The lines that set PEERDIR to the outside reader's modules and PATH to
// the drawing, which the outside reader's and writer's scripts start with.
inline std::string PeerPaths(const std::string& path) {
  return "PEERDIR = '" + std::string(VELMORA_SOURCE_DIR) + "/plugins/veldb/tests/peer'\nPATH = '" + path +
         "'\n";
}

// A read-back script for the drawing at path: kReadPrelude, then body.
inline std::string ReadBackScript(const std::string& path, const std::string& body) {
  return PeerPaths(path) + kReadPrelude + body;
}

class ProgramOnX11 : public ::testing::Test {
 protected:
  using Clock = std::chrono::steady_clock;

  // The script prints the saved drawing's objects: it runs after
  // kReadPrelude, which has read the drawing into d and gives every_record.
  // With shared set, the tests of the program share one server (a test
  // leaves it as it found it: its program ends with it).
  ProgramOnX11(const char* homeStem, const char* drawingName, const char* readBack, bool shared = false)
      : xvfb(shared ? SharedServer() : own_),
        homeStem_(homeStem),
        drawingName_(drawingName),
        readBack_(readBack) {}

  void SetUp() override {
    ASSERT_FALSE(vtest::FindTool("xdotool").empty())
        << "xdotool is missing: install the package xdotool (scripts/deps.sh)";
    std::string error;
    if (&xvfb == &own_) {
      ASSERT_TRUE(xvfb.Start(1280, 900, &error)) << error;
    }
    ASSERT_FALSE(xvfb.Display().empty()) << "no shared Xvfb server: " << SharedFailure();
    dpy = vtest::OpenWatcherDisplay(xvfb.Display());
    ASSERT_NE(dpy, nullptr);
    home = MakeTempDir(homeStem_);
    ASSERT_FALSE(home.empty());
    env = SessionEnv(home, xvfb.Display());
    // Fake stacks for every frame (detect_stack_use_after_return) slow each
    // start and draw of the program while these tests judge what it does;
    // its code's own test programs keep that check. Leaks and addresses
    // stay checked here too.
    if (const auto asan = env.find("ASAN_OPTIONS"); asan != env.end())
      asan->second += ":detect_stack_use_after_return=0";
    // No automatic save: a drawing found on disk is the one SAVE wrote.
    {
      std::ofstream session(home + "/.config/velmora/session.ini", std::ios::binary);
      session << "ASAVEMIN=0\nEND\n";
      ASSERT_TRUE(session.flush()) << "cannot write the session settings in " << home;
    }
    drawing = home + "/" + drawingName_;
  }
  void TearDown() override {
    program.Kill();
    if (dpy) XCloseDisplay(dpy);
    if (&xvfb == &own_) xvfb.Stop();
    std::error_code ec;
    if (!home.empty()) fs::remove_all(home, ec);
  }

  // Starts the program on the drawing; the window's top left corner on the
  // screen and its size.
  void Start() {
    ASSERT_TRUE(
        program.Start({std::string(VELMORA_BINARY_DIR) + "/bin/velmora", drawing}, env, home + "/out.log"));
    const Window w = WaitNamed(drawing);
    ASSERT_NE(w, 0u) << "no drawing window; the program said: " << Said();
    TakePlace(w);
  }
  // The first shown top-level window named name, or 0 after a minute.
  Window WaitNamed(const std::string& name) {
    for (const auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
      if (const Window w = vtest::FindTopLevel(dpy, name)) return w;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
  }
  // The window's top left corner on the screen and its size, as origin and
  // size.
  void TakePlace(Window w) {
    XWindowAttributes wa;
    Window child = 0;
    int x = 0, y = 0;
    ASSERT_TRUE(XGetWindowAttributes(dpy, w, &wa));
    ASSERT_TRUE(XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child));
    origin = {double(x), double(y)};
    size = {double(wa.width), double(wa.height)};
  }

  // The whole screen as 0xFFRRGGBB pixels, read over the test's own
  // connection: the server's own pixels, as xwd would dump them, without a
  // process and a 4.6 MB pipe for each look.
  bool Screenshot(std::vector<uint32_t>* px, int32_t* width, int32_t* height, std::string* why) {
    const Window root = DefaultRootWindow(dpy);
    XWindowAttributes wa;
    if (!XGetWindowAttributes(dpy, root, &wa)) return *why = "the root window cannot be read", false;
    XImage* img = XGetImage(dpy, root, 0, 0, unsigned(wa.width), unsigned(wa.height), AllPlanes, ZPixmap);
    if (!img) return *why = "the server gave no image of the screen", false;
    const bool plain = img->bits_per_pixel == 32 && img->red_mask == 0xFF0000 && img->green_mask == 0xFF00 &&
                       img->blue_mask == 0xFF && img->byte_order == LSBFirst;
    *width = wa.width;
    *height = wa.height;
    px->resize(size_t(wa.width) * size_t(wa.height));
    for (int y = 0; y < wa.height; ++y) {
      uint32_t* row = px->data() + size_t(y) * size_t(wa.width);
      if (plain) {
        std::memcpy(row, img->data + size_t(y) * size_t(img->bytes_per_line), size_t(wa.width) * 4);
        for (int x = 0; x < wa.width; ++x) row[x] = 0xFF000000u | (row[x] & 0xFFFFFFu);
      } else {
        for (int x = 0; x < wa.width; ++x) {
          const unsigned long v = img->f.get_pixel(img, x, y);
          auto part = [v](unsigned long mask) {
            if (!mask) return 0u;
            const int shift = __builtin_ctzl(mask);
            const unsigned long most = mask >> shift;
            return unsigned(((v & mask) >> shift) * 255 / most);
          };
          row[x] =
              0xFF000000u | (part(img->red_mask) << 16) | (part(img->green_mask) << 8) | part(img->blue_mask);
        }
      }
    }
    img->f.destroy_image(img);  // what Xutil.h's XDestroyImage does
    return true;
  }

  bool Do(const std::vector<std::string>& args) { return xvfb.Xdotool(args); }
  bool Click(Pt p) {
    std::vector<std::string> args;
    AddClick(&args, p);
    return Do(args);
  }
  // A line clicked from a to b: a click away from both gives the canvas the
  // focus, "LINE" is typed, Esc ends it and the pointer leaves the window,
  // so that the screen shows the line without a cursor over it.
  bool DrawLine(Pt a, Pt b) {
    return Click({origin.x + 0.8 * size.x, origin.y + 0.2 * size.y}) && Type("LINE;") && Click(a) &&
           Click(b) && Type("|") && Do({"mousemove", "1275", "895"});
  }
  // Keys as a person types them: ';' is Enter, '|' is Esc.
  bool Type(const std::string& keys) {
    std::vector<std::string> args;
    return AddKeys(&args, keys) ? args.empty() || Do(args) : TypeByRuns(keys);
  }

  // The xdotool commands of a click at a screen point, added to a chain.
  static void AddClick(std::vector<std::string>* args, Pt p) {
    args->insert(args->end(), {"mousemove", std::to_string(std::lround(p.x)),
                               std::to_string(std::lround(p.y)), "click", "1"});
  }
  // The xdotool command that types the keys (';' Enter, '|' Esc), added to
  // a chain: one xdotool for a whole line of input, since starting one for
  // each run of text costs more than the typing. The key events are those
  // "type" sends (Shift around a capital). False, with nothing added, when
  // a character has no key name here.
  static bool AddKeys(std::vector<std::string>* args, const std::string& keys) {
    static const std::map<char, const char*> kNames = {
        {';', "Return"},     {'|', "Escape"},     {' ', "space"},       {',', "comma"},
        {'.', "period"},     {'-', "minus"},      {'+', "plus"},        {'/', "slash"},
        {'_', "underscore"}, {':', "colon"},      {'=', "equal"},       {'*', "asterisk"},
        {'(', "parenleft"},  {')', "parenright"}, {'#', "numbersign"},  {'@', "at"},
        {'!', "exclam"},     {'?', "question"},   {'%', "percent"},     {'&', "ampersand"},
        {'<', "less"},       {'>', "greater"},    {'[', "bracketleft"}, {']', "bracketright"},
        {'~', "asciitilde"}, {'$', "dollar"},     {'\'', "apostrophe"}, {'"', "quotedbl"},
        {'\\', "backslash"}};
    std::vector<std::string> names;
    for (char c : keys) {
      if (std::isalnum(static_cast<unsigned char>(c))) {
        names.emplace_back(1, c);
        continue;
      }
      const auto named = kNames.find(c);
      if (named == kNames.end()) return false;
      names.emplace_back(named->second);
    }
    if (names.empty()) return true;
    // A few milliseconds between keys, as a quick hand types; every key
    // still has a time of its own, so none looks like a held key's repeat.
    args->insert(args->end(), {"key", "--delay", "5"});
    args->insert(args->end(), names.begin(), names.end());
    return true;
  }
  // Keys typed run by run, for text with characters that have no key name
  // here.
  bool TypeByRuns(const std::string& keys) {
    std::string run;
    // "--" ends xdotool's options: a run that starts with '-' (a negative
    // coordinate) is text to type, not an option.
    auto flush = [&] {
      const bool ok = run.empty() || Do({"type", "--delay", "10", "--", run});
      run.clear();
      return ok;
    };
    for (char c : keys) {
      if (c != ';' && c != '|') {
        run += c;
        continue;
      }
      if (!flush() || !Do({"key", c == ';' ? "Return" : "Escape"})) return false;
    }
    return flush();
  }
  // A drawing point as it is typed on the command line.
  static std::string W(Pt p) {
    std::ostringstream s;
    s.precision(10);
    s << p.x << "," << p.y;
    return s.str();
  }

  // The dark pixels of the screen within the box around a point.
  static int DarkIn(const std::vector<uint32_t>& px, int32_t w, int32_t h, Pt c, int rx, int ry) {
    int n = 0;
    for (int dy = -ry; dy <= ry; ++dy)
      for (int dx = -rx; dx <= rx; ++dx) {
        const long x = std::lround(c.x) + dx, y = std::lround(c.y) + dy;
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        const uint32_t v = px[size_t(y) * size_t(w) + size_t(x)];
        n += ((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF) < 3 * 0x60;
      }
    return n;
  }
  // Waits until every point shows (dark, within two pixels) or not (light)
  // as asked, or a minute passed: the program draws at its own pace.
  bool Shows(const std::vector<std::pair<Pt, bool>>& want, std::string* why,
             std::chrono::seconds limit = std::chrono::seconds(60)) {
    for (const auto until = Clock::now() + limit;;) {
      std::vector<uint32_t> px;
      int32_t w = 0, h = 0;
      if (!Screenshot(&px, &w, &h, why)) return false;
      bool all = true;
      for (const auto& [p, dark] : want)
        if ((DarkIn(px, w, h, p, 2, 2) > 0) != dark) {
          all = false;
          *why = std::string(dark ? "nothing drawn" : "still drawn") + " at " + W(p);
        }
      if (all) return true;
      if (Clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Waits until the screen shows something dark at each point.
  bool DarkAt(const std::vector<Pt>& points, std::string* why,
              std::chrono::seconds limit = std::chrono::seconds(60)) {
    std::vector<std::pair<Pt, bool>> want;
    for (const Pt& p : points) want.emplace_back(p, true);
    return Shows(want, why, limit);
  }
  // Whether the screen shows the background at the point.
  bool LightAt(Pt p) {
    std::vector<uint32_t> px;
    int32_t w = 0, h = 0;
    std::string why;
    if (!Screenshot(&px, &w, &h, &why)) return false;
    const uint32_t c = px[size_t(std::lround(p.y)) * size_t(w) + size_t(std::lround(p.x))];
    return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 3 * 0xC0;
  }

  // The top of the canvas on the screen: the first light row below the
  // window's dark menu bar, once the window shows both (a minute at most).
  double CanvasTop() {
    const long col = std::lround(origin.x + 0.95 * size.x);
    long top = std::lround(origin.y);
    for (const auto until = Clock::now() + std::chrono::seconds(60);;) {
      std::vector<uint32_t> px;
      int32_t w = 0, h = 0;
      std::string why;
      if (!Screenshot(&px, &w, &h, &why)) return double(top);
      auto light = [&](long y) {
        if (col < 0 || y < 0 || col >= w || y >= h) return false;
        const uint32_t c = px[size_t(y) * size_t(w) + size_t(col)];
        return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 3 * 0xC0;
      };
      top = std::lround(origin.y);
      while (top < origin.y + 80 && !light(top)) ++top;
      if ((top > origin.y && top < origin.y + 80) || Clock::now() > until) return double(top);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Where a drawing point shows once the view fitted the box lo..hi: the
  // box, 1.05 times as large, fills the canvas (from top to the window's
  // bottom), centred.
  Pt Fitted(Pt lo, Pt hi, double top, Pt w) const {
    const double scale =
        std::min(size.x / ((hi.x - lo.x) * 1.05), (origin.y + size.y - top) / ((hi.y - lo.y) * 1.05));
    const double cx = origin.x + size.x / 2, cy = (top + origin.y + size.y) / 2;
    return {cx + (w.x - (lo.x + hi.x) / 2) * scale, cy - (w.y - (lo.y + hi.y) / 2) * scale};
  }

  // The drawing's grid as the screen shows it: the screen distance between
  // neighbouring lines (one drawing unit), and the position of one major
  // line (every fifth, darker) across and one along, found on a row and a
  // column through the window's middle. Major lines stand on whole
  // multiples of the spacing, so every snap position is a major line's
  // position plus a multiple of a quarter of the distance.
  struct ScreenGrid {
    double step = 0;
    Pt major{};
  };
  bool FindGrid(ScreenGrid* g, std::string* why) {
    std::vector<uint32_t> px;
    int32_t w = 0, h = 0;
    for (const auto until = Clock::now() + std::chrono::seconds(60);;) {
      if (!Screenshot(&px, &w, &h, why)) return false;
      // How much darker than the background (the lightest pixel of the
      // window's middle row) a pixel is: 0 not at all, 1 a line (its colour
      // is the background's complement at an alpha of 0x28), 2 a major line
      // (at 0x60).
      auto sum = [&](long x, long y) {
        const uint32_t v = px[size_t(y) * size_t(w) + size_t(x)];
        return int((v >> 16) & 0xFF) + int((v >> 8) & 0xFF) + int(v & 0xFF);
      };
      int light = 0;
      for (long x = std::lround(origin.x) + 4; x < std::lround(origin.x + size.x) - 4 && x < w; ++x)
        light = std::max(light, sum(x, std::lround(origin.y + 0.5 * size.y)));
      auto grey = [&](long x, long y) {
        const int dark = light - sum(x, y);
        return dark < 40 ? 0 : dark < 190 ? 1 : 2;
      };
      // The centres of the grey runs along a line of pixels; a row that
      // lies on a grid line is passed over for the next one.
      auto runs = [&](bool across, double at, std::vector<double>* all, std::vector<double>* majors) {
        for (long off = 0; off < 8; off += 3) {
          all->clear();
          majors->clear();
          const long lo = std::lround(across ? origin.x : origin.y + 40) + 4;
          const long hi = std::lround(across ? origin.x + size.x : origin.y + size.y) - 4;
          long start = -1;
          int kind = 0, grey_n = 0;
          for (long i = lo; i <= hi; ++i) {
            const long x = across ? i : std::lround(at) + off, y = across ? std::lround(at) + off : i;
            const int k = i < hi && x < w && y < h ? grey(x, y) : 0;
            grey_n += k != 0;
            if (k && start < 0) start = i, kind = k;
            if (k) kind = std::max(kind, k);
            if (!k && start >= 0) {
              all->push_back((start + i - 1) / 2.0);
              if (kind == 2) majors->push_back(all->back());
              start = -1;
            }
          }
          if (grey_n < (hi - lo) / 2) return;
        }
      };
      std::vector<double> xs, xm, ys, ym;
      runs(true, origin.y + 0.5 * size.y, &xs, &xm);
      runs(false, origin.x + 0.5 * size.x, &ys, &ym);
      if (xs.size() >= 3 && ys.size() >= 3 && !xm.empty() && !ym.empty()) {
        g->step = (xs.back() - xs.front()) / double(xs.size() - 1);
        g->major = {xm.front(), ym.front()};
        const double stepY = (ys.back() - ys.front()) / double(ys.size() - 1);
        if (std::fabs(stepY - g->step) < 1.5) return true;
        *why = "the grid's lines are not square: " + std::to_string(g->step) + " across, " +
               std::to_string(stepY) + " down";
      } else {
        *why = "no grid on the screen: " + std::to_string(xs.size()) + " lines across, " +
               std::to_string(ys.size()) + " down";
      }
      if (Clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // The snap position nearest to a screen point.
  static Pt OnSnap(const ScreenGrid& g, Pt p) {
    const double q = g.step / 4;
    return {g.major.x + std::round((p.x - g.major.x) / q) * q,
            g.major.y + std::round((p.y - g.major.y) / q) * q};
  }  // Starts the program and clicks a line between two snap points of its
  // grid, in the canvas's upper left part; the line's ends, and the grid.
  void StartWithLine(Pt* a, Pt* b, ScreenGrid* found = nullptr) {
    Start();
    if (HasFatalFailure()) return;
    std::string why;
    ScreenGrid grid;
    ASSERT_TRUE(FindGrid(&grid, &why)) << why << "\n" << Said();
    *a = OnSnap(grid, {origin.x + 0.3 * size.x, origin.y + 0.35 * size.y});
    *b = OnSnap(grid, {origin.x + 0.65 * size.x, origin.y + 0.6 * size.y});
    ASSERT_TRUE(DrawLine(*a, *b)) << Said();
    if (found) *found = grid;
  }

  // The middle of the grid cell that holds a point, away from every line.
  static Pt InCell(const ScreenGrid& g, Pt p) {
    return {g.major.x + (std::floor((p.x - g.major.x) / g.step) + 0.5) * g.step,
            g.major.y + (std::floor((p.y - g.major.y) / g.step) + 0.5) * g.step};
  }

  // The shown top-level window of this size (the dialogs draw their titles
  // themselves).
  Window FindBySize(int w, int h) {
    Window root = 0, parent = 0, *kids = nullptr, found = 0;
    unsigned n = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
      XWindowAttributes wa;
      if (XGetWindowAttributes(dpy, kids[i], &wa) && wa.map_state == IsViewable && wa.width == w &&
          wa.height == h)
        found = kids[i];
    }
    if (kids) XFree(kids);
    return found;
  }
  // The titles of the shown top-level windows, for a failure's message.
  std::string Titles() {
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    std::string out;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n)) return out;
    for (unsigned i = 0; i < n; ++i) {
      char* title = nullptr;
      XWindowAttributes wa;
      if (XFetchName(dpy, kids[i], &title) && title && XGetWindowAttributes(dpy, kids[i], &wa) &&
          wa.map_state == IsViewable)
        out += std::string("[") + title + " " + std::to_string(wa.width) + "x" + std::to_string(wa.height) +
               "] ";
      if (title) XFree(title);
    }
    if (kids) XFree(kids);
    return out;
  }
  // Waits for the window; its top left corner and size.
  bool WaitFor(int width, int height, Window* w, Pt* at) {
    *w = 0;
    for (const auto until = Clock::now() + std::chrono::seconds(20); !*w && Clock::now() < until;)
      if (!(*w = FindBySize(width, height))) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!*w) return false;
    XWindowAttributes wa;
    Window child = 0;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(dpy, *w, &wa) ||
        !XTranslateCoordinates(dpy, *w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child))
      return false;
    *at = {double(x), double(y)};
    return true;
  }
  // Waits for a menu that was not shown before: a new shown window that the
  // program declares a drop-down menu, as it does each menu and list it
  // opens. Any new window will not do: the prompt comes and goes near the
  // pointer on a timer of its own, and may show, or go, while a menu opens.
  // The menu's top left corner and size; 0 after 20 s.
  Window NewMenu(const std::set<Window>& before, Pt* at, Pt* extent) {
    const Atom type = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False);
    const Atom dropDown = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", False);
    auto isMenu = [&](Window w) {
      Atom got = 0;
      int format = 0;
      unsigned long n = 0, left = 0;
      unsigned char* data = nullptr;
      const bool read =
          XGetWindowProperty(dpy, w, type, 0, 1, False, XA_ATOM, &got, &format, &n, &left, &data) == Success;
      const bool menu = read && data && got == XA_ATOM && format == 32 && n == 1 &&
                        *reinterpret_cast<const Atom*>(data) == dropDown;
      if (data) XFree(data);
      return menu;
    };
    for (const auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
      for (Window w : vtest::ShownTopLevels(dpy)) {
        if (before.count(w) || !isMenu(w)) continue;
        XWindowAttributes wa;
        Window child = 0;
        int x = 0, y = 0;
        // Read together, or passed over: a menu may close as soon as shown.
        if (!XGetWindowAttributes(dpy, w, &wa) ||
            !XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child))
          continue;
        *at = {double(x), double(y)};
        *extent = {double(wa.width), double(wa.height)};
        return w;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
  }
  bool WaitGone(Window w, int width, int height) {
    for (const auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
      XWindowAttributes wa;
      XSync(dpy, False);
      if (!FindBySize(width, height) || !XGetWindowAttributes(dpy, w, &wa) || wa.map_state != IsViewable)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // The screen's pixels of a box, once they stop changing.
  std::vector<uint32_t> Box(Pt at, int w, int h) {
    std::vector<uint32_t> last;
    for (int tries = 0; tries < 100; ++tries) {
      std::vector<uint32_t> px, box;
      int32_t sw = 0, sh = 0;
      std::string why;
      if (!Screenshot(&px, &sw, &sh, &why)) return {};
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const long sx = std::lround(at.x) + x, sy = std::lround(at.y) + y;
          box.push_back(sx >= 0 && sy >= 0 && sx < sw && sy < sh ? px[size_t(sy) * size_t(sw) + size_t(sx)]
                                                                 : 0);
        }
      if (box == last) return box;
      last = box;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return last;
  }
  // Which of the texts a box of the screen shows on one line: the columns
  // of the box that hold ink (pixels at least half as far from the box's
  // background, its commonest colour, as its farthest pixel) are judged by
  // the outside python3, which renders each text in the interface font
  // with PIL. The index of the text, or -1 with the reason in *why.
  int ShownText(Pt at, int w, int h, const std::vector<std::string>& texts, std::string* why) {
    const std::vector<uint32_t> box = Box(at, w, h);
    if (box.empty()) return *why = "no screenshot", -1;
    std::map<uint32_t, int> seen;
    for (uint32_t v : box) ++seen[v];
    uint32_t bg = box[0];
    for (const auto& [v, n] : seen)
      if (n > seen[bg]) bg = v;
    auto far = [bg](uint32_t v) {
      int most = 0;
      for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(int((v >> shift) & 0xFF) - int((bg >> shift) & 0xFF)));
      return most;
    };
    int farthest = 0;
    for (uint32_t v : box) farthest = std::max(farthest, far(v));
    std::string ink;
    for (int x = 0; x < w; ++x) {
      bool any = false;
      for (int y = 0; y < h && !any; ++y)
        any = farthest >= 0x40 && 2 * far(box[size_t(y) * size_t(w) + size_t(x)]) >= farthest;
      ink += any ? '1' : '0';
    }
    ink.erase(0, std::min(ink.size(), ink.find('1')));
    ink.erase(ink.find_last_of('1') + 1);
    std::string script =
        "FONT = '" + std::string(VELMORA_UI_FONT) + "'\nSIZE = 14\nINK = '" + ink + "'\nTEXTS = [";
    for (const std::string& t : texts) {
      script += '\'';
      for (char c : t) script += c == '\'' || c == '\\' ? std::string("\\") + c : std::string(1, c);
      script += "', ";
    }
    script += "]\n" + ReadText(std::string(VELMORA_SOURCE_DIR) + "/app/tests/screen_text.py");
    std::string out, err;
    if (!Peer(script, &out, &err, "python3's PIL judges the texts on the screen")) return *why = err, -1;
    std::istringstream in(out);
    int best = -1, distance = 0, columns = 0;
    if (!(in >> best >> distance >> columns) || best < 0 || best >= int(texts.size()))
      return *why = "the judge answered: " + out, -1;
    // A glyph placed a pixel further here or there is no other text.
    if (distance > columns / 16 + 2) return *why = "no text of the list: " + out, -1;
    *why = out;
    return best;
  }
  // Waits until the box shows this text of the list, or a minute passed.
  bool WaitText(Pt at, int w, int h, const std::vector<std::string>& texts, size_t want, std::string* why) {
    for (const auto until = Clock::now() + std::chrono::seconds(60);;) {
      if (ShownText(at, w, h, texts, why) == int(want)) return true;
      if (Clock::now() > until) return *why = "not \"" + texts[want] + "\": " + *why, false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  // A click on the canvas, away from the menu bar, gives it the focus:
  // what is typed then goes to the command line.
  void FocusCanvas() { ASSERT_TRUE(Click({origin.x + 0.8 * size.x, origin.y + 0.5 * size.y})); }

  // Saves and answers what the outside reader finds, once it finds what
  // is asked for.
  std::string SavedHolding(const std::string& what, bool typeSave = true) {
    std::error_code ec;
    if (typeSave) {
      fs::remove(drawing, ec);
      if (!Type("SAVE;")) return "";
    }
    std::string out, err;
    // The drawing is written to a temporary file and renamed: once there,
    // it is whole.
    for (const auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
      if (fs::file_size(drawing, ec) > 0 && !ec) {
        const std::string script = ReadBackScript(drawing, readBack_);
        if (Peer(script, &out, &err, "the saved drawing is read by the outside python3 reader") &&
            out.find(what) != std::string::npos)
          return out;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return out + err;
  }
  // Runs a script in the test program's one python3 (as vtest::RunPython,
  // without standard input): its start and its imports are paid once.
  static bool Peer(const std::string& script, std::string* out, std::string* err, const char* why) {
    static vtest::PythonSession python;
    return python.Run(script, out, err, why);
  }
  std::string Said() const { return ReadText(home + "/out.log"); }

 private:
  static std::string& SharedFailure() {
    static std::string failure;
    return failure;
  }
  // The program's one shared server; an unstarted one (no display) when it
  // does not start, which SetUp reports.
  vtest::Xvfb& SharedServer() {
    vtest::Xvfb* server = vtest::SharedXvfb<1280, 900>(&SharedFailure());
    return server ? *server : own_;
  }

  // Declared first: xvfb may be this test's own server.
  vtest::Xvfb own_;

 protected:
  vtest::Xvfb& xvfb;
  Display* dpy = nullptr;
  std::string home, drawing;
  std::map<std::string, std::string> env;
  Process program;
  Pt origin{}, size{};

 private:
  const char* homeStem_;
  const char* drawingName_;
  const char* readBack_;
};

}  // namespace apptest
