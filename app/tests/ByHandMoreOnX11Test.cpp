// More faults met by hand in the running program on an Xvfb server, driven
// by xdotool alone and judged on the screen and in the saved file.
#include "AcceptanceSessionImpl.h"

namespace by_hand_more_on_x11_test {

using namespace acceptsession;
namespace {

// Started without a drawing, the empty main window takes the keys at once:
// its menu's keys open their dialogs before anything is clicked.
TEST_F(ByHand, EmptyMainWindowTakesTheKeys) {
  const Window main = StartEmpty();
  ASSERT_NE(main, 0u) << "no main window" << Titles() << Said();
  // The pointer stays away from the window: nothing but the window's own
  // focus brings the keys to it.
  ASSERT_TRUE(Do({"mousemove", "1275", "895"}));
  const struct {
    const char* keys;
    const char* title;
  } cases[] = {{"ctrl+n", "Create New File"}, {"ctrl+o", "Open File"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_TRUE(Do({"key", c.keys}));
    const Window dialog = WaitTitled(c.title);
    ASSERT_NE(dialog, 0u) << "no dialog" << Titles() << Said();
    ASSERT_TRUE(Type("|"));
    ASSERT_TRUE(Gone(dialog)) << Titles();
  }
  EXPECT_TRUE(program.Running()) << Said();
}

// The commands that open their file dialog as they start (IMAGE, XLINK)
// leave the keys to the dialog: the path typed into its name field and
// Enter choose the file, and the typed corners then place what it makes
// (the link's text editor, which it starts last, is left with Esc).
TEST_F(ByHand, ACommandsFileDialogTakesWhatIsTyped) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  const std::string picture = home + "/picture.png";
  std::string out, err;
  ASSERT_TRUE(vtest::RunPython("from PIL import Image\nImage.new('RGB', (40, 30), (200, 0, 0)).save('" +
                                   picture + "')\nprint('made')\n",
                               "", &out, &err, "python3's PIL makes the picture"))
      << err;
  const struct {
    const char* keyword;
    const char* corners;
    int type, children;  // the record made; the link's double-click event and tooltip
  } cases[] = {{"IMAGE;", "0,0;2,1.5;", 220, 0}, {"XLINK;", "3,3;6,2;|", 71, 2}};
  std::vector<Ent> want = {calibration_};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    ASSERT_TRUE(Type(c.keyword));
    const Window dialog = WaitTitled("Open File");
    ASSERT_NE(dialog, 0u) << "no file dialog" << Titles() << Said();
    ASSERT_TRUE(Do({"key", "ctrl+a"}) && Do({"type", "--delay", "10", picture}) && Do({"key", "Return"}));
    ASSERT_TRUE(Gone(dialog)) << "the typed path did not reach the dialog" << Titles();
    ASSERT_TRUE(Type(c.corners));
    want.push_back({c.type, c.children, {}});
  }
  ExpectHolds(Saved(), want);
}

// Makes the path (record type 3) of the drawing at PATH, read and written
// by the outside python3 peer, hold COUNT nodes evenly spaced from its first
// node to its last; prints "grown". Runs after kRewritePrelude.
constexpr char kGrowPath[] = R"(
grown = 0
def grow(recs):
    global grown
    for r in recs:
        if r.get('type') == 3 and 'header' in r:
            nodes = velbodies.decode_record(r, version, exact=True)['nodelist2']
            a, b = nodes[0], nodes[-1]
            nodes = [[a[0] + (b[0] - a[0]) * i / (COUNT - 1), a[1] + (b[1] - a[1]) * i / (COUNT - 1)]
                     for i in range(COUNT)]
            r['body'] = velbodies.encode(3, version, {'nodelist2': nodes}).hex()
            grown += 1
        grow(r['children'])
grow(d['records'])
write_back()
print('grown' if grown == 1 else 'paths: %d' % grown)
)";

// A drawing counts a path's nodes in 16 signed bits: on a path of 32,767
// nodes, made by the outside writer, the path editor refuses the click
// that would insert one more with an alert that names the limit, and the
// saved path keeps its nodes.
TEST_F(ByHand, PathEditorRefusesANodePastTheRecordsCount) {
  constexpr int kMaxNodes = 32767;
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  ASSERT_TRUE(Type("PATH2;0,0;10,0;;"));
  ExpectHolds(Saved(), {calibration_, {3, 0, {0, 0, 10, 0}}});
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(Type("EXIT;"));
  for (const auto until = Clock::now() + std::chrono::seconds(60); program.Running() && Clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_FALSE(program.Running()) << "EXIT left the program running" << Said();

  std::string out, err;
  ASSERT_TRUE(vtest::RunPython(
      PeerPaths(drawing) + "COUNT = " + std::to_string(kMaxNodes) + "\n" + kRewritePrelude + kGrowPath, "",
      &out, &err, "the outside writer makes the long path"))
      << err;
  ASSERT_EQ(out, "grown\n") << err;

  // The view comes back as it was saved: the calibration holds.
  Start();
  ASSERT_FALSE(HasFatalFailure());
  FocusCanvas();
  // The path picked by a typed point on it; Insert turns insertion on.
  ASSERT_TRUE(Type("DYNEDIT;5,0;") && Do({"key", "Insert"}) && Click(Screen({3, 2})));
  Window alert = 0;
  Pt at{};
  ASSERT_TRUE(WaitFor(kAlertW, kAlertH, &alert, &at)) << "no alert: " << Titles() << Said();
  // The text's second line, alone in its band of the alert.
  std::string why;
  EXPECT_TRUE(WaitText({at.x + 10, at.y + 56}, 320, 19,
                       {"32,767 nodes: the point was not added.", "32,768 nodes: the point was not added."},
                       0, &why))
      << why;
  ASSERT_TRUE(Do({"key", "Return"}) && WaitGone(alert, kAlertW, kAlertH));
  ASSERT_TRUE(Type("|"));

  std::vector<Ent> saved = Saved();
  const auto path = std::find_if(saved.begin(), saved.end(), [](const Ent& e) { return e.type == 3; });
  ASSERT_NE(path, saved.end()) << Said();
  ASSERT_EQ(path->v.size(), 2u * kMaxNodes);
  EXPECT_EQ(path->v[0], 0);
  EXPECT_EQ(path->v[2 * kMaxNodes - 2], 10);
  EXPECT_TRUE(program.Running()) << Said();
}

}  // namespace

}  // namespace by_hand_more_on_x11_test
