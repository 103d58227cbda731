// A drafter's session in the running program on an Xvfb server, driven by
// xdotool alone: every keyword of the drawing and the edit command sets
// typed with the input its prompts ask for (typed points and clicks on the
// canvas), the dialogs the commands open driven and answered, the drawing
// saved and opened again in a new process. Each result is judged in the
// saved file by the outside python3 reader. The cases share one server;
// each starts its own program on a drawing of its own.
#include <map>

#include "AcceptanceSessionImpl.h"

namespace acceptance_session_on_x11_test {

using namespace acceptsession;
namespace {

// A picture of the resource sources: "size w h", "colour <char> AARRGGBB"
// lines, then one row of characters per pixel row.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
};

Picture ReadPicture(const std::string& path) {
  std::istringstream in(ReadText(path));
  Picture pic;
  std::map<char, uint32_t> colours;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("//", 0) == 0 || line.empty()) continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "size") {
      words >> pic.w >> pic.h;
    } else if (word == "colour") {
      std::string key, value;
      words >> key >> value;
      colours[key[0]] = uint32_t(std::stoul(value, nullptr, 16));
    } else {
      for (char c : line.substr(0, size_t(pic.w))) pic.px.push_back(colours[c]);
    }
  }
  EXPECT_EQ(pic.px.size(), size_t(pic.w) * size_t(pic.h)) << path;
  pic.px.resize(size_t(pic.w) * size_t(pic.h));
  return pic;
}

// Each drawing keyword with the input its prompts ask for, typed or
// clicked, and the entities the drawing holds after it.
TEST_F(AcceptanceSessionOnX11, DrawingKeywordsMakeTheirEntities) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  const double r3 = std::sqrt(3.0);
  RunSteps({
      {"POINT", "POINT;1,1;{2,2}3,3;|", {{1, 0, {1, 1}}, {1, 0, {2, 2}}, {1, 0, {3, 3}}}},
      {"TEXT2", "TEXT2;ABC;{5,5}|", {{5, 0, {}}}},
      {"LINE", "LINE;0,0;{2,0}2,2;|", {{2, 0, {0, 0, 2, 0}}, {2, 0, {2, 0, 2, 2}}}},
      {"LINE2", "LINE2;{0,1}{3,1}|", {{2, 0, {0, 1, 3, 1}}}},
      {"DBLN", "DBLN;2;0,30;10,30;10,40;;", {{2, 0, {}}, {2, 0, {}}, {2, 0, {}}, {2, 0, {}}}},
      {"CIRP", "CIRP;0,0;1,0;2,0;3,0;|", {{6, 0, {0, 0, 1}}, {6, 0, {0, 0, 2}}, {6, 0, {0, 0, 3}}}},
      {"CIRD", "CIRD;10;3,4;|", {{6, 0, {3, 4, 5}}}},
      {"CIRR", "CIRR;2;{1,1}|", {{6, 0, {1, 1, 2}}}},
      {"CIR2", "CIR2;0,0;4,0;|", {{6, 0, {2, 0, 2}}}},
      {"CIR3", "CIR3;0,0;2,0;1,1;|", {{6, 0, {1, 0, 1}}}},
      {"ARCS", "ARCS;0,0;1,0;0,1;|", {{7, 0, {0, 0, 1, 0, kPi / 2}}}},
      {"ARCR", "ARCR;0,0;2;10,0;0,5;|", {{7, 0, {0, 0, 2, 0, kPi / 2}}}},
      {"ARC3", "ARC3;0,0;1,1;2,0;", {{7, 0, {1, 0, 1, 0, kPi}}}},
      {"ARCB", "ARCB;0,0;2,0;1,1;", {{7, 0, {1, 0, 1, 0, kPi}}}},
      {"ARROW", "ARROW;0,0;1,0;1,1;;", {{80, 0, {}}}},
      {"DARROW", "DARROW;0,0;1,0;1,1;;", {{80, 0, {}}}},
      {"SARROW", "SARROW;0,0;1,0;1,1;;", {{80, 0, {}}}},
      {"SDARROW", "SDARROW;0,0;1,0;1,1;;", {{80, 0, {}}}},
      {"BOX", "BOX;{0,0}{3,2}", {{4, 0, {0, 0, 3, 0, 3, 2, 0, 2, 0, 0}}}},
      {"RPOLY", "RPOLY;6;0,0;2,0;", {{4, 0, {2, 0, 1, r3, -1, r3, -2, 0, -1, -r3, 1, -r3, 2, 0}}}},
      {"SPLINE2", "SPLINE2;0,0;1,0;1,1;;", {{26, 0, {0, 0, 1, 0, 1, 1}}}},
      {"PSPLINE", "PSPLINE;0,0;1,0;1,1;;", {{26, 0, {0, 0, 1, 0, 1, 1}}}},
      {"SPOLY2", "SPOLY2;0,0;1,0;1,1;;", {{27, 0, {0, 0, 1, 0, 1, 1}}}},
      {"PSPOLY", "PSPOLY;0,0;1,0;1,1;;", {{27, 0, {0, 0, 1, 0, 1, 1}}}},
      {"ELIPP", "ELIPP;0,0;4,0;0,2;|", {{8, 0, {0, 0, 4, 0.5, 0}}}},
      {"ELIPA", "ELIPA;0,0;2,0;0,1;2,0;0,1;|", {{9, 0, {0, 0, 2, 0.5, 0, 0, kPi / 2}}}},
      {"ELIPC", "ELIPC;0,0;0,3;60;|", {{8, 0, {}}}},
      {"ELIPI", "ELIPI;0,0;1,1;10;4;|", {{8, 0, {0, 0, 10, 0.4, kPi / 4}}}},
      {"LINE3", "LINE3;0,0,0;1,2,3;4,5,6;|", {{14, 0, {0, 0, 0, 1, 2, 3}}, {14, 0, {1, 2, 3, 4, 5, 6}}}},
      {"CIR3D", "CIR3D;0,0,0;0,0,0;0,0,5;3,4,0;|", {{21, 0, {0, 0, 0, 5}}}},
      {"ARC3D", "ARC3D;0,0,0;0,0,0;0,0,5;1,0,0;0,1,0;5,5,0;|", {{22, 0, {0, 0, 0, 1}}}},
      {"PATH3", "PATH3;1,2,3;4,5,6;7,8,9;;", {{15, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}}}},
      {"POLY3", "POLY3;1,2,3;4,5,6;7,8,0;;", {{16, 0, {1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2, 3}}}},
      {"SPLINE3", "SPLINE3;1,2,3;4,5,6;7,8,9;;", {{41, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}}}},
      {"SPOLY3", "SPOLY3;1,2,3;4,5,6;7,8,0;;", {{42, 0, {1, 2, 3, 4, 5, 6, 7, 8, 0}}}},
      {"PSPLINE3", "PSPLINE3;1,2,3;4,5,6;7,8,9;;", {{41, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}}}},
      {"PSPOLY3", "PSPOLY3;1,2,3;4,5,6;7,8,0;;", {{42, 0, {1, 2, 3, 4, 5, 6, 7, 8, 0}}}},
  });
}

