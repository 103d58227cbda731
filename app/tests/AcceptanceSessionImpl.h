// The drafter's session on an Xvfb server, shared by the acceptance cases:
// the program started on a drawing of its own and calibrated by a clicked
// line, typed at with clicks at drawing points among the keys, and each
// result judged in the saved file by the outside python3 reader.
#pragma once

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "velmora_testkit/ProgramOnX11Impl.h"

// After the program's headers: its macros would rename what they declare.
#include <X11/Xutil.h>

namespace acceptsession {

using namespace apptest;

// One line a sheet, by name, then one line each of its entities: the
// record's type, its number of children, the sheet and the numbers of its
// geometry; the classes without any listed here get a second line with
// their body in hexadecimal. "end" last.
inline constexpr char kSessionReadBack[] = R"(
import velbodies
version = d['header']['version']
GEOMETRY = {1: ['pt'], 2: ['p1', 'p2'], 3: ['nodelist2'], 4: ['nodelist2'], 6: ['center', 'radius'],
            7: ['center', 'radius', 'starting_angle', 'arc_width'],
            8: ['center', 'radius', 'eccentricity', 'inclination'],
            9: ['center', 'radius', 'eccentricity', 'inclination_angle', 'starting_angle', 'arc_width'],
            14: ['p1', 'p2'], 15: ['nodelist3'], 16: ['nodelist3'], 21: ['center', 'radius'],
            22: ['center', 'radius'], 26: ['nodelist2'], 27: ['nodelist2'], 41: ['nodelist3'],
            42: ['nodelist3']}
def walk(recs, sheet):
    for r in recs:
        if r['type'] == 36:
            name = bytes.fromhex(r['body'])[4:].decode('utf-16-le').split('\0')[0]
            print('sheet', name)
            walk(r['children'], name)
        elif 'header' in r:
            vals = []
            if r['type'] in GEOMETRY:
                f = velbodies.decode_record(r, version, exact=True)
                vals = [x for k in GEOMETRY[r['type']] for x in nums(f[k])]
            print('rec', r['type'], len(r['children']), sheet, ' '.join(repr(x) for x in vals))
            if not vals:
                print('body', r['type'], r['body'])
        else:
            walk(r['children'], sheet)
walk(d['records'], '-')
print('end')
)";

// A saved entity as the reader finds it; an expected one with no numbers
// matches any geometry of its type, one with no sheet any sheet.
struct Ent {
  Ent() = default;
  Ent(int t, int c, std::vector<double> g, std::string in = {})
      : type(t), children(c), v(std::move(g)), sheet(std::move(in)) {}
  int type = 0;
  int children = 0;
  std::vector<double> v;
  std::string sheet;
};

inline std::string Show(const Ent& e) {
  std::ostringstream s;
  s << e.type << " (" << e.children << ") " << e.sheet;
  for (double x : e.v) s << " " << x;
  return s.str();
}

// What one step of a session types and what the saved drawing holds after
// it, beyond what the steps before it left.
struct Step {
  const char* keyword;  // the keyword the step covers
  // Typed: ';' is Enter, '|' is Esc, "{x,y}" a click on the canvas at the
  // drawing point (x, y), on a snap position.
  const char* keys;
  std::vector<Ent> made;
  bool alert = false;  // the command answers with an alert, which Enter closes
};

class AcceptanceSessionOnX11 : public ProgramOnX11 {
 protected:
  AcceptanceSessionOnX11() : ProgramOnX11("velmora-session", "session.vmdwg", kSessionReadBack, true) {}

