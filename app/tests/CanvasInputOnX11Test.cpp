// What the canvas does with the drafter's clicks, drags, wheel and typed
// points in the running program on an Xvfb server, driven by xdotool and
// judged on the screen and in the saved file.
#include "AcceptanceSessionImpl.h"

namespace canvas_input_on_x11_test {

using namespace acceptsession;
namespace {

class CanvasInput : public ByHand {
 protected:
  // The canvas's left half below its menu bar, away from the window's
  // edges and from the prompt shown beside a pointer in the right half.
  std::vector<uint32_t> CanvasPixels() {
    const double top = CanvasTop() + 10;
    return Box({origin.x + 10, top}, int(size.x / 2) - 20, int(origin.y + size.y - top) - 10);
  }
  // Waits until the canvas shows other pixels than before, or a limit.
  bool CanvasChanges(const std::vector<uint32_t>& before) {
    for (const auto until = Clock::now() + std::chrono::seconds(30); Clock::now() < until;) {
      if (CanvasPixels() != before) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  bool MoveTo(Pt p) {
    return Do({"mousemove", std::to_string(std::lround(p.x)), std::to_string(std::lround(p.y))});
  }
  // A drag with the left button from one drawing point to another, through
  // the points between, as a hand moves.
  bool Drag(Pt from, Pt to) {
    const Pt a = Screen(from), b = Screen(to);
    std::vector<std::string> args = {"mousemove", std::to_string(std::lround(a.x)),
                                     std::to_string(std::lround(a.y)), "mousedown", "1"};
    for (int i = 1; i <= 8; ++i)
      args.insert(args.end(), {"mousemove", std::to_string(std::lround(a.x + (b.x - a.x) * i / 8)),
                               std::to_string(std::lround(a.y + (b.y - a.y) * i / 8)), "sleep", "0.02"});
    args.insert(args.end(), {"mouseup", "1"});
    return Do(args);
  }
  // The saved texts, one line each: its text, then its origin.
  std::vector<std::string> SavedTexts() {
    Saved();
    const std::string script = "PEERDIR = '" + std::string(VELMORA_SOURCE_DIR) +
                               "/plugins/veldb/tests/peer'\nPATH = '" + drawing + "'\n" + kReadPrelude + R"(
import velbodies
def show(r):
    if r['type'] == 5 and 'header' in r:
        f = velbodies.decode_record(r, d['header']['version'], exact=True)
        print(f['text'], repr(f['origin'][0] + 0.0), repr(f['origin'][1] + 0.0))
every_record(show)
)";
    std::string out, err;
    EXPECT_TRUE(Peer(script, &out, &err, "the saved drawing is read by the outside python3 reader")) << err;
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

// The wheel zooms the view under the pointer after a typed command, as it
// does after a click: no click in between.
TEST_F(CanvasInput, WheelZoomsAfterATypedCommand) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  ASSERT_TRUE(Type("LINE;0,0;6,4;|"));
  const struct {
    const char* what;
    const char* typed;  // or a key
    const char* key;
  } cases[] = {{"ZEXT", "ZEXT;", nullptr},
               {"ZIN", "ZIN;", nullptr},
               {"Ctrl+E", nullptr, "ctrl+e"},
               {"Esc out of LINE", "LINE;|", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(MoveTo({origin.x + 0.75 * size.x, origin.y + 0.4 * size.y}));
    ASSERT_TRUE(c.typed ? Type(c.typed) : Do({"key", c.key}));
    const std::vector<uint32_t> before = CanvasPixels();
    ASSERT_TRUE(Do({"click", "4"}));
    EXPECT_TRUE(CanvasChanges(before)) << "the wheel did not zoom" << Said();
  }
  EXPECT_TRUE(program.Running()) << Said();
}

// A window dragged open from a press over a filled box takes what the
// window touches: the small box inside it too, not only the filled box
// under the press; a line away from the window stays.
TEST_F(CanvasInput, ADragOverAFilledBoxIsAWindow) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  ASSERT_TRUE(Type("BOX;0,0;10,8;CHANGEFC;0,4;255;CHANGEFS;0,4;Solid;BOX;3,3;5,5;LINE;20,0;22,0;|"));
  ASSERT_TRUE(Type("ERASE;"));
  ASSERT_TRUE(Drag({2, 2}, {6, 6}));
  ASSERT_TRUE(Type(";"));
  ExpectHolds(Saved(), {calibration_, {2, 0, {20, 0, 22, 0}}});
  EXPECT_TRUE(program.Running()) << Said();
}

// TEXT2 places its text at the point typed after it, wherever the pointer
// is, and at a clicked point; its prompt says that a space ends the text.
TEST_F(CanvasInput, Text2TakesATypedPosition) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  ASSERT_TRUE(MoveTo(Screen({1, 6})));
  ASSERT_TRUE(Type("TEXT2;"));
  constexpr int kPromptW = 360, kPromptH = 20;
  const std::vector<std::string> texts = {"Text (a space ends it, MTEXT takes spaces): ", "Text: "};
  std::string why = "no prompt window";
  bool shown = false;
  const auto until = Clock::now() + std::chrono::seconds(60);
  // The prompt window closes a while after it was shown; a move over the
  // canvas shows it again.
  const Pt at = Screen({1, 6});
  for (int move = 0; !shown && Clock::now() < until; ++move) {
    ASSERT_TRUE(MoveTo({at.x + move % 2, at.y}));
    Window w = 0;
    Pt box{};
    if (WaitFor(kPromptW, kPromptH, &w, &box))
      shown = ShownText({box.x + 2, box.y + 2}, kPromptW - 4, kPromptH - 4, texts, &why) == 0;
  }
  EXPECT_TRUE(shown) << why << Titles() << Said();
  ASSERT_TRUE(Keys("Kitchen;7,4;TEXT2;Hall;{2,5}"));
  EXPECT_EQ(SavedTexts(), (std::vector<std::string>{"Kitchen 7.0 4.0", "Hall 2.0 5.0"})) << Said();
}

// A box given the solid fill style shows its fill: the inside of the box
// is no longer the background.
TEST_F(CanvasInput, SolidFillStyleShowsTheFill) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  ASSERT_TRUE(Type("BOX;0,0;4,3;"));
  const Pt inside = Screen({2, 1.5});
  ASSERT_TRUE(MoveTo(Screen({8, 8})));
  ASSERT_TRUE(LightAt(inside)) << "the box is filled before its fill style is set";
  ASSERT_TRUE(Type("CHANGEFS;2,0;Solid;"));
  ASSERT_TRUE(MoveTo(Screen({8, 8})));
  bool filled = false;
  for (const auto until = Clock::now() + std::chrono::seconds(30); !filled && Clock::now() < until;)
    if (!(filled = !LightAt(inside))) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(filled) << "the solid fill does not show" << Said();
}

}  // namespace

}  // namespace canvas_input_on_x11_test