// The sheets by keyword and by their dialogs: each dialog opened, typed
// into and answered by a click on its buttons; Cancel changes nothing.
TEST_F(AcceptanceSessionOnX11, SheetsByKeywordAndByTheirDialogs) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  auto sheets = [&] {
    std::vector<std::string> names;
    Saved(&names);
    return names;
  };
  using Names = std::vector<std::string>;
  ASSERT_TRUE(Type("NEWSHEET;Detail;NEWSHEET;Last;SWITCHSHEET;Detail;"));
  ASSERT_EQ(sheets(), (Names{"COMMON", "Detail", "Last"})) << Said();
  // The dialogs (their sizes and buttons as their templates place them).
  struct DialogCase {
    const char* keys;
    int w, h;
    const char* typed;  // into the field, clicked first
    Pt button;
    Names after;
  };
  const DialogCase cases[] = {
      {"NEWSHEETDLG;", 400, 150, "Gone", {65, 122}, {"COMMON", "Detail", "Last"}},
      {"NEWSHEETDLG;", 400, 150, "New", {325, 122}, {"COMMON", "Detail", "New", "Last"}},
      // Before the current sheet, which the last one made is.
      {"NEWSHEETDLG;", 400, 150, "First", {195, 122}, {"COMMON", "Detail", "First", "New", "Last"}},
      {"RENAMESHEETDLG;", 400, 150, "Kept", {195, 122}, {"COMMON", "Detail", "First", "New", "Last"}},
      {"RENAMESHEETDLG;", 400, 150, "Front", {325, 122}, {"COMMON", "Detail", "Front", "New", "Last"}},
      {"REORDERSHEETSDLG;", 300, 400, nullptr, {115, 372}, {"COMMON", "Detail", "Front", "New", "Last"}},
      {"REORDERSHEETSDLG;", 300, 400, nullptr, {235, 372}, {"COMMON", "Detail", "Front", "New", "Last"}},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + (c.typed ? c.typed : ""));
    FocusCanvas();
    ASSERT_TRUE(Type(c.keys));
    Window w = 0;
    Pt at{};
    ASSERT_TRUE(WaitFor(c.w, c.h, &w, &at)) << Titles() << Said();
    if (c.typed) {
      ASSERT_TRUE(Click({at.x + 200, at.y + 72}));
      ASSERT_TRUE(Do({"type", "--delay", "10", c.typed}));
    }
    ASSERT_TRUE(Click({at.x + c.button.x, at.y + c.button.y}));
    ASSERT_TRUE(WaitGone(w, c.w, c.h)) << "the dialog stays";
    EXPECT_EQ(sheets(), c.after);
  }
  // Stepping and deleting by keyword; lines drawn on the sheet made
  // current show where each step went.
  RunSteps({
      // The first sheet after COMMON, which comes before it.
      {"FIRSTSHEET", "FIRSTSHEET;LINE;0,1;1,1;|", {{2, 0, {0, 1, 1, 1}, "Detail"}}},
      {"NEXTSHEET", "NEXTSHEET;LINE;0,2;1,2;|", {{2, 0, {0, 2, 1, 2}, "Front"}}},
      {"PRIORSHEET", "NEXTSHEET;PRIORSHEET;LINE;0,3;1,3;|", {{2, 0, {0, 3, 1, 3}, "Front"}}},
      {"SWITCHSHEET", "SWITCHSHEET;Last;LINE;0,4;1,4;|", {{2, 0, {0, 4, 1, 4}, "Last"}}},
      // The typed pick ends at Enter, which then finishes the picking: a
      // second Enter would start MOVESHEET again.
      {"MOVESHEET", "LINE;0,5;1,5;|MOVESHEET;Detail;0.5,5;", {{2, 0, {0, 5, 1, 5}, "Detail"}}},
      {"DELSHEET", "SWITCHSHEET;Detail;NEWSHEET;Gone;DELSHEET;Gone;", {}},
  });
  EXPECT_EQ(sheets(), (Names{"COMMON", "Detail", "Front", "New", "Last"}));
}

// A drawing saved, the program ended with EXIT, and the drawing opened
// again in a new process: the new program shows it and saves it as it was.
TEST_F(AcceptanceSessionOnX11, SavedDrawingReopensInANewProcess) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  ASSERT_TRUE(Keys("LINE;{0,0}8,0;8,4;|CIR2;2,2;4,2;|BOX;10,0;13,2;"));
  const std::vector<Ent> first = Saved();
  ASSERT_EQ(first.size(), 5u) << Said();
  ASSERT_TRUE(Type("EXIT;"));
  for (const auto until = Clock::now() + std::chrono::seconds(60); program.Running() && Clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_FALSE(program.Running()) << "EXIT left the program running" << Said();
  Start();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(Do({"mousemove", "1275", "895"}));
  std::string why;
  EXPECT_TRUE(DarkAt({Screen({4, 0}), Screen({8, 2})}, &why)) << why << Said();
  FocusCanvas();
  ExpectHolds(Saved(), first);
}

// An erase makes no entity, yet the drawing is no longer its file: closing
// the window asks to save it, as after a new line, and "Save" writes the
// drawing without the erased line. A view change leaves the drawing as its
// file holds it, and the window closes without a question.
TEST_F(ByHand, ClosingAsksToSaveAnErase) {
  const struct {
    const char* keyword;
    bool asks;
  } rows[] = {{"ERASE", true}, {"ZIN", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.keyword);
    // Calibrating draws a line and saves: the drawing holds it.
    ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
    const std::vector<double>& v = calibration_.v;
    const std::string mid =
        "{" + std::to_string((v[0] + v[2]) / 2) + "," + std::to_string((v[1] + v[3]) / 2) + "}";
    ASSERT_TRUE(Keys(row.asks ? "ERASE;" + mid + ";" : "ZIN;"));
    ASSERT_TRUE(Type("CLOSE;"));
    if (row.asks) {
      const Window question = WaitTitled("The document has unsaved changes...");
      ASSERT_NE(question, 0u) << "no question: " << Titles() << Said();
      // "Save" ends the question's row of buttons.
      XWindowAttributes wa;
      Window child = 0;
      int x = 0, y = 0;
      ASSERT_TRUE(XGetWindowAttributes(dpy, question, &wa));
      ASSERT_TRUE(XTranslateCoordinates(dpy, question, DefaultRootWindow(dpy), 0, 0, &x, &y, &child));
      ASSERT_TRUE(Click({double(x + wa.width - 80), double(y + wa.height - 30)}));
    }
    for (const auto until = Clock::now() + std::chrono::seconds(60);
         program.Running() && Clock::now() < until;)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(program.Running()) << "the program stayed: " << Titles() << Said();
    ExpectHolds(Saved(nullptr, false), row.asks ? std::vector<Ent>{} : std::vector<Ent>{calibration_});
  }
}

