// The edit and dimension commands of the drafter's session, in the running
// program on an Xvfb server driven by xdotool alone: every keyword typed
// with the input its prompts ask for (typed points, negative ones among
// them, and clicks on the canvas), the part files chosen in the file
// dialog, and each result judged in the saved file by the outside python3
// reader: the trimmed, broken and split geometry, the copies of the arrays,
// the dimensions' own fields and the groups of inserted parts.
#include "AcceptanceSessionImpl.h"

namespace acceptance_draft_ops_on_x11_test {

using namespace acceptsession;
namespace {

// The dimensions' fields and the members of groups, one line each: "dim"
// or "in", the record's type and the numbers; "end" last.
constexpr char kDetailReadBack[] = R"(
import velbodies
version = d['header']['version']
FIELDS = {28: ['origin', 'bang', 'ldrlen0', 'ldrlen1', 'realdist', 'arrows'],
          29: ['origin', 'arworg', 'bendorg', 'ldrorg', 'flags'],
          30: ['center', 'radius', 'starting_angle', 'arc_width', 'L0_radius', 'L1_radius', 'flags'],
          31: ['origin', 'bearing', 'orglen', 'odsets'],
          2: ['p1', 'p2']}
def show(kind, r):
    f = velbodies.decode_record(r, version, exact=True)
    print(kind, r['type'], ' '.join(repr(x) for k in FIELDS[r['type']] for x in nums(f[k])))
def visit(r):
    if 'header' not in r:
        return
    if r['type'] in FIELDS and r['type'] != 2:
        show('dim', r)
    if r['type'] == 10:
        for c in r['children']:
            if 'header' in c and c['type'] in FIELDS:
                show('in', c)
every_record(visit)
print('end')
)";

constexpr double kRight = 1.570796327;  // the commands' right angle

class DraftOps : public AcceptanceSessionOnX11 {
 protected:
  // The dimensions ("dim" as the sheet) and group members ("in") of the
  // drawing as last saved.
  std::vector<Ent> Details() {
    const std::string script = ReadBackScript(drawing, kDetailReadBack);
    std::string out, err;
    EXPECT_TRUE(Peer(script, &out, &err, "the outside python3 reader reads the dimensions")) << err;
    std::vector<Ent> found;
    std::istringstream in(out);
    bool ended = false;
    for (std::string line; std::getline(in, line);) {
      std::istringstream l(line);
      Ent e;
      l >> e.sheet;
      if (e.sheet == "end") ended = true;
      if (e.sheet != "dim" && e.sheet != "in") continue;
      l >> e.type;
      for (double x; l >> x;) e.v.push_back(x);
      found.push_back(e);
    }
    EXPECT_TRUE(ended) << out << err;
    return found;
  }

  // The drawing as saved now becomes the part the part commands take:
  // part.vmdwg in the home folder, which the file dialog lists third,
  // after the folder "run" and "out.log", before the drawing itself. The
  // drawing is expected to hold what it holds now and no group members.
  void MakePart() {
    part = Saved();
    want = part;
    members.clear();
    std::error_code ec;
    fs::copy_file(drawing, home + "/part.vmdwg", ec);
    ASSERT_FALSE(ec) << ec.message();
  }

  // In the file dialog: the list's row of part.vmdwg, and "Open" above
  // "Cancel" at the bottom right.
  static constexpr Pt kPartRow{60, 122}, kOpen{495, 322}, kCancel{493, 354};

  // Types keyword on the canvas and waits for the file dialog it opens.
  void OpenPartDialog(const std::string& keyword, Window* dialog, Pt* at) {
    FocusCanvas();
    ASSERT_TRUE(Type(keyword + ";"));
    ASSERT_TRUE(WaitFor(kFileW, kFileH, dialog, at)) << Titles() << Said();
  }

  // One more copy of the part expected: a group of its lines moved by by
  // and then, where turn is given, turned a half turn about it.
  void ExpectCopy(Pt by, const Pt* turn = nullptr) {
    want.push_back({10, int(part.size()), {}});
    for (const Ent& e : part) {
      std::vector<double> v = e.v;
      for (size_t i = 0; i < v.size(); i += 2) {
        v[i] += by.x, v[i + 1] += by.y;
        if (turn) v[i] = 2 * turn->x - v[i], v[i + 1] = 2 * turn->y - v[i + 1];
      }
      members.push_back({2, 0, v, "in"});
    }
  }

