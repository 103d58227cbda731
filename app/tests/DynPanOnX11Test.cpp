// DYNPAN in the running program on an Xvfb server, driven by xdotool: a
// drag with the left button held moves the view with the mouse, so a line
// drawn before shows where the drag took it, and no longer where it was;
// and after each drag the window shows what a whole redraw of the same
// view shows, pixel for pixel, on an idle machine and with a busy loop on
// the program's core.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <sstream>

#include "velmora_testkit/ProgramOnX11Impl.h"

namespace dyn_pan_on_x11_test {

using namespace apptest;
namespace {

class DynPanOnX11 : public ProgramOnX11 {
 protected:
  DynPanOnX11() : ProgramOnX11("velmora-dynpan", "pan.vmdwg", "") {}
};

std::vector<Pt> Along(Pt p, Pt q, Pt by) {
  std::vector<Pt> out;
  for (double t : {0.05, 0.5, 0.95})
    out.push_back({p.x + t * (q.x - p.x) + by.x, p.y + t * (q.y - p.y) + by.y});
  return out;
}

TEST_F(DynPanOnX11, ADragWithTheButtonHeldMovesTheViewWithTheMouse) {
  Start();
  if (HasFatalFailure()) return;
  // New drawings snap to their grid: the line's ends are clicked on snap
  // positions found on the screen.
  ScreenGrid grid;
  std::string found;
  ASSERT_TRUE(FindGrid(&grid, &found)) << found << "\n" << Said();
  const Pt a = OnSnap(grid, {origin.x + 0.3 * size.x, origin.y + 0.35 * size.y});
  const Pt b = OnSnap(grid, {origin.x + 0.45 * size.x, origin.y + 0.5 * size.y});
  ASSERT_TRUE(DrawLine(a, b)) << Said();
  std::string why;
  ASSERT_TRUE(DarkAt(Along(a, b, {0, 0}), &why)) << why << "\n" << Said();

  // The drag: pressed, moved in steps, released; Esc ends the command.
  ASSERT_TRUE(Type("DYNPAN;"));
  const Pt from{origin.x + 0.6 * size.x, origin.y + 0.7 * size.y};
  const Pt by{120, 80};
  auto at = [&](double t) {
    return std::vector<std::string>{"mousemove", std::to_string(std::lround(from.x + t * by.x)),
                                    std::to_string(std::lround(from.y + t * by.y))};
  };
  ASSERT_TRUE(Do(at(0)));
  ASSERT_TRUE(Do({"mousedown", "1"}));
  for (int i = 1; i <= 6; ++i) ASSERT_TRUE(Do(at(i / 6.0)));
  ASSERT_TRUE(Do({"mouseup", "1"}));
  ASSERT_TRUE(Type("|"));
  ASSERT_TRUE(Do({"mousemove", "1275", "895"}));
  std::vector<std::pair<Pt, bool>> want;
  for (const Pt& p : Along(a, b, by)) want.emplace_back(p, true);
  for (const Pt& p : Along(a, b, {0, 0})) want.emplace_back(p, false);
  EXPECT_TRUE(Shows(want, &why)) << why << "\n" << Said();
}

// Enough entities that a sheet's redraw culls them by cells, spread as
// drafters draw them over a 1000-unit square: long and
// short lines (some with wide pens), large and small circles, arcs,
// 8-point paths and texts, written by the outside writer.
constexpr char kSpreadScript[] = R"(
import sys, struct, math, random
sys.path.insert(0, PEERDIR)
import velfile, velbodies as vb
tail = bytes.fromhex(vb.make_record(vb.TEXT2, 49, {"origin": [0, 0], "text": "Room 12",
                                                   "txstyle": {"height": 14}})["body"])[16:]
P = struct.pack
rnd = random.Random(64)
def size(lo, hi):
    return math.exp(rnd.uniform(math.log(lo), math.log(hi)))
kids = []
for i in range(5000):
    k, pen = i % 5, 0
    x, y = rnd.uniform(0, 1000), rnd.uniform(0, 1000)
    if k == 0:
        a, r = rnd.uniform(0, 2 * math.pi), size(5, 1500)
        t, b = vb.LINE2, P("<4d", x, y, x + r * math.cos(a), y + r * math.sin(a))
        pen = (0, 0, 2, 5)[i // 5 % 4]
    elif k == 1: t, b = vb.CIR2, P("<3d", x, y, size(2, 600))
    elif k == 2: t, b = vb.ARC2, P("<5d", x, y, size(2, 600), rnd.uniform(0, 6.28), rnd.uniform(0.2, 6))
    elif k == 3:
        pts, step = [x, y], size(2, 200)
        for _ in range(7):
            a = rnd.uniform(0, 2 * math.pi)
            x, y = x + step * math.cos(a), y + step * math.sin(a)
            pts += [x, y]
        t, b = vb.PATH2, P("<H16d", 8, *pts)
    else: t, b = vb.TEXT2, P("<2d", x, y) + tail
    kids.append({"type": t, "header": {"id": 10 + i, "colour": 0xFF000000, "pen": pen}, "body": b.hex()})
sheet = {"type": 36, "header": {"id": 5}, "children": kids,
         "body": (struct.pack("<I", 0x82) + velfile.write_str("COMMON", 49)).hex()}
open(PATH, "wb").write(velfile.build({"version": 49, "records": [sheet]}))
)";

// A busy loop on one core, with the program's user-interface thread moved
// there too, for as long as it lives: each draw of the program waits for
// the loop's turns, as on a loaded machine.
class BusyBeside {
 public:
  explicit BusyBeside(pid_t program) {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    if (sched_getaffinity(0, sizeof mine, &mine) != 0) return;
    int core = 0;
    while (core < CPU_SETSIZE && !CPU_ISSET(core, &mine)) ++core;
    if (core == CPU_SETSIZE) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    if (sched_setaffinity(program, sizeof one, &one) != 0) return;
    loop_ = std::thread([this, one] {
      sched_setaffinity(0, sizeof one, &one);
      volatile uint64_t n = 0;
      while (!stop_.load(std::memory_order_relaxed)) n = n + 1;
    });
    ok_ = true;
  }
  ~BusyBeside() {
    stop_ = true;
    if (loop_.joinable()) loop_.join();
  }
  bool ok() const { return ok_; }