// The right button held in the drawing view shows the circular menu (141
// pixels square, centred on the pointer) over the idle command line. Let go
// at its centre it acts as Enter and runs the last command again; let go on
// a sector it runs that sector's command; Esc closes it with nothing run.
// After each, the program goes on drawing.
TEST_F(ByHand, RightClickInTheViewShowsItsMenu) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  constexpr int kRing = 141;
  struct MenuCase {
    const char* name;
    const char* before;  // typed before the right button goes down
    int releaseDx;       // where the button comes up, from the pointer
    bool escape;         // Esc while the menu shows
    const char* after;   // typed once the menu has gone
    std::vector<Ent> made;
  };
  const MenuCase cases[] = {
      // The centre is Enter: LINE again, whose prompts take the points.
      {"centre", "LINE;0,0;4,0;|", 0, false, "0,1;4,1;|", {{2, 0, {0, 0, 4, 0}}, {2, 0, {0, 1, 4, 1}}}},
      // Sector 1 (to the right) is the menu's "Line": LINE2.
      {"sector", "", 45, false, "{0,2}{3,2}|", {{2, 0, {0, 2, 3, 2}}}},
      {"escape", "", 0, true, "LINE;0,3;4,3;|", {{2, 0, {0, 3, 4, 3}}}},
  };
  std::vector<Ent> want = {calibration_};
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    FocusCanvas();
    ASSERT_TRUE(Keys(c.before));
    const Pt at = Screen({2, 2});
    const std::string x = std::to_string(std::lround(at.x)), y = std::to_string(std::lround(at.y));
    ASSERT_TRUE(Do({"mousemove", x, y, "mousedown", "3"}));
    Window ring = 0;
    Pt corner{};
    const bool shown = WaitFor(kRing, kRing, &ring, &corner);
    EXPECT_TRUE(shown) << "no menu while the right button is held: " << Titles() << Said();
    if (shown) {
      EXPECT_NEAR(corner.x + kRing / 2, at.x, 2);
      EXPECT_NEAR(corner.y + kRing / 2, at.y, 2);
    }
    // Esc closes the menu while the button is still down.
    if (c.escape) {
      ASSERT_TRUE(Do({"key", "Escape"}));
      if (shown) {
        EXPECT_TRUE(WaitGone(ring, kRing, kRing)) << "Esc leaves the menu";
      }
    }
    ASSERT_TRUE(Do({"mousemove", std::to_string(std::lround(at.x) + c.releaseDx), y, "mouseup", "3"}));
    if (shown) {
      EXPECT_TRUE(WaitGone(ring, kRing, kRing)) << "the menu stays";
    }
    ASSERT_TRUE(program.Running()) << Said();
    ASSERT_TRUE(Keys(c.after));
    want.insert(want.end(), c.made.begin(), c.made.end());
    ExpectHolds(Saved(), want);
  }
  EXPECT_TRUE(program.Running()) << Said();
}

// The circular menu reads: the corners of its square window outside the
// ring show the interface's face, not black, each item shows its picture,
// and the labels of neighbouring items never run into each other. Each label is centred on its item's
// place on the ring, so no label's ink may reach the line halfway to a
// neighbour on the same rows.
TEST_F(ByHand, CircularMenuIsReadable) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  constexpr int kRing = 141, kMid = 71, kOnRing = 51;
  FocusCanvas();
  const Pt at = Screen({2, 2});
  const std::string x = std::to_string(std::lround(at.x)), y = std::to_string(std::lround(at.y));
  ASSERT_TRUE(Do({"mousemove", x, y, "mousedown", "3"}));
  Window ring = 0;
  Pt corner{};
  ASSERT_TRUE(WaitFor(kRing, kRing, &ring, &corner)) << "no menu: " << Titles() << Said();
  const std::vector<uint32_t> px = Box(corner, kRing, kRing);
  ASSERT_EQ(px.size(), size_t(kRing) * kRing);
  ASSERT_TRUE(Do({"key", "Escape", "mouseup", "3"}));
  EXPECT_TRUE(WaitGone(ring, kRing, kRing));
  auto pixel = [&](int cx, int cy) { return px[size_t(cy) * kRing + size_t(cx)] & 0xFFFFFFu; };
  for (const auto& [cx, cy] : {std::pair{1, 1}, {kRing - 2, 1}, {1, kRing - 2}, {kRing - 2, kRing - 2}})
    EXPECT_NE(pixel(cx, cy), 0u) << "a black corner at " << cx << "," << cy;
  // Ink: a pixel darker than mid grey (the ring itself is light).
  auto ink = [&](int cx, int cy) {
    const uint32_t v = pixel(cx, cy);
    return ((v >> 16 & 0xFF) + (v >> 8 & 0xFF) + (v & 0xFF)) < 3 * 0x60;
  };
  // The items' places, counter-clockwise from the right, as the ring lays
  // them out; between two neighbouring places on nearly the same rows, the
  // column halfway across them holds no ink over a text line's height.
  struct Place {
    int x, y;
  };
  std::vector<Place> places;
  for (int i = 0; i < 16; ++i) {
    const double a = i * 3.141592653589793 / 8;
    places.push_back({kMid + int(kOnRing * std::cos(a)), kMid - int(kOnRing * std::sin(a))});
  }
  std::string crossed;
  for (size_t i = 0; i < places.size(); ++i) {
    const size_t j = (i + 1) % places.size();
    const Place& p = places[i];
    const Place& q = places[j];
    if (std::abs(p.y - q.y) > 4) continue;
    const int midX = (p.x + q.x) / 2;
    for (int row = std::min(p.y, q.y) - 9; row <= std::max(p.y, q.y) + 7; ++row)
      if (ink(midX, row)) {
        crossed += " " + std::to_string(i + 1) + "/" + std::to_string(j + 1);
        break;
      }
  }
  EXPECT_EQ(crossed, "") << "labels run into each other between items";
  // Each item shows its own picture, the pixel map the pack's is made from,
  // in the 16-pixel square around its place, instead of a cut label.
  const char* const pictures[] = {"line", "poly", "arc",    "circle", "ellipse", "box",  "text", "point",
                                  "move", "copy", "rotate", "erase",  "zin",     "zout", "zext", "undo"};
  std::string missing;
  for (size_t i = 0; i < places.size(); ++i) {
    const Picture want =
        ReadPicture(std::string(VELMORA_SOURCE_DIR) + "/resources/pack/images/" + pictures[i] + ".pix");
    ASSERT_EQ(want.w, 16) << pictures[i];
    bool found = false;
    for (int dy = -2; dy <= 2 && !found; ++dy)
      for (int dx = -2; dx <= 2 && !found; ++dx) {
        found = true;
        for (int py = 0; py < want.h && found; ++py)
          for (int pxl = 0; pxl < want.w && found; ++pxl) {
            const uint32_t c = want.px[size_t(py) * size_t(want.w) + size_t(pxl)];
            if (c >> 24 != 0xFF) continue;
            const int sx = places[i].x - 8 + dx + pxl, sy = places[i].y - 8 + dy + py;
            found = sx >= 0 && sy >= 0 && sx < kRing && sy < kRing && pixel(sx, sy) == (c & 0xFFFFFFu);
          }
      }
    if (!found) missing += std::string(" ") + pictures[i];
  }
  EXPECT_EQ(missing, "") << "items without their pictures";
  EXPECT_TRUE(program.Running()) << Said();
}