  // Places the part's copy two units below the last one by a typed point.
  void PlaceBelow() {
    below -= 2;
    ASSERT_TRUE(Keys("2," + std::to_string(int(below)) + ";|"));
    ExpectCopy({2, below});
  }

  void ExpectCopies() {
    ExpectHolds(Saved(), want);
    ExpectHolds(Details(), members);
  }

  std::vector<Ent> part, want, members;
  double below = 0;
};

// The trim, break and split commands on lines typed for them, each picked
// by a typed point or a click; the drawing keeps the parts on the picked
// sides.
TEST_F(DraftOps, TrimBreakAndSplitKeepThePickedParts) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  // Insert before the second break point keeps the part between the
  // points.
  ASSERT_TRUE(Type("LINE;5,3;7.5,3;|BREAK;5.25,3;5.5,3;"));
  ASSERT_TRUE(Do({"key", "Insert"}));
  RunSteps({
      {"BREAK", "7,3;", {{2, 0, {5.5, 3, 7, 3}}}},
      // Picked right of the trim point the right part stays, picked left
      // of it the left part.
      {"TRIM", "LINE;-3,6.5;3,6.5;|TRIM;2,6.5;-1,6.5;", {{2, 0, {-1, 6.5, 3, 6.5}}}},
      {"TRIM", "LINE;-3,6;3,6;|TRIM;-2,6;1,6;", {{2, 0, {-3, 6, 1, 6}}}},
      // The length counts from the end nearer the pick.
      {"TRIML", "LINE;-3,5.5;3,5.5;|TRIML;2;2.5,5.5;", {{2, 0, {1, 5.5, 3, 5.5}}}},
      {"TRIML", "LINE;-3,5;3,5;|TRIML;2;-2.5,5;", {{2, 0, {-3, 5, -1, 5}}}},
      {"TRIMINT",
       "LINE;-3,4;3,4;|LINE;0,4.5;0,2.5;|TRIMINT;-2,4;0,3;",
       {{2, 0, {-3, 4, 0, 4}}, {2, 0, {0, 4, 0, 2.5}}}},
      // Two bounds clicked; the span picked between them stays, and picked
      // outside them the two outer spans.
      {"TRIMB",
       "LINE;5,6.5;7.5,6.5;|LINE;5,6;7.5,6;|LINE;5.5,6.75;5.5,5.75;|LINE;7,6.75;7,5.75;|",
       {{2, 0, {5.5, 6.75, 5.5, 5.75}}, {2, 0, {7, 6.75, 7, 5.75}}}},
      {"TRIMB",
       "TRIMB;{5.5,5.75}{7,5.75};6,6.5;5.25,6;;",
       {{2, 0, {5.5, 6.5, 7, 6.5}}, {2, 0, {5, 6, 5.5, 6}}, {2, 0, {7, 6, 7.5, 6}}}},
      // The part between the two points goes, in either order; Enter at
      // the first point breaks from the pick.
      {"BREAK", "LINE;5,5;7.5,5;|BREAK;5.25,5;5.5,5;7,5;", {{2, 0, {5, 5, 5.5, 5}}, {2, 0, {7, 5, 7.5, 5}}}},
      {"BREAK",
       "LINE;5,4.5;7.5,4.5;|BREAK;5.25,4.5;7,4.5;5.5,4.5;",
       {{2, 0, {5, 4.5, 5.5, 4.5}}, {2, 0, {7, 4.5, 7.5, 4.5}}}},
      {"BREAK", "LINE;5,4;7.5,4;|BREAK;5.5,4;;7,4;", {{2, 0, {5, 4, 5.5, 4}}, {2, 0, {7, 4, 7.5, 4}}}},
      // Esc after the first point leaves the line whole.
      {"BREAK", "LINE;5,3.5;7.5,3.5;|BREAK;5.25,3.5;5.5,3.5;|", {{2, 0, {5, 3.5, 7.5, 3.5}}}},
      {"SPLIT", "LINE;-3,1;-1,1;|SPLIT;-2.5,1;-2,1;", {{2, 0, {-3, 1, -2, 1}}, {2, 0, {-2, 1, -1, 1}}}},
      // Enter at the split point splits at the pick.
      {"SPLIT",
       "LINE;-3,0.5;-1,0.5;|SPLIT;-1.5,0.5;;",
       {{2, 0, {-3, 0.5, -1.5, 0.5}}, {2, 0, {-1.5, 0.5, -1, 0.5}}}},
  });
}

