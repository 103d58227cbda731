// The drawing's property dialog in the running program on an Xvfb server,
// driven by xdotool as a person drives it: "DOCPROPS" opens it, its
// "Sheets" page adds a sheet and takes its name typed into the row, and
// refuses to hide, delete or rename the COMMON sheet; its "Drawing Tools"
// page sets the tracking mode and the switches. The drawing saved after
// the dialog closed is read by the outside python3 reader. What the pages
// and their alerts say is judged on the screen by python3's PIL.
#include "velmora_testkit/ProgramOnX11Impl.h"

namespace doc_props_on_x11_test {

using namespace apptest;
namespace {

// The saved drawing's header switches, stored tracking mode and current
// sheet, then its sheets in their order: id, flags, name.
const char kReadBack[] = R"(
def visit(r):
    b = bytes.fromhex(r['body'])
    if r['type'] == 0 and r.get('kind') == 0:
        print('header', struct.unpack_from('<I', b, 90)[0], b[121], struct.unpack_from('<I', b, 217)[0])
    if r['type'] == 36:
        name = b[4:].decode('utf-16-le').split('\0')[0]
        print('sheet', r['header']['id'], struct.unpack_from('<I', b, 0)[0], name)
every_record(visit)
print('end')
)";

struct Sheet {
  uint32_t id = 0, flags = 0;
  std::string name;
};
struct Saved {
  uint32_t switches = 0, toolByte = 0, current = 0;
  std::vector<Sheet> sheets;
};
bool ParseSaved(const std::string& out, Saved* s) {
  std::istringstream in(out);
  std::string kind;
  bool header = false;
  while (in >> kind) {
    if (kind == "header") {
      header = bool(in >> s->switches >> s->toolByte >> s->current);
    } else if (kind == "sheet") {
      Sheet sh;
      in >> sh.id >> sh.flags >> std::ws;
      std::getline(in, sh.name);
      s->sheets.push_back(sh);
    } else if (kind == "end") {
      return header;
    }
  }
  return false;
}

class DocPropsOnX11 : public ProgramOnX11 {
 protected:
  DocPropsOnX11() : ProgramOnX11("velmora-props", "plan.vmdwg", kReadBack) {}

  // The dialog's size and the places of what the test clicks and reads, in
  // the dialog (its page list on the left, rows 22 pixels apart).
  static constexpr int kW = 740, kH = 420;
  static constexpr Pt kSheetsItem{58, 130}, kToolsItem{84, 64};
  static constexpr Pt kAddSheet{670, 57};
  // A name cell of the sheets' grid: its text box and its middle.
  static constexpr double kNameX = 218, kRow1Y = 133, kRowH = 22;
  static Pt NameCell(int row) { return {330, kRow1Y + (row - 1) * kRowH + 9}; }
  static constexpr Pt kHiddenRow1{529, 142};
  static constexpr Pt kPolar{233, 268}, kDepth{233, 153};
  // An alert: its size, its text's line and its "Ok".
  static constexpr int kAlertW = 340, kAlertH = 200;

  // Opens the property dialog from the command line: its top left corner.
  void OpenDialog(Pt* at) {
    FocusCanvas();
    ASSERT_TRUE(Type("DOCPROPS;"));
    Window w = 0;
    ASSERT_TRUE(WaitFor(kW, kH, &w, at)) << Titles() << "\n" << Said();
    dialog = w;
  }
  Pt In(Pt at, Pt p) const { return {at.x + p.x, at.y + p.y}; }