// METADATA on a picked line opens the line's fields dialog; Cancel leaves
// the drawing as it was.
TEST_F(ByHand, MetadataOnALineOpensItsDialog) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  ASSERT_TRUE(Type("LINE;0,0;4,0;|"));
  const std::set<Window> before = ShownWindows(dpy, true);
  ASSERT_TRUE(Keys("METADATA;{2,0}"));
  const Window dialog = NewWindow(before, true);
  ASSERT_NE(dialog, 0u) << "no dialog for the picked line" << Said();
  ASSERT_TRUE(Type("|"));
  EXPECT_TRUE(Gone(dialog));
  ASSERT_TRUE(program.Running()) << Said();
  ExpectHolds(Saved(), {calibration_, {2, 0, {0, 0, 4, 0}}});
}

// Points typed with a leading minus sign are taken like any other.
TEST_F(ByHand, NegativeTypedPoints) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  RunSteps({
      {"LINE", "LINE;-2,2;-1,2;|", {{2, 0, {-2, 2, -1, 2}}}},
      {"LINE", "LINE;-3,-4;5,-6;|", {{2, 0, {-3, -4, 5, -6}}}},
      {"CIRD", "CIRD;10;-1,-1;|", {{6, 0, {-1, -1, 5}}}},
      {"POINT", "POINT;-1.5,-2.5;|", {{1, 0, {-1.5, -2.5}}}},
  });
}

// A command's prompt and what is typed at the canvas are shown while the
// command runs: the screen changes as the radius is typed.
TEST_F(ByHand, PromptShownWhileTyping) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  ASSERT_TRUE(Do({"mousemove", "1275", "895"}));
  std::string why;
  std::vector<uint32_t> before, after;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(Type("CIRR;"));
  ASSERT_TRUE(Screenshot(&before, &w, &h, &why)) << why;
  ASSERT_TRUE(Type("12345"));
  bool changed = false;
  for (const auto until = Clock::now() + std::chrono::seconds(20); !changed && Clock::now() < until;) {
    ASSERT_TRUE(Screenshot(&after, &w, &h, &why)) << why;
    changed = after != before;
  }
  EXPECT_TRUE(changed) << "the typed radius is not shown";
  ASSERT_TRUE(Type(";1,1;|"));
  ExpectHolds(Saved(), {calibration_, {6, 0, {1, 1, 12345}}});
}

// Ctrl+N opens a new drawing, as the File menu shows; nothing is typed.
TEST_F(ByHand, CtrlNOpensANewDrawing) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  const std::set<Window> before = ShownWindows(dpy, true);
  ASSERT_TRUE(Do({"key", "ctrl+n"}));
  EXPECT_NE(NewWindow(before, true), 0u) << Titles() << Said();
  EXPECT_EQ(Said().find("Unknown command"), std::string::npos) << Said();
}

// Started without a drawing, the program shows its main window with a menu
// bar: File opens its drop-down, and Ctrl+N, the key the menu shows for
// New, opens a new drawing's window.
TEST_F(ByHand, StartWithoutADrawingOffersTheFileMenu) {
  const Window main = StartEmpty();
  ASSERT_NE(main, 0u) << "no main window" << Titles() << Said();
  ASSERT_NO_FATAL_FAILURE(TakePlace(main));
  // "File", the bar's first entry.
  std::set<Window> before = ShownWindows(dpy);
  ASSERT_TRUE(Click({origin.x + 20, origin.y + 12}));
  Pt menuAt{}, menuSize{};
  const Window menu = NewMenu(before, &menuAt, &menuSize);
  ASSERT_NE(menu, 0u) << "no File menu" << Titles() << Said();
  ASSERT_TRUE(Type("|"));
  ASSERT_TRUE(Gone(menu));
  FocusCanvas();
  before = ShownWindows(dpy, true);
  ASSERT_TRUE(Do({"key", "ctrl+n"}));
  EXPECT_NE(NewWindow(before, true), 0u) << "Ctrl+N opened no drawing" << Titles() << Said();
  EXPECT_TRUE(program.Running()) << Said();
}

// GSLINK joins two shapes clicked in turn: the connector is saved. The
// command then waits for the next connector's first link point, where any
// typed line only ends it: Esc ends it before "SAVE" is typed. The keys
// come at once: each new shape's text editor, started by the work its
// point posted, must be there for the Esc typed right after it.
TEST_F(ByHand, GsLinkJoinsTwoClickedShapes) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  // Esc ends the text editor each new shape starts; Enter and Esc go in
  // one burst, as a quick hand types them, so the Esc waits in the queue
  // while the Enter is handled.
  for (const char* shape : {"GSRECT;1,1;3,3", "GSRECT;7,1;9,3"})
    ASSERT_TRUE(Type(shape) && Do({"key", "--delay", "0", "Return", "Escape"}));
  const size_t shapes = Saved().size();
  ASSERT_EQ(shapes, 3u) << Said();
  ASSERT_TRUE(Keys("GSLINK;{2,2}{8,2}|"));
  EXPECT_EQ(Saved().size(), shapes + 1) << "no connector" << Said();
}

