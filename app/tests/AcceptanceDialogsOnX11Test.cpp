// The drafter's last dialogs in the running program on an Xvfb server,
// driven by xdotool alone: a layer made in the layers dialog and used by
// CHANGELYR, SYMDEF's question for a name already taken, and a text prompt
// left with Enter. Each result is judged in the saved file by the outside
// python3 reader and, where the screen is the point, on the screen.
#include "AcceptanceSessionImpl.h"

namespace acceptance_dialogs_on_x11_test {

using namespace acceptsession;
namespace {

// What a loader builds from the saved drawing, by name, as the outside
// reader describes it: one line a layer in table order, the current layer,
// every line of the sheets with its layer and its ends, and every symbol
// definition with its name and the ends of the lines it holds. Fields are
// separated by tabs; "end" last.
constexpr char kByName[] = R"(
import oldgen
dd = oldgen.describe(PATH)
def ends(e):
    f = e.get('fields') or {}
    return '\t'.join(repr(float(x)) for x in list(f.get('p1', [])) + list(f.get('p2', [])))
for l in dd['tables']['layers']:
    print('layer\t%s' % l['name'])
print('current\t%s' % dd['current'].get('layers'))
for s in dd['sheets']:
    for e in s['entities']:
        if e['class'] == 'CVelLine2':
            print('line\t%s\t%s' % (e['layer'], ends(e)))
for sd in dd['symbol_definitions']:
    f = sd.get('fields') or {}
    kids = [ends(c) for c in sd.get('children', []) if c.get('class') == 'CVelLine2']
    print('sym\t%s\t%s' % (f.get('symname'), '\t'.join(kids)))
print('end')
)";

// The saved drawing by name.
struct ByName {
  std::vector<std::string> layers;
  std::string current;
  std::vector<std::string> lines;    // "layer x1 y1 x2 y2"
  std::vector<std::string> symbols;  // "name x1 y1 x2 y2 ..." of its lines
};

class Dialogs : public ByHand {
 protected:
  ByName Described() {
    ByName out;
    // SAVE first, through the session's own reader.
    Saved();
    const std::string script = ReadBackScript(drawing, kByName);
    std::string said, err;
    if (!vtest::RunPython(script, "", &said, &err,
                          "the outside python3 reader describes the saved drawing")) {
      ADD_FAILURE() << "the reader failed: " << err << Said();
      return out;
    }
    std::istringstream in(said);
    bool ended = false;
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> f;
      std::istringstream l(line);
      for (std::string part; std::getline(l, part, '\t');) f.push_back(part);
      if (f.empty()) continue;
      auto rest = [&f] {
        std::string s;
        for (size_t i = 1; i < f.size(); ++i) {
          std::string v = f[i];
          // Whole numbers as typed: "3.0" reads "3".
          if (v.size() > 2 && v.compare(v.size() - 2, 2, ".0") == 0) v.resize(v.size() - 2);
          s += (i > 1 ? " " : "") + v;
        }
        return s;
      };
      if (f[0] == "layer" && f.size() > 1) out.layers.push_back(f[1]);
      if (f[0] == "current" && f.size() > 1) out.current = f[1];
      if (f[0] == "line") out.lines.push_back(rest());
      if (f[0] == "sym") out.symbols.push_back(rest());
      if (f[0] == "end") ended = true;
    }
    EXPECT_TRUE(ended) << said << Said();
    std::sort(out.lines.begin(), out.lines.end());
    std::sort(out.symbols.begin(), out.symbols.end());
    return out;
  }
  // The top left corner of a shown top-level window.
  Pt Corner(Window w) {
    XWindowAttributes wa;
    Window child = 0;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(dpy, w, &wa) ||
        !XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child))
      return {-1, -1};
    return {double(x), double(y)};
  }
  std::string Calibration(const std::string& layer) const {
    std::ostringstream s;
    s << layer;
    for (double v : calibration_.v) s << " " << v;
    return s.str();
  }
};