  // Starts the program and learns where the canvas shows the drawing: a
  // line clicked between two snap positions, read back from the saved
  // file, gives the scale and the offset.
  void StartAndCalibrate() {
    Start();
    if (HasFatalFailure()) return;
    std::string why;
    ScreenGrid grid;
    ASSERT_TRUE(FindGrid(&grid, &why)) << why << Said();
    FocusCanvas();
    const Pt a = OnSnap(grid, {origin.x + 0.3 * size.x, origin.y + 0.6 * size.y});
    const Pt b = OnSnap(grid, {origin.x + 0.7 * size.x, origin.y + 0.6 * size.y});
    ASSERT_TRUE(Type("LINE;") && Click(a) && Click(b) && Type("|"));
    const std::vector<Ent> saved = Saved();
    ASSERT_EQ(saved.size(), 1u) << Said();
    ASSERT_EQ(saved[0].type, 2);
    const std::vector<double>& v = saved[0].v;
    scale_ = (b.x - a.x) / (v[2] - v[0]);
    ASSERT_GT(scale_, 0) << Show(saved[0]);
    at_ = a;
    world_ = {v[0], v[1]};
    calibration_ = saved[0];
  }
  Pt Screen(Pt w) const { return {at_.x + scale_ * (w.x - world_.x), at_.y - scale_ * (w.y - world_.y)}; }

  // Types keys with clicks at drawing points in them: one xdotool for the
  // whole line where every key has a name, else piece by piece.
  bool Keys(const std::string& keys) {
    std::vector<std::string> chain;
    bool named = true;
    size_t from = 0;
    for (size_t open; (open = keys.find('{', from)) != std::string::npos;) {
      const size_t close = keys.find('}', open);
      if (close == std::string::npos) return false;
      Pt w{};
      if (std::sscanf(keys.substr(open + 1, close - open - 1).c_str(), "%lf,%lf", &w.x, &w.y) != 2)
        return false;
      named = named && AddKeys(&chain, keys.substr(from, open - from));
      AddClick(&chain, Screen(w));
      from = close + 1;
    }
    if (named && AddKeys(&chain, keys.substr(from))) return chain.empty() || Do(chain);
    from = 0;
    for (size_t open; (open = keys.find('{', from)) != std::string::npos;) {
      const size_t close = keys.find('}', open);
      Pt w{};
      std::sscanf(keys.substr(open + 1, close - open - 1).c_str(), "%lf,%lf", &w.x, &w.y);
      if (!Type(keys.substr(from, open - from)) || !Click(Screen(w))) return false;
      from = close + 1;
    }
    return Type(keys.substr(from));
  }

  // The shown alert (kAlertW x kAlertH) closed with Enter.
  static constexpr int kAlertW = 340, kAlertH = 200;
  bool CloseAlert(std::string* why) {
    Window w = 0;
    Pt at{};
    if (!WaitFor(kAlertW, kAlertH, &w, &at)) return *why = "no alert: " + Titles(), false;
    if (!Do({"key", "Return"}) || !WaitGone(w, kAlertW, kAlertH)) return *why = "the alert stays", false;
    return true;
  }

  // The file dialog's size, as the commands that ask for a file open it.
  static constexpr int kFileW = 550, kFileH = 376;

  // Types each step's keys, closes the alert a step answers with, and adds
  // what each step made to want.
  template <class S, class W>
  void TypeSteps(const std::vector<S>& steps, std::vector<W>* want) {
    for (const S& s : steps) {
      SCOPED_TRACE(s.keyword);
      ASSERT_TRUE(Keys(s.keys)) << s.keys;
      if (s.alert) {
        std::string why;
        EXPECT_TRUE(CloseAlert(&why)) << s.keys << ": " << why << Said();
      }
      want->insert(want->end(), s.made.begin(), s.made.end());
    }
  }
  // Runs the steps, saves and checks that the drawing holds what each made.
  void RunSteps(const std::vector<Step>& steps) {
    std::vector<Ent> want = {calibration_};
    ASSERT_NO_FATAL_FAILURE(TypeSteps(steps, &want));
    ExpectHolds(Saved(), want);
  }