// MOVESHEET asks for the entities to move with the pick request's own
// prompt: the prompt window shows its text, not the resource marker.
TEST_F(ByHand, MoveSheetShowsThePickPrompt) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  ASSERT_TRUE(Type("NEWSHEET;Detail;MOVESHEET;Detail;"));
  // The prompt window (kPromptW x kPromptH) closes a while after it was
  // shown; moving the pointer over the canvas shows it again beside it.
  constexpr int kPromptW = 360, kPromptH = 20;
  const std::vector<std::string> texts = {"Pick entities (0 selected): ", "*bad rsc*"};
  const Pt at = Screen({2, 2});
  std::string why = "no prompt window";
  const auto until = Clock::now() + std::chrono::seconds(60);
  bool shown = false;
  for (int move = 0; !shown && Clock::now() < until; ++move) {
    ASSERT_TRUE(
        Do({"mousemove", std::to_string(std::lround(at.x) + move % 2), std::to_string(std::lround(at.y))}));
    Window w = 0;
    Pt box{};
    if (WaitFor(kPromptW, kPromptH, &w, &box))
      shown = ShownText({box.x + 2, box.y + 2}, kPromptW - 4, kPromptH - 4, texts, &why) == 0;
  }
  EXPECT_TRUE(shown) << why << Titles() << Said();
  ASSERT_TRUE(Type("|"));
  EXPECT_TRUE(program.Running()) << Said();
}

// BOOK with a typed second corner takes that corner, not the pointer.
TEST_F(ByHand, BookTakesItsTypedCorner) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  // The same keys with the pointer at two places make the same book.
  ASSERT_TRUE(Do({"mousemove", std::to_string(std::lround(Screen({3, 3}).x)),
                  std::to_string(std::lround(Screen({3, 3}).y))}));
  ASSERT_TRUE(Type("BOOK;0,10;20,0;1,9;19,1;"));
  ASSERT_TRUE(Do({"mousemove", "5", "5"}));
  ASSERT_TRUE(Type("BOOK;0,10;20,0;1,9;19,1;"));
  const std::string out = SavedHolding("end");
  std::vector<std::string> books;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("body ", 0) == 0) books.push_back(line);
  ASSERT_EQ(books.size(), 2u) << out << Said();
  EXPECT_EQ(books[0], books[1]);
}

// STRETCH and QSTRETCH with a typed window move the points inside it.
TEST_F(ByHand, StretchTakesItsTypedWindow) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  RunSteps({
      {"LINE", "LINE;0,0;4,0;|LINE;0,8;1,8;|", {{2, 0, {0, 8, 1, 8}}}},
      {"STRETCH", "STRETCH;3,-1,0;5,1,0;6,2,0;", {{2, 0, {0, 0, 5, 1}}}},
      {"LINE", "LINE;0,20;4,20;|", {}},
      {"QSTRETCH", "QSTRETCH;3,19,0;5,21,0;6,22,0;", {{2, 0, {0, 20, 5, 21}}}},
  });
}

// TRIMTO's picks typed in one burst trim every picked line.
TEST_F(ByHand, TrimToTakesEveryPickOfABurst) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  RunSteps({
      {"LINE", "LINE;0,-9;10,-9;|LINE;0,1;10,1;|LINE;0,2;10,2;|LINE;0,3;10,3;|", {{2, 0, {0, -9, 10, -9}}}},
      {"LINE", "LINE;5,-10;5,5;|", {{2, 0, {5, -10, 5, 5}}}},
      // A typed pick takes the first line in list order under the point:
      // the boundary is picked where only the upright line lies.
      {"TRIMTO", "TRIMTO;5,-5;8,1;8,2;8,3;;", {{2, 0, {}}, {2, 0, {}}, {2, 0, {}}}},
  });
  for (const Ent& e : Saved()) {
    if (e.v == calibration_.v) continue;
    if (e.v.size() == 4 && e.v[1] > 0 && e.v[1] < 4) {
      EXPECT_NEAR(std::min(e.v[0], e.v[2]), 5, 1e-9) << Show(e);
    }
  }
}

// Sequences that once ended the program, each typed and clicked as a user
// did: the program is still there after each and goes on drawing, and the
// drawing saves as it was.
TEST_F(ByHand, SequencesThatEndedTheProgram) {
  struct Sequence {
    const char* name;
    const char* keys;   // typed on the canvas first, which opens a window
    const char* then;   // an xdotool key, or "right" for a right click
    const char* after;  // typed on the canvas once the window came
    bool switched;      // the window then holds the copy SWITCHPRIOR keeps
    bool drew;          // keys drew a line from 1,1 to 2,2 first
    const char* away;   // typed first with the pointer off the windows, which
                        // then opens a window of its own; the pointer stays off
  };
  const Sequence cases[] = {
      // Esc or a right click while the capture popup waits for its window.
      {"SCREENCAP, Esc", "SCREENCAP;", "Escape", "", false, false, nullptr},
      {"SCREENCAP, right click", "SCREENCAP;", "right", "", false, false, nullptr},
      // The layers dialog left open while its drawing is switched out for
      // the copy SWITCHPRIOR keeps: the dialog goes with its drawing.
      {"LAYERDLG, SAVE, SWITCHPRIOR", "LAYERDLG;", nullptr, "SAVE;SWITCHPRIOR;", true, false, nullptr},
      // A point typed while the save question of SWITCHPRIOR on a changed
      // drawing is open, then Esc: the question goes with its command.
      {"SWITCHPRIOR, a point, Esc", "LINE;1,1;2,2;|SWITCHPRIOR;", nullptr, "5,5;|", false, true, nullptr},
      // The window the pointer last crossed replaced by SWITCHPRIOR while the
      // pointer is off the windows, then a mistyped keyword: its alert finds
      // no window to belong to, and opens on its own.
      {"SWITCHPRIOR away, a typo", "LIEN;", "Return", "", true, false, "SAVE;SWITCHPRIOR;"},
  };
  const std::string first = drawing, prior = home + "/session.prior.vmdwg";
  for (const Sequence& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    drawing = first;
    for (const std::string& f : {first, prior}) fs::remove(f, ec);
    ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
    if (c.away) {
      ASSERT_TRUE(Do({"mousemove", "1275", "895"}));
      const std::set<Window> shownFirst = ShownWindows(dpy, true);
      ASSERT_TRUE(Type(c.away));
      ASSERT_NE(NewWindow(shownFirst, true), 0u) << "no window after " << c.away << Titles() << Said();
    }
    // The window the keys open, which the window manager manages: not the
    // prompt, which the keys open too, and which goes on a timer of its own.
    const std::set<Window> before = ShownWindows(dpy, true);
    ASSERT_TRUE(Type(c.keys));
    const Window shown = NewWindow(before, true);
    ASSERT_NE(shown, 0u) << "no window after " << c.keys << Titles() << Said();
    if (c.then) {
      const std::string how(c.then);
      ASSERT_TRUE(how == "right" ? Do({"mousemove", "640", "450", "click", "3"}) : Do({"key", c.then}));
    }
    if (*c.after) {
      FocusCanvas();
      ASSERT_TRUE(Type(c.after));
    }
    if (c.switched) drawing = prior;
    EXPECT_TRUE(Gone(shown)) << "the window stays";
    // Drawing goes on, in the drawing the window holds now.
    FocusCanvas();
    ASSERT_TRUE(Type("LINE;0,0;4,0;|"));
    std::vector<Ent> want{calibration_, {2, 0, {0, 0, 4, 0}}};
    if (c.drew) want.push_back({2, 0, {1, 1, 2, 2}});
    ExpectHolds(Saved(), want);
    ASSERT_TRUE(program.Running()) << "the program ended: " << Said();
    program.Kill();
  }
  drawing = first;
}