// The copy arrays and CONNECT on a line picked by a typed point: the
// copies stand where the counts, points and angles typed put them, and
// the connected line is moved, turned and scaled.
TEST_F(DraftOps, ArraysAndConnectPlaceTheirCopies) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  const double c30 = std::cos(kPi / 6), s30 = 0.5;
  RunSteps({
      // Three columns and two rows, the offset down and to the right.
      {"REPEAT",
       "LINE;-3,6;-2.5,6;|REPEAT;-2.75,6;3;2;0,0;1.5,-1;",
       {{2, 0, {-3, 6, -2.5, 6}},
        {2, 0, {-1.5, 6, -1, 6}},
        {2, 0, {0, 6, 0.5, 6}},
        {2, 0, {-3, 5, -2.5, 5}},
        {2, 0, {-1.5, 5, -1, 5}},
        {2, 0, {0, 5, 0.5, 5}}}},
      // Four copies a ring, Enter at the angle: a quarter turn each.
      {"CARY",
       "LINE;6,6;7,6;|CARY;6.5,6;4;1;6,6;;",
       {{2, 0, {6, 6, 7, 6}}, {2, 0, {6, 6, 6, 7}}, {2, 0, {6, 6, 5, 6}}, {2, 0, {6, 6, 6, 5}}}},
      // The angle step typed in degrees.
      {"CARY",
       "LINE;6,3;7,3;|CARY;6.5,3;3;1;6,3;30;",
       {{2, 0, {6, 3, 7, 3}}, {2, 0, {6, 3, 6 + c30, 3 + s30}}, {2, 0, {6, 3, 6 + s30, 3 + c30}}}},
      // Two rings of two: the second ring half a unit further out.
      {"CARYM",
       "LINE;0.5,-1;1,-1;|CARYM;0.75,-1;2;2;0,-1;180;0.5,-1;1,-1;",
       {{2, 0, {0.5, -1, 1, -1}},
        {2, 0, {-0.5, -1, -1, -1}},
        {2, 0, {1, -1, 1.5, -1}},
        {2, 0, {-1, -1, -1.5, -1}}}},
      // Moved from its end to (-1,4), then turned a quarter and doubled.
      {"CONNECT", "LINE;-3,3;-2,3;|CONNECT;-2.5,3;-3,3;-1,4;0,4;-1,6;", {{2, 0, {-1, 4, -1, 6}}}},
  });
}