 private:
  std::atomic<bool> stop_{false};
  std::thread loop_;
  bool ok_ = false;
};

class PanOnX11 : public ProgramOnX11 {
 protected:
  // Drags of every kind and direction over the drawing zoomed in, on an
  // idle machine and then with a busy loop on the program's core: after
  // each, the window shows what REDRAW shows.
  void PanEveryWay();
  PanOnX11() : ProgramOnX11("velmora-pan", "spread.vmdwg", "") {}

  // The window's pixels, the pointer away from it.
  // The program's processor time so far, in clock ticks, all its threads;
  // -1 when it cannot be read.
  long long ProgramTicks() {
    std::ifstream stat("/proc/" + std::to_string(program.Pid()) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command name, which ends at the last ')'.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = -1, stime = -1;
    // State is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14) utime = std::atoll(field.c_str());
      if (i == 15) stime = std::atoll(field.c_str());
    }
    return utime < 0 || stime < 0 ? -1 : utime + stime;
  }
  bool Look(std::vector<uint32_t>* out, std::string* why) {
    if (!Do({"mousemove", "1275", "895"})) return *why = "xdotool failed", false;
    // Each look waits for the program to be done: it used no processor time
    // for a while (on a loaded core a draw may show nothing new for longer
    // than a look's pause), and two looks a while apart agree.
    std::vector<uint32_t> px, last;
    for (const auto until = Clock::now() + std::chrono::seconds(120); Clock::now() < until;) {
      const long long before = ProgramTicks();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const long long after = ProgramTicks();
      if (after < 0) return *why = "the program's processor time cannot be read", false;
      if (after != before) {
        last.clear();
        continue;
      }
      int32_t w = 0, h = 0;
      if (!Screenshot(&px, &w, &h, why)) return false;
      std::vector<uint32_t> cut;
      for (int32_t y = int32_t(origin.y); y < int32_t(origin.y + size.y) && y < h; ++y)
        for (int32_t x = int32_t(origin.x); x < int32_t(origin.x + size.x) && x < w; ++x)
          cut.push_back(px[size_t(y) * size_t(w) + size_t(x)]);
      if (cut == last) {
        *out = std::move(cut);
        return true;
      }
      last = std::move(cut);
    }
    return *why = "the window did not settle", false;
  }
  // How a drag pans: "DYNPAN", which Esc ends; "RTPAN", which moves a
  // picture drawn at the press and draws the view at the release; or the
  // middle button, which pans under the running command.
  enum class By { kDynPan, kRtPan, kMiddle };
  // A drag by `by` from `from`, in six steps.
  bool Drag(Pt from, Pt by, By how) {
    const bool middle = how == By::kMiddle;
    auto at = [&](double t) {
      return std::vector<std::string>{"mousemove", std::to_string(std::lround(from.x + t * by.x)),
                                      std::to_string(std::lround(from.y + t * by.y))};
    };
    const std::string button = middle ? "2" : "1";
    const char* command = how == By::kDynPan ? "DYNPAN;" : how == By::kRtPan ? "RTPAN;" : "";
    if (!Type(command) || !Do(at(0)) || !Do({"mousedown", button})) return false;
    for (int i = 1; i <= 6; ++i)
      if (!Do(at(i / 6.0))) return false;
    return Do({"mouseup", button}) && (how != By::kDynPan || Type("|"));
  }
  // The part of the window the pictures show, inclusive.
  struct Box {
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = -1, y1 = -1;
    void Take(int64_t x, int64_t y) {
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  };
  // Where two pictures of the window differ: how many pixels, and their
  // box; "" when they agree. Pixels within `edge` of the box `shown` are
  // left out: a whole redraw may draw a shape cut by the window's edge a
  // pixel otherwise than the same shape further in, where a moved picture
  // took it from.
  static std::string Differ(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t width,
                            const Box* shown = nullptr, int64_t edge = 0) {
    if (a.size() != b.size()) return "the window changed its size";
    size_t n = 0;
    Box at;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i] == b[i]) continue;
      const int64_t x = int64_t(i % size_t(width)), y = int64_t(i / size_t(width));
      if (shown &&
          (x < shown->x0 + edge || x > shown->x1 - edge || y < shown->y0 + edge || y > shown->y1 - edge))
        continue;
      ++n;
      at.Take(x, y);
    }
    if (n == 0) return "";
    return std::to_string(n) + " pixels differ, in (" + std::to_string(at.x0) + ", " + std::to_string(at.y0) +
           ") to (" + std::to_string(at.x1) + ", " + std::to_string(at.y1) + ")";
  }
};