// A script whose line is 30 000 characters long, then SAVE: a script feeds
// its keys in one run, each echoed to the prompt and to the text being
// typed; drawing the prompt and the text at every key made each key cost
// the whole line, and such a script held the window for far longer than
// the wait below. The text, the line after it and the save all come.
TEST_F(ByHand, ALongScriptLineKeepsTheProgramAnswering) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  const std::string scr = home + "/long.scr";
  std::ofstream(scr) << "TEXT2;" << std::string(30000, 'W') << ";1,1;\nLINE;0,0;4,0;;\nSAVE;\n";
  std::error_code ec;
  fs::remove(drawing, ec);
  FocusCanvas();
  ASSERT_TRUE(Type("SCRIPT;" + scr + ";"));
  // The sanitizer's build on a loaded machine takes its time.
  for (const auto until = Clock::now() + std::chrono::seconds(300);
       !(fs::file_size(drawing, ec) > 0 && !ec) && program.Running() && Clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ExpectHolds(Saved(nullptr, false), {calibration_, {5, 0, {}}, {2, 0, {0, 0, 4, 0}}});
  EXPECT_TRUE(program.Running()) << Said();
}

// URLOPEN in an account that has no documents folder yet (a new user's
// home): the drawing fetched from a server on loopback lands in the cache
// folder, made with its parents, and opens in a window of its own.
TEST_F(ByHand, UrlOpenInANewAccountFetchesIntoTheCache) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  std::error_code ec;
  ASSERT_FALSE(fs::exists(home + "/Documents", ec)) << "the home is not a new account's";
  // The served drawing: the one just saved.
  fs::create_directories(home + "/www", ec);
  ASSERT_TRUE(fs::copy_file(drawing, home + "/www/bolt.vmdwg", ec)) << ec.message();
  const std::string served = ReadText(home + "/www/bolt.vmdwg");
  const std::string log = home + "/http.log";
  Process server;
  ASSERT_TRUE(
      server.Start({"/usr/bin/python3", "-c",
                    "import functools, http.server, sys\n"
                    "h = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])\n"
                    "s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), h)\n"
                    "print(s.server_address[1], flush=True)\n"
                    "s.serve_forever()\n",
                    home + "/www"},
                   {{"PATH", "/usr/bin:/bin"}}, log))
      << "/usr/bin/python3 is missing: the test's HTTP server is python3's";
  int port = 0;
  for (const auto until = Clock::now() + std::chrono::seconds(30); !port && Clock::now() < until;) {
    std::istringstream(ReadText(log)) >> port;
    if (!port) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_GT(port, 0) << "python3's HTTP server did not start: " << ReadText(log);
  FocusCanvas();
  ASSERT_TRUE(Type("URLOPEN;http://127.0.0.1:" + std::to_string(port) + "/bolt.vmdwg;"));
  const std::string cached = home + "/Documents/Velmora/cache/bolt.vmdwg";
  EXPECT_NE(WaitTitled(cached.c_str(), std::chrono::seconds(60)), 0u) << Titles() << Said();
  EXPECT_EQ(vtest::FindTopLevel(dpy, "Unable to fetch file from URL"), 0u) << Said();
  EXPECT_TRUE(ReadText(cached) == served) << cached << " is not the served drawing";
  EXPECT_TRUE(program.Running()) << Said();
}

// A sheet's making undone: the sheet current before it is current again, and
// what is drawn next goes there; a redo brings the sheet back as current.
TEST_F(ByHand, UndoingANewSheetKeepsALiveCurrentSheet) {
  struct Case {
    const char* name;
    const char* keys;
    std::vector<std::string> sheets;  // after the keys, in the saved drawing
    const char* drawnOn;              // the sheet a line drawn then lands on
  };
  const Case cases[] = {
      {"back to COMMON", "NEWSHEET;Gone;UNDO;", {"COMMON"}, "COMMON"},
      {"back to the sheet before", "NEWSHEET;Detail;NEWSHEET;Gone;UNDO;", {"COMMON", "Detail"}, "Detail"},
      {"redone", "NEWSHEET;Back;UNDO;REDO;", {"COMMON", "Back"}, "Back"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove(drawing, ec);
    ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
    ASSERT_TRUE(Type(c.keys));
    ASSERT_TRUE(Type("LINE;0,0;4,0;|"));
    std::vector<std::string> sheets;
    const std::vector<Ent> saved = Saved(&sheets);
    ASSERT_TRUE(program.Running()) << "the program ended: " << Said();
    EXPECT_EQ(sheets, c.sheets) << Said();
    ExpectHolds(saved, {calibration_, {2, 0, {0, 0, 4, 0}, c.drawnOn}});
    program.Kill();
  }
}

// The dialogs that only show, About and Document Properties, close on Esc
// and on Enter as they open, and the keys after them go to the drawing.
TEST_F(ByHand, EscAndEnterCloseTheShowingDialogs) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  for (const char* keyword : {"ABOUT;", "DOCPROPS;"}) {
    for (const char* key : {"Escape", "Return"}) {
      SCOPED_TRACE(std::string(keyword) + " " + key);
      FocusCanvas();
      const std::set<Window> before = ShownWindows(dpy, true);
      ASSERT_TRUE(Type(keyword));
      const Window dialog = NewWindow(before, true);
      ASSERT_NE(dialog, 0u) << Titles() << Said();
      ASSERT_TRUE(Do({"key", key}));
      EXPECT_TRUE(Gone(dialog)) << "the dialog stays after " << key;
      if (Gone(dialog)) continue;
      vtest::AskToClose(dpy, dialog);
      ASSERT_TRUE(Gone(dialog));
    }
  }
  FocusCanvas();
  RunSteps({{"LINE", "LINE;0,0;4,0;|", {{2, 0, {0, 0, 4, 0}}}}});
}