// The linear, ordinate, angular and circular dimensions from typed points
// and picks: each saved with the fields its points give.
TEST_F(DraftOps, DimensionsHoldTheirTypedGeometry) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  const double l = 0.4000000059604645;  // the default style's shoulder, a float
  RunSteps({
      {"DIMV", "DIMV;0,0;10,4;3,9;|", {{28, 0, {}}}},
      {"DIMH", "DIMH;0,0;10,4;15,2;|", {{28, 0, {}}}},
      // DIML goes on from the last point until Esc.
      {"DIML", "DIML;0,0;10,4;20,2;10,10;15,7;|", {{28, 0, {}}, {28, 0, {}}}},
      {"DIMB", "DIMB;0,0;10,4;5,20;|", {{28, 0, {}}}},
      // DIMP ends after one dimension.
      {"DIMP", "DIMP;0,0;10,0;5,5;DIMP;0,0;10,0;5,-5;", {{28, 0, {}}, {28, 0, {}}}},
      // Enter at the first point picks a segment: the line's two ends.
      {"DIML", "LINE;-3,-1;1,-1;|DIML;;-2,-1;-1,-1.5;|", {{2, 0, {-3, -1, 1, -1}}, {28, 0, {}}}},
      {"DIMO", "DIMO;0,0;10,3;12,5;14,-1;;", {{31, 0, {}}}},
      {"DIMAQ", "DIMAQ;0,0;10,0;0,5;1.2,1.6;DIMAQ;0,0;0,10;10,0;2,0;", {{30, 0, {}}, {30, 0, {}}}},
      {"DIMAB",
       "LINE;5.5,-1;7.5,-1;|LINE;5,-0.5;5,1;|DIMAB;7,-1;5,0.5;7,0;",
       {{2, 0, {5.5, -1, 7.5, -1}}, {2, 0, {5, -0.5, 5, 1}}, {30, 0, {}}}},
      // A bend and a leader end off their lines are taken onto them.
      {"DIMR", "CIRR;1;6,4;|DIMR;7,4;7.5,5;8,6;", {{6, 0, {6, 4, 1}}, {29, 0, {}}}},
      // Enter at the leader end leaves the default shoulder.
      {"DIMD", "CIRR;1;6,1;|DIMD;6,2;6,3;;", {{6, 0, {6, 1, 1}}, {29, 0, {}}}},
      {"DIMRI", "DIMRI;5,4;7,1;|", {{29, 0, {}}, {29, 0, {}}}},
      {"DIMDI", "DIMDI;6.6,4.8;|", {{29, 0, {}}}},
  });
  const size_t made = Saved().size();
  // Picks the commands refuse end them with an alert that says why: a
  // line is no circle, and a click on nothing is no entity.
  const std::vector<std::string> texts = {"You must pick a circle for this command",
                                          "You must pick an entity for this command", "*bad rsc*"};
  const std::pair<const char*, size_t> refused[] = {{"DIMR;6.5,-1;", 0}, {"DIMAB;{-2,5}", 1}};
  for (const auto& [keys, said] : refused) {
    SCOPED_TRACE(keys);
    ASSERT_TRUE(Keys(keys));
    Window w = 0;
    Pt at{};
    ASSERT_TRUE(WaitFor(kAlertW, kAlertH, &w, &at)) << "no alert; " << Titles() << Said();
    std::string why;
    EXPECT_TRUE(WaitText({at.x + 6, at.y + 35}, kAlertW - 12, 26, texts, said, &why)) << why;
    ASSERT_TRUE(Do({"key", "Return"}) && WaitGone(w, kAlertW, kAlertH)) << "the alert stays";
  }
  // The refused commands added nothing.
  EXPECT_EQ(Saved().size(), made) << Said();
  ExpectHolds(Details(), {
                             {28, 0, {0, 9, 0, -9, -5, 10, 0}, "dim"},
                             {28, 0, {15, 0, kRight, 15, 5, 4, 0}, "dim"},
                             {28, 0, {20, 0, kRight, 20, 10, 4, 0}, "dim"},
                             {28, 0, {15, 4, kRight, 5, 5, 6, 0}, "dim"},
                             {28, 0, {0, 20, 0, -20, -16, 10, 0}, "dim"},
                             {28, 0, {0, 5, 0, -5, -5, 10, 0}, "dim"},
                             {28, 0, {0, -5, 0, 5, 5, 10, 0}, "dim"},
                             {28, 0, {-3, -1.5, 0, 0.5, 0.5, 4, 0}, "dim"},
                             {31, 0, {10, 3, kRight, 10, 2, -2, -4, -4}, "dim"},
                             {30, 0, {0, 0, 2, 0, kPi / 2, 10, 5, 3}, "dim"},
                             {30, 0, {0, 0, 2, kPi / 2, 3 * kPi / 2, 10, 10, 3}, "dim"},
                             {30, 0, {5, -1, std::sqrt(5.0), 0, kPi / 2, 2.5, 2, 3}, "dim"},
                             {29, 0, {6, 4, 7, 4, 7.5, 4, 8, 4, 10}, "dim"},
                             {29, 0, {6, 1, 6, 2, 6, 3, 6 - l, 3, 9}, "dim"},
                             {29, 0, {6, 4, 5, 4, 0, 0, 0, 0, 2}, "dim"},
                             {29, 0, {6, 1, 7, 1, 0, 0, 0, 0, 2}, "dim"},
                             {29, 0, {6, 4, 6.6, 4.8, 0, 0, 0, 0, 1}, "dim"},
                         });
}

