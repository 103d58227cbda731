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
    const std::string script = ReadBackScript(drawing, R"(
import velbodies
def show(r):
    if r['type'] == 5 and 'header' in r:
        f = velbodies.decode_record(r, d['header']['version'], exact=True)
        print(f['text'], repr(f['origin'][0] + 0.0), repr(f['origin'][1] + 0.0))
every_record(show)
)");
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

// Every saved entity ("ent", its type and object id) and its link
// references ("link", the owner's id, the end and the object it names) and
// notify lists ("notify", the owner's id and the ids it notifies).
constexpr char kLinksReadBack[] = R"(
def show(r):
    h = r.get('header')
    if h is None:
        return
    print('ent', r['type'], h['id'])
    for c in r['children']:
        if c['type'] != 254:
            continue
        b = bytes.fromhex(c['body'])
        if c['kind'] == 3:
            use, obj = struct.unpack_from('<II', b, 4)
            print('link', h['id'], use, obj)
        elif c['kind'] == 2:
            n = struct.unpack_from('<I', b, 4)[0]
            print('notify', h['id'], *struct.unpack_from('<%dI' % n, b, 8))
every_record(show)
)";

// GSLINK from the keys and the mouse alone: over a shape's outline the link
// marks show; a click there and one on the second shape's outline make the
// connector, whose two ends name the two shapes, and each shape notifies
// the connector.
TEST_F(CanvasInput, GsLinkJoinsTwoShapesByHand) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  // A shape is typed by its centre and a corner. Each new shape starts its
  // text editor; Esc leaves it, as a person does once it shows.
  for (const char* shape : {"GSRECT;1,1;3,3;", "GSRECT;7,1;9,3;"}) {
    ASSERT_TRUE(Type(shape));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Type("|"));
  }
  ASSERT_TRUE(Type("GSLINK;"));
  // The link marks are the only purple (0x7F007F) on the screen.
  auto marked = [&](Pt at) {
    for (const auto until = Clock::now() + std::chrono::seconds(30); Clock::now() < until;) {
      std::vector<uint32_t> px;
      int32_t w = 0, h = 0;
      std::string why;
      if (!Screenshot(&px, &w, &h, &why)) return false;
      for (uint32_t v : px)
        if (std::abs(int((v >> 16) & 0xFF) - 0x7F) < 0x20 && ((v >> 8) & 0xFF) < 0x30 &&
            std::abs(int(v & 0xFF) - 0x7F) < 0x20)
          return true;
      // A move a pixel aside and back draws the cursor again.
      if (!MoveTo({at.x + 1, at.y}) || !MoveTo(at)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };
  // The first shape's right side, then the second's left side.
  for (const Pt& p : {Pt{3, 2}, Pt{5, 2}}) {
    const Pt at = Screen(p);
    ASSERT_TRUE(MoveTo({at.x - 3, at.y}) && MoveTo(at));
    EXPECT_TRUE(marked(at)) << "no link marks over the outline at " << W(p);
    ASSERT_TRUE(Do({"click", "1"}));
  }
  ASSERT_TRUE(Type("|"));
  Saved();
  const std::string script = ReadBackScript(drawing, kLinksReadBack);
  std::string out, err;
  ASSERT_TRUE(Peer(script, &out, &err, "the saved drawing is read by the outside python3 reader")) << err;
  std::vector<std::string> shapes, connectors;
  std::map<std::string, std::map<std::string, std::string>> ends;  // by owner, by end: the object named
  std::map<std::string, std::vector<std::string>> notified;        // by owner
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    std::string kind, a, b, obj;
    l >> kind >> a >> b;
    if (kind == "ent") {
      if (a == "61")
        connectors.push_back(b);
      else if (a == "60")
        shapes.push_back(b);
    } else if (kind == "link" && l >> obj) {
      ends[a][b] = obj;
    } else if (kind == "notify") {
      for (notified[a].push_back(b); l >> obj;) notified[a].push_back(obj);
    }
  }
  ASSERT_EQ(shapes.size(), 2u) << out << Said();
  ASSERT_EQ(connectors.size(), 1u) << "no connector: " << out << Said();
  const std::string& c = connectors[0];
  EXPECT_EQ(ends[c].size(), 2u) << out;
  EXPECT_EQ(ends[c]["1"], shapes[0]) << out;
  EXPECT_EQ(ends[c]["2"], shapes[1]) << "the second end does not name the second shape: " << out;
  for (const std::string& s : shapes) {
    EXPECT_EQ(notified[s], std::vector<std::string>{c})
        << "shape " << s << " does not notify the connector: " << out;
  }
}

}  // namespace

}  // namespace canvas_input_on_x11_test