// The file dialog: Tab moves the focus out of the name field, Esc closes
// the dialog and leaves no window behind, however often.
TEST_F(ByHand, FileDialogTabAndEsc) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    const std::set<Window> before = ShownWindows(dpy, true);
    ASSERT_TRUE(Do({"key", "ctrl+o"}));
    const Window dialog = NewWindow(before, true);
    ASSERT_NE(dialog, 0u) << Titles() << Said();
    // Typed into the name field, then Tab and more keys: those go to the
    // next control, so the field keeps "ab" and Esc still closes.
    ASSERT_TRUE(Type("ab"));
    ASSERT_TRUE(Do({"key", "Tab"}));
    ASSERT_TRUE(Type("|"));
    EXPECT_TRUE(Gone(dialog)) << "the dialog stays after Esc";
    EXPECT_EQ(ShownWindows(dpy, true), before) << Titles();
  }
  // The canvas has the keys again.
  FocusCanvas();
  RunSteps({{"LINE", "LINE;0,0;4,0;|", {{2, 0, {0, 0, 4, 0}}}}});
}

// A dialog opens in front of its owner, typed for or opened after a click
// on the canvas: transient for it, titled, stacked above it and with the
// keyboard focus.
TEST_F(ByHand, DialogsOpenInFrontOfTheDrawing) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  const Window main = vtest::FindTopLevel(dpy, drawing);
  ASSERT_NE(main, 0u);
  for (const char* keys : {"NEWSHEETDLG;", "LAYERDLG;"}) {
    SCOPED_TRACE(keys);
    FocusCanvas();
    const std::set<Window> before = ShownWindows(dpy, true);
    ASSERT_TRUE(Type(keys));
    const Window dialog = NewWindow(before, true);
    ASSERT_NE(dialog, 0u) << Titles() << Said();
    Window owner = 0, focus = 0;
    std::string title;
    bool above = false;
    // The program names, stacks and focuses the window at its own pace.
    for (const auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
      XSync(dpy, False);
      owner = 0;
      XGetTransientForHint(dpy, dialog, &owner);
      char* name = nullptr;
      title = XFetchName(dpy, dialog, &name) && name ? name : "";
      if (name) XFree(name);
      Window root = 0, parent = 0, *kids = nullptr;
      unsigned n = 0;
      int at = -1, mainAt = -1;
      if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n)) {
        for (unsigned i = 0; i < n; ++i) {  // bottom first
          if (kids[i] == dialog) at = int(i);
          if (kids[i] == main) mainAt = int(i);
        }
        if (kids) XFree(kids);
      }
      above = at > mainAt && mainAt >= 0;
      int revert = 0;
      XGetInputFocus(dpy, &focus, &revert);
      if (owner == main && !title.empty() && above && focus == dialog) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(owner, main);
    EXPECT_FALSE(title.empty());
    EXPECT_TRUE(above) << "the dialog opened behind the drawing";
    EXPECT_EQ(focus, dialog) << "the dialog opened without the keyboard focus";
    vtest::AskToClose(dpy, dialog);
    EXPECT_TRUE(Gone(dialog));
  }
}

// ZEXT shows the whole drawing: the box of the calibration line and of a
// line far from the first view, 1.05 times as large, fills the canvas, so
// both lines show where that fit puts them.
TEST_F(ByHand, ZoomExtentsFitsTheDrawing) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  const double top = CanvasTop();
  ASSERT_TRUE(Type("LINE;500,500;600,500;|ZEXT;"));
  ASSERT_TRUE(Do({"mousemove", "1275", "895"}));
  const std::vector<double>& v = calibration_.v;
  const Pt lo{std::min({v[0], v[2], 500.0}), std::min({v[1], v[3], 500.0})};
  const Pt hi{std::max({v[0], v[2], 600.0}), std::max({v[1], v[3], 500.0})};
  std::string why;
  EXPECT_TRUE(DarkAt({Fitted(lo, hi, top, {510, 500}), Fitted(lo, hi, top, {550, 500}),
                      Fitted(lo, hi, top, {590, 500}), Fitted(lo, hi, top, {(v[0] + v[2]) / 2, v[1]})},
                     &why))
      << why << Said();
}

bool SessionSchedulerUp() {
  std::string out;
  return vtest::RunTool({"lpstat", "-r"}, "", &out) == 0 && out.find("is running") != std::string::npos &&
         out.find("not") == std::string::npos;
}

// The ids of the jobs the queue has completed, oldest first.
std::vector<std::string> CompletedJobs(const std::string& queue) {
  std::string out;
  vtest::RunTool({"lpstat", "-W", "completed", "-o", queue}, "", &out);
  std::vector<std::string> ids;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(queue + "-", 0) == 0)
      ids.push_back(line.substr(queue.size() + 1, line.find(' ') - queue.size() - 1));
  std::sort(ids.begin(), ids.end(),
            [](const std::string& a, const std::string& b) { return std::stol(a) < std::stol(b); });
  return ids;
}

// The marked pixels of a PDF's first page rendered in grey by pdftoppm; -1
// when it could not be rendered.
long MarkedPixelsOfPdf(const std::string& pdf) {
  std::string pgm;
  if (vtest::RunTool({"pdftoppm", "-r", "50", "-gray", "-singlefile", pdf}, "", &pgm) != 0) return -1;
  std::istringstream in(pgm);
  std::string magic;
  int w = 0, h = 0, max = 0;
  if (!(in >> magic >> w >> h >> max) || magic != "P5" || w <= 0 || h <= 0) return -1;
  in.get();
  long marked = 0;
  for (int i = 0, c; i < w * h && (c = in.get()) != EOF;) marked += c < 240, ++i;
  return marked;
}