// The layers dialog, opened by its keyword, adds a layer from its rows'
// menu ("Add new layer"), named by typing over "(new)"; the menu left with
// Esc and the dialog closed add nothing. CHANGELYR then moves lines to the
// new layer and back by their names.
TEST_F(Dialogs, ALayerMadeInTheLayersDialogTakesLinesByName) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  const ByName first = Described();
  ASSERT_FALSE(HasFailure());
  const auto at = std::find(first.layers.begin(), first.layers.end(), first.current);
  ASSERT_NE(at, first.layers.end()) << first.current;
  const int row = int(at - first.layers.begin()) + 1;  // the current layer's grid row
  ASSERT_TRUE(Type("LINE;0,3;4,3;|"));

  // The grid (10, 70 in the dialog) has a title row, then one row a layer.
  constexpr double kGridX = 10, kGridY = 70, kRowH = 22;
  Window dialog = 0;
  Pt corner{};
  const auto open = [&] {
    FocusCanvas();
    const std::set<Window> before = ShownWindows(dpy, true);
    ASSERT_TRUE(Type("LAYERDLG;"));
    ASSERT_NE(dialog = NewWindow(before, true), 0u) << "no layers dialog" << Titles() << Said();
    corner = Corner(dialog);
  };
  const auto nameCell = [&](int r) {
    return Pt{corner.x + kGridX + 140, corner.y + kGridY + r * kRowH + 11};
  };
  // The rows' menu, opened with the right button held on a row's name.
  const auto rowMenu = [&](int r, Window* menu, Pt* menuAt, int* menuH) {
    const std::set<Window> before = ShownWindows(dpy);
    const Pt p = nameCell(r);
    ASSERT_TRUE(Do(
        {"mousemove", std::to_string(std::lround(p.x)), std::to_string(std::lround(p.y)), "mousedown", "3"}));
    Pt extent{};
    *menu = NewMenu(before, menuAt, &extent);
    if (!*menu) Do({"mouseup", "3"});
    ASSERT_NE(*menu, 0u) << "no rows' menu" << Titles() << Said();
    *menuH = int(extent.y);
  };
  const auto close = [&] {
    vtest::AskToClose(dpy, dialog);
    ASSERT_TRUE(Gone(dialog)) << Titles();
  };

  // Menu left with Esc, dialog closed: no layer.
  ASSERT_NO_FATAL_FAILURE(open());
  Window menu = 0;
  Pt menuAt{};
  int menuH = 0;
  ASSERT_NO_FATAL_FAILURE(rowMenu(row, &menu, &menuAt, &menuH));
  ASSERT_TRUE(Type("|") && Do({"mouseup", "3"}));
  ASSERT_TRUE(Gone(menu)) << "Esc leaves the rows' menu open";
  ASSERT_NO_FATAL_FAILURE(close());
  const ByName untouched = Described();
  EXPECT_EQ(untouched.layers, first.layers);
  EXPECT_EQ(untouched.current, first.current);

  // "Add new layer", the fourth of the menu's five rows ("Continue" is the
  // middle one, under the pointer): a row after the clicked one, named by
  // what is typed.
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_NO_FATAL_FAILURE(rowMenu(row, &menu, &menuAt, &menuH));
  ASSERT_TRUE(Do({"mousemove", std::to_string(std::lround(menuAt.x + 40)),
                  std::to_string(std::lround(menuAt.y + 3 + 3.5 * (menuH - 8) / 5.0)), "mouseup", "3"}));
  ASSERT_TRUE(Gone(menu));
  ASSERT_TRUE(Type("Walls;"));
  std::string why;
  EXPECT_TRUE(WaitText({corner.x + kGridX + 4, corner.y + kGridY + (row + 1) * kRowH + 3}, 260,
                       int(kRowH) - 5, {"Walls", "(new)", first.current}, 0, &why))
      << why;
  ASSERT_NO_FATAL_FAILURE(close());

  FocusCanvas();
  ASSERT_TRUE(Type("LINE;0,5;4,5;|CHANGELYR;2,3;Walls;CHANGELYR;2,5;" + first.current + ";"));
  std::vector<std::string> layers = first.layers;
  layers.insert(layers.begin() + row, "Walls");
  const ByName after = Described();
  EXPECT_EQ(after.layers, layers);
  EXPECT_EQ(after.current, "Walls") << "the added layer is made current";
  std::vector<std::string> lines = {Calibration(first.current), "Walls 0 3 4 3", first.current + " 0 5 4 5"};
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(after.lines, lines);
}