// The drags of PanEveryWay on the drawing at `drawing`.
void PanOnX11::PanEveryWay() {
  // The middle button pans as it is dragged ("Wheel Zoom Only").
  {
    std::ofstream session(home + "/.config/velmora/session.ini", std::ios::binary);
    session << "ASAVEMIN=0\nMBTYPE=1\nEND\n";
    ASSERT_TRUE(session.flush());
  }
  Start();
  if (HasFatalFailure()) return;
  const int32_t width = int32_t(size.x);
  const Pt mid{origin.x + 0.5 * size.x, origin.y + 0.5 * size.y};
  // Zoomed in: the view holds a part of the drawing, and most entities lie
  // off it.
  ASSERT_TRUE(Click({origin.x + 0.8 * size.x, origin.y + 0.2 * size.y}) && Type("|ZEXT;ZIN;"));
  std::vector<uint32_t> start, panned, redrawn;
  std::string why;
  ASSERT_TRUE(Look(&start, &why)) << why;
  struct Case {
    const char* name;
    Pt by;
    // With By::kMiddle, under a LINE whose rubber band follows the mouse;
    // the pointer leaving the window takes the band away before each look.
    By how;
  };
  // Every direction, one drag wider than the window (from the screen's
  // right edge), then back to where it began in drags of at most 400
  // pixels each way.
  std::vector<Case> cases = {
      {"right and down", {120, 80}, By::kDynPan},
      {"left", {-200, 0}, By::kDynPan},
      {"up", {0, -150}, By::kDynPan},
      {"left and up", {-61, -43}, By::kMiddle},
      {"right and up", {250, -20}, By::kDynPan},
      {"down", {0, 133}, By::kMiddle},
      {"right, by RTPAN", {90, 0}, By::kRtPan},
      {"up and left, by RTPAN", {-70, -110}, By::kRtPan},
      {"most of the window", {-0.8 * size.x, 9}, By::kDynPan},
  };
  Pt total{0, 0};
  for (const Case& c : cases) total = {total.x + c.by.x, total.y + c.by.y};
  while (total.x != 0 || total.y != 0) {
    const Pt step{std::clamp(-total.x, -400.0, 400.0), std::clamp(-total.y, -400.0, 400.0)};
    cases.push_back({"back", step, By::kDynPan});
    total = {total.x + step.x, total.y + step.y};
  }
  // How far in from the drawing's edges a whole redraw may differ from the
  // moved picture.
  constexpr int64_t kEdge = 2;
  Box shown;
  for (const bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "a busy loop on the program's core" : "an idle machine");
    std::unique_ptr<BusyBeside> busy;
    if (loaded) {
      busy = std::make_unique<BusyBeside>(program.Pid());
      ASSERT_TRUE(busy->ok()) << "the busy loop could not share the program's core";
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Drags start where the whole of them stays on the screen.
      const Pt from{c.by.x < 0 ? origin.x + size.x - 20 : origin.x + 20,
                    c.by.y < 0 ? origin.y + size.y - 20 : origin.y + 60};
      const bool rubberBand = c.how == By::kMiddle;
      if (rubberBand) {
        ASSERT_TRUE(Type("LINE;") && Click({mid.x - 150, mid.y + 170}));
      }
      ASSERT_TRUE(Drag(from, c.by, c.how));
      ASSERT_TRUE(Look(&panned, &why)) << why;
      ASSERT_TRUE(Type("REDRAW;"));
      ASSERT_TRUE(Look(&redrawn, &why)) << why;
      if (shown.x1 < 0) {
        // The drawing's part of the window: what the first drag changed.
        for (size_t i = 0; i < start.size() && i < redrawn.size(); ++i)
          if (start[i] != redrawn[i]) shown.Take(int64_t(i % size_t(width)), int64_t(i / size_t(width)));
        ASSERT_GE(shown.x1, 0) << "the first drag changed nothing";
      }
      EXPECT_EQ(Differ(panned, redrawn, width, &shown, kEdge), "") << Said();
      if (rubberBand) {
        ASSERT_TRUE(Type("|"));
      }
    }
    // The drags add up to nothing: the view is the first one again.
    EXPECT_EQ(Differ(panned, start, width), "") << Said();
  }
}

TEST_F(PanOnX11, EachDragOverManyEntitiesShowsWhatAWholeRedrawShows) {
  std::string out, err;
  ASSERT_TRUE(vtest::RunPython(PeerPaths(drawing) + kSpreadScript, "", &out, &err, "the outside writer"))
      << err;
  PanEveryWay();
}

}  // namespace

}  // namespace dyn_pan_on_x11_test