// "PRINT", Ctrl+P and the File menu's Print each show the print dialog,
// whose "Print" puts a job on the default queue, a cups-pdf one: its PDF
// holds a page with the drawing on it, and is named after the drawing.
TEST_F(ByHand, PrintFromKeywordAndKey) {
  constexpr const char* kQueue = "VelmoraSessionPDF";
  constexpr const char* kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
  for (const char* tool : {"/usr/sbin/cupsd", "/usr/bin/lpstat", "/usr/sbin/lpadmin", "/usr/bin/pdfinfo",
                           "/usr/bin/pdftoppm", kPpd})
    ASSERT_EQ(::access(tool, F_OK), 0) << tool << " is missing: scripts/deps.sh installs cups, "
                                       << "printer-driver-cups-pdf and poppler-utils";
  if (!SessionSchedulerUp()) {
    vtest::RunTool({"/usr/sbin/cupsd"}, "");
    for (int i = 0; i < 100 && !SessionSchedulerUp(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(SessionSchedulerUp()) << "the CUPS scheduler is not running and could not be started";
  std::string out;
  ASSERT_EQ(vtest::RunTool({"/usr/sbin/lpadmin", "-p", kQueue, "-v", "cups-pdf:/", "-P", kPpd, "-o",
                            "PageSize=A4", "-E"},
                           "", &out),
            0)
      << out;
  // cups-pdf writes into the PDF folder of the job's owner, this user.
  const passwd* me = ::getpwuid(::getuid());
  ASSERT_NE(me, nullptr);
  const std::string pdfDir = std::string(me->pw_dir) + "/PDF";
  env["LPDEST"] = kQueue;
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  ASSERT_TRUE(Type("LINE;0,0;10,0;|"));
  // The File menu: its first title on the bar, and its drop-down's rows
  // (resources/pack/vel.mnu): "Print..." is the seventh of eleven.
  auto fromMenu = [&]() -> bool {
    const std::set<Window> shown = ShownWindows(dpy);
    if (!Click({origin.x + 20, origin.y + 12})) return false;
    Pt at{}, extent{};
    if (!NewMenu(shown, &at, &extent)) return false;
    const double rowH = (extent.y - 8) / 11.0;
    return Click({at.x + extent.x / 2.0, at.y + 3 + 6.5 * rowH});
  };
  for (const char* how : {"keyword", "ctrl+p", "menu"}) {
    SCOPED_TRACE(how);
    const size_t jobs = CompletedJobs(kQueue).size();
    const std::set<Window> before = ShownWindows(dpy, true);
    FocusCanvas();
    const std::string way(how);
    ASSERT_TRUE(way == "keyword" ? Type("PRINT;") : way == "ctrl+p" ? Do({"key", "ctrl+p"}) : fromMenu());
    ASSERT_NO_FATAL_FAILURE(ClickPrint(before));
    std::vector<std::string> done;
    for (const auto until = Clock::now() + std::chrono::seconds(60);
         (done = CompletedJobs(kQueue)).size() <= jobs && Clock::now() < until;)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_GT(done.size(), jobs) << "no job completed on " << kQueue << Said();
    // Other tests print on the same queue at the same time: ours is the new
    // job whose file carries the drawing's name.
    std::string pdf;
    for (const auto until = Clock::now() + std::chrono::seconds(20); pdf.empty() && Clock::now() < until;) {
      done = CompletedJobs(kQueue);
      std::error_code ec;
      for (size_t j = jobs; j < done.size(); ++j)
        for (const auto& e : std::filesystem::directory_iterator(pdfDir, ec)) {
          const std::string name = e.path().filename().string(), tail = "job_" + done[j] + ".pdf";
          if (name.rfind("session", 0) == 0 && name.size() >= tail.size() &&
              name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
            pdf = e.path().string();
        }
      if (pdf.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(pdf.empty()) << "no PDF of the jobs after " << jobs << " in " << pdfDir;
    // The job carries the drawing's name, which cups-pdf names its file after.
    EXPECT_EQ(fs::path(pdf).filename().string().rfind("session", 0), 0u) << pdf;
    EXPECT_GT(MarkedPixelsOfPdf(pdf), 20) << pdf << " holds no drawing";
    std::filesystem::remove(pdf);
  }
  vtest::RunTool({"/usr/sbin/lpadmin", "-x", kQueue}, "");
}

// Without any printer the print dialog's entry is the PDF file: "Print"
// asks for the file in the file dialog, named after the drawing, and
// writes the drawing's page there; Esc in the file dialog prints nothing,
// and a file that cannot be written is said so.
TEST_F(ByHand, ThePdfFileEntryAsksForItsFile) {
  for (const char* tool : {"/usr/bin/pdfinfo", "/usr/bin/pdftoppm"})
    ASSERT_EQ(::access(tool, F_OK), 0) << tool << " is missing: scripts/deps.sh installs poppler-utils";
  // A scheduler that is not there: the program finds no printer.
  env["CUPS_SERVER"] = home + "/no-scheduler.sock";
  env.erase("LPDEST");
  env.erase("PRINTER");
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  ASSERT_TRUE(Type("LINE;0,0;10,0;|"));
  const std::string pdf = home + "/session.pdf";
  for (const char* answer : {"Escape", "unwritable", "Return"}) {
    SCOPED_TRACE(answer);
    const std::set<Window> before = ShownWindows(dpy, true);
    FocusCanvas();
    ASSERT_TRUE(Type("PRINT;"));
    ASSERT_NO_FATAL_FAILURE(ClickPrint(before));
    Window files = 0;
    Pt at{};
    ASSERT_TRUE(WaitFor(kFileW, kFileH, &files, &at))
        << "no file dialog for the PDF file: " << Titles() << Said();
    const bool unwritable = std::string(answer) == "unwritable";
    ASSERT_TRUE(unwritable ? Do({"key", "ctrl+a"}) && Type("/proc/session.pdf;") : Do({"key", answer}));
    ASSERT_TRUE(WaitGone(files, kFileW, kFileH));
    std::error_code ec;
    if (unwritable) {
      std::string why;
      EXPECT_TRUE(CloseAlert(&why)) << "a print that could not start said nothing: " << why << Said();
      continue;
    }
    if (std::string(answer) == "Escape") {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      EXPECT_FALSE(fs::exists(pdf, ec)) << "a cancelled choice printed";
      continue;
    }
    for (const auto until = Clock::now() + std::chrono::seconds(60);
         !fs::exists(pdf, ec) && program.Running() && Clock::now() < until;)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(pdf, ec)) << "no PDF at " << pdf << Said();
    std::string info;
    for (const auto until = Clock::now() + std::chrono::seconds(30); Clock::now() < until;) {
      if (vtest::RunTool({"pdfinfo", pdf}, "", &info) == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_GT(MarkedPixelsOfPdf(pdf), 20) << pdf << " holds no drawing";
  }
  EXPECT_TRUE(program.Running()) << Said();
}

}  // namespace

}  // namespace acceptance_session_on_x11_test