  // Waits for an alert, judges its title and its text against those the
  // page shows, and ends it with its "Ok".
  void AlertSays(const std::string& title, const std::string& text) {
    Window w = 0;
    Pt at{};
    ASSERT_TRUE(WaitFor(kAlertW, kAlertH, &w, &at)) << "no alert; " << Titles() << "\n" << Said();
    const std::vector<std::string> titles = {"Alert:", "Cannot Delete This Sheet",
                                             "Sheet name already in use"};
    const std::vector<std::string> texts = {"Can't hide current sheet",
                                            "Can't lock current sheet",
                                            "Can't delete protected sheet",
                                            "Can't delete locked sheet",
                                            "The COMMON sheet can never be deleted",
                                            "common"};
    const size_t wantTitle = std::find(titles.begin(), titles.end(), title) - titles.begin();
    const size_t wantText = std::find(texts.begin(), texts.end(), text) - texts.begin();
    ASSERT_LT(wantTitle, titles.size());
    ASSERT_LT(wantText, texts.size());
    std::string why;
    EXPECT_TRUE(WaitText({at.x + 6, at.y + 4}, 300, 20, titles, wantTitle, &why)) << why;
    EXPECT_TRUE(WaitText({at.x + 6, at.y + 35}, kAlertW - 12, 26, texts, wantText, &why)) << why;
    ASSERT_TRUE(Click({at.x + 170, at.y + 178}));
    ASSERT_TRUE(WaitGone(w, kAlertW, kAlertH));
  }
  // The name cell of a row shows this name.
  void RowSays(Pt at, int row, const std::string& name) {
    const std::vector<std::string> names = {"COMMON", "(new)", "Floor 2", "Site", ""};
    const size_t want = std::find(names.begin(), names.end(), name) - names.begin();
    ASSERT_LT(want, names.size());
    std::string why;
    EXPECT_TRUE(WaitText({at.x + kNameX, at.y + kRow1Y + (row - 1) * kRowH + 2}, 226, int(kRowH) - 5, names,
                         want, &why))
        << "row " << row << ": " << why;
  }
  // Closes the dialog as its window's close box does, saves the drawing
  // and reads it back.
  void CloseAndSave(Saved* saved) {
    vtest::AskToClose(dpy, dialog);
    XSync(dpy, False);
    ASSERT_TRUE(WaitGone(dialog, kW, kH));
    FocusCanvas();
    const std::string out = SavedHolding("end");
    ASSERT_TRUE(ParseSaved(out, saved)) << out << "\n" << Said();
  }