// SYMDEF with the name of a definition (in any case) asks for another in
// "Symbol Name Already Defined": a name typed and Enter or "Ok" goes on
// with it (a taken one asks again, in a question shown like the first);
// "Cancel", the close box or Esc ends the command without a definition, and
// the keys reach the next command.
TEST_F(Dialogs, SymdefAsksAgainForANameAlreadyDefined) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  ASSERT_TRUE(Type("LINE;0,3;4,3;|LINE;0,5;4,5;|LINE;0,7;4,7;|LINE;0,9;4,9;|SYMDEF;Part;0,3;2,3;"));
  constexpr int kAskW = 400, kAskH = 164;
  // Answers in the dialog: text typed into its field, then how it ends:
  // Enter, "Ok", "Cancel", the close box or Esc.
  enum How { kEnter, kOk, kCancel, kCloseBox, kEsc };
  struct Answer {
    const char* typed;
    How how;
  };
  struct SymCase {
    const char* name;             // typed at SYMDEF's name prompt
    std::vector<Answer> answers;  // one a question shown
    const char* then;             // typed after the last answer
  };
  const SymCase cases[] = {
      {"part", {{"Gear", kEnter}}, "0,5;2,5;"},
      {"Part", {{"Wheel", kOk}}, "0,7;2,7;"},
      // A taken name answered asks again, until a free one comes.
      {"PART", {{"GEAR", kOk}, {"wheel", kEnter}, {"Bolt", kEnter}}, "0,9;2,9;"},
      {"wheel", {{"Nut", kCancel}}, ""},
      {"bolt", {{"Nut", kCloseBox}}, ""},
      {"gear", {{"Nut", kEsc}}, ""},
  };
  for (const SymCase& c : cases) {
    SCOPED_TRACE(c.name);
    FocusCanvas();
    ASSERT_TRUE(Type(std::string("SYMDEF;") + c.name + ";"));
    for (const Answer& a : c.answers) {
      Window ask = 0;
      Pt at{};
      ASSERT_TRUE(WaitFor(kAskW, kAskH, &ask, &at)) << "no question" << Titles() << Said();
      std::string why;
      EXPECT_TRUE(
          WaitText({at.x + 6, at.y + 4}, 300, 20, {"Symbol Name Already Defined", "Alert:", "Ask"}, 0, &why))
          << why;
      EXPECT_TRUE(
          WaitText({at.x + 10, at.y + 27}, 380, 20, {"Please enter another name:", "Question:", ""}, 0, &why))
          << why;
      ASSERT_TRUE(Type(a.typed));
      switch (a.how) {
        case kEnter:
          ASSERT_TRUE(Type(";"));
          break;
        case kOk:
          ASSERT_TRUE(Click({at.x + 320, at.y + 132}));
          break;
        case kCancel:
          ASSERT_TRUE(Click({at.x + 180, at.y + 132}));
          break;
        case kCloseBox:
          vtest::AskToClose(dpy, ask);
          break;
        case kEsc:
          ASSERT_TRUE(Type("|"));
          break;
      }
      ASSERT_TRUE(WaitGone(ask, kAskW, kAskH)) << Titles() << Said();
    }
    ASSERT_TRUE(Type(c.then));
  }
  ASSERT_TRUE(Type("LINE;0,11;4,11;|"));
  const ByName saved = Described();
  EXPECT_EQ(saved.symbols,
            (std::vector<std::string>{"Bolt 0 9 4 9", "Gear 0 5 4 5", "Part 0 3 4 3", "Wheel 0 7 4 7"}));
  std::vector<std::string> lines = {Calibration(saved.current), saved.current + " 0 11 4 11"};
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(saved.lines, lines);
}

// Enter on an empty line at a text prompt of the folder commands ends the
// command, whether a folder was typed in a run before or not: the keys
// typed next reach the next command, and no dialog is left open.
TEST_F(Dialogs, EnterAtTheFolderPromptLeavesTheKeysToTheNextCommand) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  const std::string work = home + "/work";
  ASSERT_TRUE(fs::create_directories(work));
  const std::set<Window> before = ShownWindows(dpy, true);
  const std::string cases[] = {
      "MAKEDIRXLINK;;",
      "MAKEDIRXLINK;" + work + ";Books;10,0;;MAKEDIRXLINK;;",
      "MAKEDIRXLINK;" + work + ";;",
      "MAKEDIRFOLDER;;",
  };
  std::vector<Ent> want = {calibration_, {71, 2, {}}};
  double y = 3;
  for (const std::string& c : cases) {
    SCOPED_TRACE(c);
    ASSERT_TRUE(Keys(c + "LINE;0," + std::to_string(int(y)) + ";4," + std::to_string(int(y)) + ";|"));
    want.push_back({2, 0, {0, y, 4, y}});
    y += 1;
  }
  ExpectHolds(Saved(), want);
  EXPECT_EQ(ShownWindows(dpy, true), before) << Titles();
}

}  // namespace

}  // namespace acceptance_dialogs_on_x11_test