// PART and the part arrays take their part from the file chosen in the
// file dialog: a drawing the program saved before, clicked in the
// dialog's list. Each copy is one group of the part's two lines, placed by
// typed points; Cancel in the dialog ends the command and adds nothing.
TEST_F(DraftOps, PartsComeFromTheChosenFile) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  // The part: the calibration line and a short one.
  ASSERT_TRUE(Type("LINE;-3,6;-2,6;|"));
  ASSERT_NO_FATAL_FAILURE(MakePart());
  ASSERT_EQ(part.size(), 2u) << Said();
  struct Case {
    const char* keyword;
    bool chosen;       // the part clicked, else Cancel
    const char* then;  // typed once the dialog closed
    // Each copy's placement: turned by a half turn about turn when
    // halfTurn is set, after a move by.
    std::vector<std::pair<Pt, bool>> copies;
  };
  const Pt turn{1, 0};
  const Case cases[] = {
      {"PART", false, "", {}},
      {"PART", true, "1,1;2,-2;|", {{{1, 1}, false}, {{2, -2}, false}}},
      {"PARY", false, "", {}},
      // Two columns, one row, a unit apart.
      {"PARY", true, "0,-1;2;1;1,-1;", {{{0, -1}, false}, {{1, -1}, false}}},
      // Two a ring, a half turn typed, about (1,0).
      {"CPARY", true, "0,0;2;1;1,0;180;", {{{0, 0}, false}, {{0, 0}, true}}},
      // One a ring, two rings: the placement is the ring's reference and
      // the rings lie two units apart.
      {"CPARYM", true, "1,0;1;2;0,0;;3,0;", {{{1, 0}, false}, {{3, 0}, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + (c.chosen ? " chosen" : " cancelled"));
    Window dialog = 0;
    Pt at{};
    ASSERT_NO_FATAL_FAILURE(OpenPartDialog(c.keyword, &dialog, &at));
    const Pt click = c.chosen ? kPartRow : kCancel;
    ASSERT_TRUE(Click({at.x + click.x, at.y + click.y}));
    ASSERT_TRUE(WaitGone(dialog, kFileW, kFileH)) << "the dialog stays";
    ASSERT_TRUE(Keys(c.then));
    for (const auto& [by, halfTurn] : c.copies) ExpectCopy(by, halfTurn ? &turn : nullptr);
  }
  // The commands have ended: the keys draw again.
  ASSERT_TRUE(Type("LINE;-3,-1;-2,-1;|"));
  want.push_back({2, 0, {-3, -1, -2, -1}});
  ExpectCopies();
}

// The clicks that end the part dialog place nothing: "Open" clicked after
// the part's name was typed, or double-clicked as many do, and the part's
// row double-clicked, also as slowly as a busy server stamps it. The one
// copy of each is where the typed point puts it.
TEST_F(DraftOps, TheClickThatEndsThePartDialogPlacesNothing) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  ASSERT_NO_FATAL_FAILURE(MakePart());
  struct Case {
    const char* name;
    bool typed;  // the name typed into the field first
    Pt at;       // clicked in the dialog
    int clicks;
    int delayMs;  // between the clicks
  };
  const Case cases[] = {
      {"Open clicked", true, kOpen, 1, 80},
      {"Open double-clicked", true, kOpen, 2, 80},
      {"row double-clicked", false, kPartRow, 2, 80},
      {"row double-clicked slowly", false, kPartRow, 2, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window dialog = 0;
    Pt at{};
    ASSERT_NO_FATAL_FAILURE(OpenPartDialog("PART", &dialog, &at));
    // The name field has the keys as the dialog opens.
    if (c.typed) {
      ASSERT_TRUE(Do({"key", "ctrl+a"}) && Type("part.vmdwg"));
    }
    ASSERT_TRUE(Do({"mousemove", std::to_string(std::lround(at.x + c.at.x)),
                    std::to_string(std::lround(at.y + c.at.y)), "click", "--repeat", std::to_string(c.clicks),
                    "--delay", std::to_string(c.delayMs), "1"}));
    ASSERT_TRUE(WaitGone(dialog, kFileW, kFileH)) << "the dialog stays";
    ASSERT_NO_FATAL_FAILURE(PlaceBelow());
    ExpectCopies();
  }
}

// The part dialog from the keyboard alone: Tab and Shift+Tab walk its
// controls (the name field, the type list, "Open", "Cancel", the file list
// and round again), and Enter or Space acts on the one that has the keys.
// The part comes from the file chosen so, where the typed point puts it;
// "Cancel" places nothing.
TEST_F(DraftOps, TabWalksThePartDialogsControls) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  ASSERT_NO_FATAL_FAILURE(MakePart());
  struct Case {
    const char* name;
    const char* typed;  // into the name field first
    std::vector<std::string> keys;
    bool placed;
  };
  const Case cases[] = {
      {"Tab to Cancel, Enter", "", {"Tab", "Tab", "Tab", "Return"}, false},
      {"Shift+Tab round to Cancel, space", "part.vmdwg", {"shift+Tab", "shift+Tab", "space"}, false},
      {"name typed, Tab to Open, space", "part.vmdwg", {"Tab", "Tab", "space"}, true},
      {"name typed, Tab to Open, Enter", "part.vmdwg", {"Tab", "Tab", "Return"}, true},
      {"Tab round to the list, Down to the part, Enter",
       "",
       {"Tab", "Tab", "Tab", "Tab", "Down", "Down", "Down", "Return"},
       true},
      {"Shift+Tab to the list, End, Home, Down to the drawing, Up, Enter",
       "",
       {"shift+Tab", "End", "Home", "Down", "Down", "Down", "Up", "Return"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window dialog = 0;
    Pt at{};
    ASSERT_NO_FATAL_FAILURE(OpenPartDialog("PART", &dialog, &at));
    if (*c.typed) {
      ASSERT_TRUE(Do({"key", "ctrl+a"}) && Type(c.typed));
    }
    std::vector<std::string> keys = {"key", "--delay", "150"};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    ASSERT_TRUE(Do(keys));
    ASSERT_TRUE(WaitGone(dialog, kFileW, kFileH)) << "the dialog stays";
    if (c.placed) {
      ASSERT_NO_FATAL_FAILURE(PlaceBelow());
    }
    ExpectCopies();
  }
  // The keys draw again.
  FocusCanvas();
  ASSERT_TRUE(Type("LINE;-3,-1;-2,-1;|"));
  want.push_back({2, 0, {-3, -1, -2, -1}});
  ExpectHolds(Saved(), want);
}

// A dimension of the default style at the default zoom shows its value
// and its arrowheads: dark pixels beside the dimension line where the
// heads widen towards their bases (0.18 long, 0.08 wide) and above and
// below it where the text (0.2 high) stands over its middle.
TEST_F(DraftOps, DefaultDimensionShowsTextAndArrows) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  ASSERT_TRUE(Type("DIMV;-2,3;2,3;0,5;|"));
  ExpectHolds(Saved(), {calibration_, {28, 0, {}}});
  ExpectHolds(Details(), {{28, 0, {-2, 5, 0, -2, -2, 4, 0}, "dim"}});
  ASSERT_TRUE(Do({"mousemove", "1275", "895"}));
  // The dimension line runs from (-2,5) to (2,5), one pixel wide; rows
  // two to three pixels off it hold only what is drawn beside it.
  const double line = Screen({0, 5}).y;
  struct Place {
    const char* what;
    double from, to;  // drawing x
    int near, far;    // pixels above and below the line
  };
  const Place places[] = {
      {"the arrowhead at the second end", 1.83, 1.88, 2, 3},
      {"the arrowhead at the first end", -1.88, -1.83, 2, 3},
      {"the value", -0.25, 0.25, 3, 7},
  };
  std::vector<uint32_t> px;
  int32_t w = 0, h = 0;
  std::string why;
  for (const Place& p : places) {
    SCOPED_TRACE(p.what);
    int above = 0, below = 0;
    // The program draws at its own pace: the screen is looked at again
    // until the ink shows, for a minute at most.
    for (const auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
      ASSERT_TRUE(Screenshot(&px, &w, &h, &why)) << why;
      above = below = 0;
      for (long x = std::lround(Screen({p.from, 0}).x); x <= std::lround(Screen({p.to, 0}).x); ++x)
        for (int dy = p.near; dy <= p.far; ++dy) {
          above += DarkIn(px, w, h, {double(x), line - dy}, 0, 0);
          below += DarkIn(px, w, h, {double(x), line + dy}, 0, 0);
        }
      if (above >= 4 && below >= 4) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GE(above, 4) << "nothing drawn above the line" << Said();
    EXPECT_GE(below, 4) << "nothing drawn below the line" << Said();
  }
}

}  // namespace

}  // namespace acceptance_draft_ops_on_x11_test