  // Every expected entity found once among the saved ones, and nothing else.
  static void ExpectHolds(std::vector<Ent> saved, const std::vector<Ent>& want) {
    std::string missing;
    for (const Ent& w : want) {
      auto hit = std::find_if(saved.begin(), saved.end(), [&](const Ent& s) {
        if (s.type != w.type || s.children != w.children) return false;
        if (!w.sheet.empty() && s.sheet != w.sheet) return false;
        if (w.v.empty()) return true;
        if (s.v.size() != w.v.size()) return false;
        for (size_t i = 0; i < w.v.size(); ++i)
          if (std::fabs(s.v[i] - w.v[i]) > 1e-6) return false;
        return true;
      });
      if (hit == saved.end())
        missing += "\n  " + Show(w);
      else
        saved.erase(hit);
    }
    std::string extra;
    for (const Ent& s : saved) extra += "\n  " + Show(s);
    EXPECT_TRUE(missing.empty() && extra.empty()) << "missing:" << missing << "\nnot asked for:" << extra;
  }

  // The saved drawing's entities and sheets; typeSave false reads the file
  // as the program last wrote it.
  std::vector<Ent> Saved(std::vector<std::string>* sheets = nullptr, bool typeSave = true) {
    const std::string out = SavedHolding("end", typeSave);
    std::vector<Ent> ents;
    std::istringstream in(out);
    bool ended = false;
    for (std::string line; std::getline(in, line);) {
      std::istringstream l(line);
      std::string kind;
      l >> kind;
      if (kind == "rec") {
        Ent e;
        l >> e.type >> e.children >> e.sheet;
        for (double x; l >> x;) e.v.push_back(x);
        ents.push_back(e);
      } else if (kind == "sheet" && sheets) {
        std::string name;
        std::getline(l >> std::ws, name);
        sheets->push_back(name);
      } else if (kind == "end") {
        ended = true;
      }
    }
    EXPECT_TRUE(ended) << "the reader did not read the saved drawing: " << out << Said();
    return ents;
  }

  double scale_ = 0;
  Pt at_{}, world_{};
  Ent calibration_;  // the line clicked to find the scale, kept in the drawing
};

inline std::set<Window> ShownWindows(Display* dpy, bool managed = false) {
  return vtest::ShownTopLevels(dpy, managed);
}

inline constexpr double kPi = 3.141592653589793;

// Faults met by hand: each case is written as it must pass once its fix is
// in; a case still disabled waits for its fix.
class ByHand : public AcceptanceSessionOnX11 {
 protected:
  // Waits for a window that was not shown before (with managed set, one
  // the window manager manages: a dialog, not the prompt); 0 after 20 s.
  Window NewWindow(const std::set<Window>& before, bool managed = false) {
    for (const auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
      for (Window w : ShownWindows(dpy, managed))
        if (!before.count(w)) return w;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
  }
  // Waits for the top-level window of this title; 0 after the limit.
  Window WaitTitled(const char* title, std::chrono::seconds limit = std::chrono::seconds(20)) {
    Window w = 0;
    for (const auto until = Clock::now() + limit; !w && Clock::now() < until;)
      if (!(w = vtest::FindTopLevel(dpy, title))) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return w;
  }
  // Starts the program without a drawing: its empty main window.
  Window StartEmpty() {
    if (!program.Start({std::string(VELMORA_BINARY_DIR) + "/bin/velmora"}, env, home + "/out.log")) return 0;
    return WaitTitled("Velmora", std::chrono::seconds(60));
  }
  bool Gone(Window w) {
    for (const auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
      if (!ShownWindows(dpy).count(w)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // Clicks "Print" in the print dialog shown since before. The dialog's
  // keys go to its focused control only, so the button is clicked at its
  // place in the dialog (340, 370, 50 x 24).
  void ClickPrint(const std::set<Window>& before) {
    const Window dialog = NewWindow(before, true);
    ASSERT_NE(dialog, 0u) << "no print dialog" << Said();
    XWindowAttributes wa;
    Window child = 0;
    int dx = 0, dy = 0;
    ASSERT_TRUE(XGetWindowAttributes(dpy, dialog, &wa));
    ASSERT_EQ(wa.width, 474) << "not the print dialog";
    ASSERT_TRUE(XTranslateCoordinates(dpy, dialog, DefaultRootWindow(dpy), 0, 0, &dx, &dy, &child));
    ASSERT_TRUE(Click({dx + 365.0, dy + 382.0}));
    EXPECT_TRUE(Gone(dialog));
  }
};

}  // namespace acceptsession