  Window dialog = 0;
};

TEST_F(DocPropsOnX11, SheetsPageAddsANamedSheetAndKeepsTheCommonSheet) {
  Start();
  Pt at{};
  OpenDialog(&at);
  ASSERT_TRUE(Click(In(at, kSheetsItem)));
  RowSays(at, 1, "COMMON");
  // "Sheets are:" is shown whole, clear of the radio button after it.
  std::string why;
  EXPECT_TRUE(WaitText(In(at, {216, 80}), 95, 17, {"Sheets are:", "Sheets are"}, 0, &why)) << why;
  // The current COMMON sheet cannot be hidden.
  ASSERT_TRUE(Click(In(at, kHiddenRow1)));
  AlertSays("Alert:", "Can't hide current sheet");
  // Nor deleted: the row's menu, opened with the right button held, and
  // "Delete sheet", its last row, where the button is let go.
  ASSERT_TRUE(Do({"mousemove", std::to_string(std::lround(at.x + NameCell(1).x)),
                  std::to_string(std::lround(at.y + NameCell(1).y)), "mousedown", "3"}));
  Window menu = 0;
  Pt menuAt{};
  const bool menuShown = WaitFor(146, 92, &menu, &menuAt);
  if (!menuShown) Do({"mouseup", "3"});
  ASSERT_TRUE(menuShown) << "no row menu; " << Titles();
  ASSERT_TRUE(Do({"mousemove", std::to_string(std::lround(menuAt.x + 73)),
                  std::to_string(std::lround(menuAt.y + 75)), "mouseup", "3"}));
  AlertSays("Cannot Delete This Sheet", "The COMMON sheet can never be deleted");
  // Nor renamed: its name cell takes no typing.
  ASSERT_TRUE(Click(In(at, NameCell(1))));
  ASSERT_TRUE(Type("Site"));
  RowSays(at, 1, "COMMON");

  // "Add New Sheet": a second row, current, its name "(new)" chosen for
  // typing over at once.
  ASSERT_TRUE(Click(In(at, kAddSheet)));
  const std::vector<std::string> current = {"current", ""};
  EXPECT_TRUE(WaitText(In(at, {450, kRow1Y + kRowH + 2}), 52, int(kRowH) - 5, current, 0, &why)) << why;
  EXPECT_TRUE(WaitText(In(at, {450, kRow1Y + 2}), 52, int(kRowH) - 5, current, 1, &why)) << why;
  // The name of another sheet, in another case, is refused and the old
  // name shown again; a free one is taken.
  ASSERT_TRUE(Type("common;"));
  AlertSays("Sheet name already in use", "common");
  RowSays(at, 2, "(new)");
  ASSERT_TRUE(Click(In(at, NameCell(2))));
  ASSERT_TRUE(Do({"key", "--delay", "10", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"}));
  ASSERT_TRUE(Type("Floor 2;"));
  RowSays(at, 2, "Floor 2");
  RowSays(at, 1, "COMMON");

  Saved saved;
  CloseAndSave(&saved);
  ASSERT_EQ(saved.sheets.size(), 2u);
  EXPECT_EQ(saved.sheets[0].name, "COMMON");
  EXPECT_EQ(saved.sheets[0].flags, 0x82u);  // visible, COMMON
  EXPECT_EQ(saved.sheets[1].name, "Floor 2");
  EXPECT_EQ(saved.sheets[1].flags, 0x3u);  // visible and current
  EXPECT_EQ(saved.current, saved.sheets[1].id);
}

TEST_F(DocPropsOnX11, DrawingToolsPageSetsPolarTrackingAndDepth) {
  Start();
  Pt at{};
  OpenDialog(&at);
  ASSERT_TRUE(Click(In(at, kToolsItem)));
  std::string why;
  ASSERT_TRUE(WaitText(In(at, {352, 74}), 95, 18, {"name", "Tag", ""}, 0, &why)) << why;
  // "Tracking mode:" stays within its box: right of the box's frame (the
  // first light column right of "Relative") its title's rows are dark.
  const std::vector<uint32_t> box = Box(In(at, {306, 170}), 60, 90);
  auto light = [&](int x, int y) {
    const uint32_t v = box[size_t(y) * 60 + size_t(x)];
    return ((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF) > 3 * 0xA0;
  };
  int frame = 0;
  while (frame < 60 && !(light(frame, 79) && light(frame, 76))) ++frame;
  ASSERT_LT(frame, 52) << "no frame right of \"Relative\"";
  for (int y = 6; y < 24; ++y)
    for (int x = frame + 2; x < frame + 8; ++x)
      EXPECT_FALSE(light(x, y)) << "the title is drawn at " << x << "," << y;
  ASSERT_TRUE(Click(In(at, kPolar)));
  ASSERT_TRUE(Click(In(at, kDepth)));
  Saved saved;
  CloseAndSave(&saved);
  // Stored as (mode + 4) mod 5: "Polar", mode 3, is 2.
  EXPECT_EQ(saved.toolByte, 2u);
  // A new drawing's grid, snap and pages switches, and depth.
  EXPECT_EQ(saved.switches, 0x83u | 0x40u);
}

// Opening the dialog, going through its pages and closing it changes
// nothing: the drawing is not marked modified, so closing its window asks
// nothing and ends the program.
TEST_F(DocPropsOnX11, LookingAtThePagesLeavesTheDrawingUnmodified) {
  Start();
  const Window main = vtest::FindTopLevel(dpy, drawing);
  ASSERT_NE(main, 0u);
  Pt at{};
  OpenDialog(&at);
  // Every row of the page list, top to bottom.
  for (double y = 42; y < 350; y += 22) ASSERT_TRUE(Click(In(at, {58, y})));
  vtest::AskToClose(dpy, dialog);
  ASSERT_TRUE(WaitGone(dialog, kW, kH));
  vtest::AskToClose(dpy, main);
  for (const auto until = Clock::now() + std::chrono::seconds(60); program.Running() && Clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(program.Running()) << "closing the unchanged drawing asked: " << Titles() << "\n" << Said();
}

}  // namespace

}  // namespace doc_props_on_x11_test
