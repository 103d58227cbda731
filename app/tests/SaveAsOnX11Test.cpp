// Save As in the running program on an Xvfb server, driven by xdotool as a
// drafter drives it: the File menu clicked, the file dialog answered by
// keys and clicks, each file type it offers chosen in turn. Every drawing
// written is judged by the outside python3 reader against the drawing as
// first saved, and read again by the program through File > Open. Saving
// over a file asks first; a folder the user may not write gets a clear
// message and loses nothing.
#include <sys/stat.h>
#include <unistd.h>

#include "AcceptanceSessionImpl.h"
#include "Nobody.h"

namespace save_as_on_x11_test {

using namespace acceptsession;
namespace {

// Where two drawings differ by name (tables, entities with their layers,
// styles and fills, sheets), as the outside reader describes each, their
// versions aside; "same" when they do not. A and B are their paths.
constexpr char kCompare[] = R"(
import oldgen
diff = oldgen.differences(oldgen.describe(A), oldgen.describe(B))
print('\n'.join(diff) if diff else 'same')
)";

// The classes of the drawing's entities on its sheets, with the texts and
// fills they carry, one a line: what the typed commands made is found here.
constexpr char kClasses[] = R"(
import oldgen
d = oldgen.describe(A)
for s in d['sheets']:
    for e in s['entities']:
        f = e.get('fields') or {}
        print(e['class'], f.get('text', ''), (e.get('fill') or {}).get('style', ''))
print('end')
)";

// The file dialog: the name field, the type list's shown text, and the
// button that does what the dialog is for ("Save", "Open"), as placed in
// its 550 x 376 window.
constexpr Pt kNameField{200, 322}, kTypeText{94, 345}, kDoIt{495, 322}, kCancel{495, 354};
// The question before a file is replaced (420 x 164): its two buttons.
constexpr int kAskW = 420, kAskH = 164;
constexpr Pt kReplace{200, 132}, kKeep{340, 132};

// What the type list may show, for the judge of the screen: the types the
// save dialog offers for a drawing, and the headings of their groups.
const std::vector<std::string> kTypeNames = {
    "All Drawings",
    "All drawings",
    "All Velmora drawings",
    "Velmora v6 catalogs (.vsc)",
    "Velmora v6 drawings (.vel)",
    "Velmora v6 templates (.vmt)",
    "Velmora v7 catalogs (.vs7)",
    "Velmora v7 drawings (.vm7)",
    "Velmora v7 gallerys (.vg7)",
    "Velmora v7 templates (.vt7)",
    "Velmora v8 catalogs (.vmcat)",
    "Velmora v8 drawings (.vmdwg)",
    "Velmora v8 libraries (.vmlib)",
    "Velmora v8 templates (.vmtpl)",
};

class SaveAsOnX11 : public ByHand {
 protected:
  // A drawing as a drafter receives one, written by the outside writer:
  // layers, fonts, line and fill styles of its own, two sheets.
  void WriteReceived(const std::string& path) {
    std::string out, err;
    ASSERT_TRUE(Peer(PeerPaths(path) + "import sys\nsys.path.insert(0, PEERDIR)\nimport oldgen\n"
                                       "oldgen.make(49, PATH)\n",
                     &out, &err, "the outside python3 writer makes a drawing"))
        << err;
  }
  // What the outside reader answers for the script with A and B set.
  std::string Judge(const char* script, const std::string& a, const std::string& b = "") {
    std::string out, err;
    const std::string run =
        PeerPaths(a) + "import sys\nsys.path.insert(0, PEERDIR)\nA = '" + a + "'\nB = '" + b + "'\n" + script;
    if (!Peer(run, &out, &err, "the outside python3 reader compares drawings"))
      return "reader failed: " + err;
    return out;
  }
  // Waits until the file is there and reads as a drawing the same as the
  // reference; what the reader said otherwise.
  std::string SameAs(const std::string& reference, const std::string& path) {
    std::string said;
    for (const auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
      std::error_code ec;
      if (fs::file_size(path, ec) > 0 && !ec) {
        said = Judge(kCompare, reference, path);
        if (said == "same\n") return "same";
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return said.empty() ? "no file " + path : said;
  }

  // A row of the File menu (resources/pack/vel.mnu: eleven rows, the
  // separators among them) clicked in the window at origin.
  void FileMenu(double row) {
    const std::set<Window> shown = ShownWindows(dpy);
    ASSERT_TRUE(Click({origin.x + 20, origin.y + 12}));
    Pt at{}, extent{};
    ASSERT_NE(NewMenu(shown, &at, &extent), 0u) << "no File menu" << Titles() << Said();
    const double rowH = (extent.y - 8) / 11.0;
    ASSERT_TRUE(Click({at.x + extent.x / 2.0, at.y + 3 + (row + 0.5) * rowH}));
  }
  static constexpr double kOpenRow = 1, kSaveAsRow = 3;

  // File > Save As or Open: the file dialog, its corner at *at.
  void FileDialog(double row, Window* dialog, Pt* at) {
    ASSERT_NO_FATAL_FAILURE(FileMenu(row));
    ASSERT_TRUE(WaitFor(kFileW, kFileH, dialog, at)) << "no file dialog" << Titles() << Said();
  }
  // The name typed over the name field's text.
  void TypeName(Pt at, const std::string& name) {
    ASSERT_TRUE(Click({at.x + kNameField.x, at.y + kNameField.y}));
    ASSERT_TRUE(Do({"key", "ctrl+a"}) && Type(name));
  }
  // The type chosen in the list by its keys: Tab from the name field, Up
  // to its first entry, then Down until the list shows the type.
  void ChooseType(Pt at, const std::string& type) {
    const auto want = size_t(std::find(kTypeNames.begin(), kTypeNames.end(), type) - kTypeNames.begin());
    ASSERT_LT(want, kTypeNames.size()) << type;
    std::vector<std::string> up = {"key", "--delay", "20", "Tab"};
    up.insert(up.end(), kTypeNames.size(), "Up");
    ASSERT_TRUE(Do(up));
    std::string why;
    for (size_t step = 0; step < kTypeNames.size(); ++step) {
      if (ShownText({at.x + kTypeText.x, at.y + kTypeText.y}, 300, 15, kTypeNames, &why) == int(want)) return;
      ASSERT_TRUE(Do({"key", "Down"}));
    }
    FAIL() << "the type list never shows " << type << ": " << why;
  }
  // Saves the drawing through File > Save As under the name, with the
  // type chosen; the dialog gone, unless it asks first (then its window
  // and corner in *dialog and *at).
  void SaveAs(const std::string& name, const std::string& type, Window* asking = nullptr, Pt* at = nullptr) {
    Window dialog = 0;
    Pt corner{};
    ASSERT_NO_FATAL_FAILURE(FileDialog(kSaveAsRow, &dialog, &corner));
    ASSERT_NO_FATAL_FAILURE(TypeName(corner, name));
    ASSERT_NO_FATAL_FAILURE(ChooseType(corner, type));
    ASSERT_TRUE(Click({corner.x + kDoIt.x, corner.y + kDoIt.y}));
    if (asking) {
      *asking = dialog;
      *at = corner;
      return;
    }
    ASSERT_TRUE(WaitGone(dialog, kFileW, kFileH)) << "the save dialog stays" << Titles();
  }
  // File > Open of the path: the window of the drawing opened.
  Window Open(const std::string& path) {
    Window dialog = 0, shown = 0;
    Pt at{};
    FileDialog(kOpenRow, &dialog, &at);
    if (HasFatalFailure()) return 0;
    TypeName(at, path);
    if (HasFatalFailure() || !Type(";") || !WaitGone(dialog, kFileW, kFileH)) return 0;
    for (const auto until = Clock::now() + std::chrono::seconds(60); !shown && Clock::now() < until;)
      if (!(shown = vtest::FindTopLevel(dpy, path)))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return shown;
  }
  // The shown alert's window with this title, or 0 after a minute.
  Window Alerted(const char* title) { return WaitTitled(title, std::chrono::seconds(60)); }
  // Drawn by typed commands: a line, a circle, a text, and a box given the
  // drawing's own pattern fill.
  bool DrawByTyping() {
    return Type("LINE;0,0;6,2;|CIRD;4;8,8;|TEXT2;Kept;3,5;|BOX;10,0;12,2;CHANGEFS;11,0;Checks;");
  }
};

// Each type the save dialog offers, chosen in the list with a name typed
// without an extension: the drawings of both written generations hold all
// that the first save did (as the outside reader judges them, and again
// after the program opened them); the generation that is read but not
// written is refused with the reason, and the drawing stays as it was.
TEST_F(SaveAsOnX11, EachTypeTheDialogOffersSavesTheWholeDrawing) {
  ASSERT_NO_FATAL_FAILURE(WriteReceived(drawing));
  fs::create_directories(home + "/Desktop");
  WriteText(home + "/Desktop/log.ini", "%Home/velmora.log\n");
  ASSERT_NO_FATAL_FAILURE(Start());
  FocusCanvas();
  ASSERT_TRUE(DrawByTyping());
  const std::string reference = home + "/reference.vmdwg";
  ASSERT_NO_FATAL_FAILURE(Saved());
  fs::copy_file(drawing, reference);
  const std::string made = Judge(kClasses, reference);
  for (const char* want : {"CVelLine2", "CVelCir2", "CVelText2 Kept", "CVelPoly2  Checks"})
    EXPECT_NE(made.find(want), std::string::npos) << want << " not drawn:\n" << made << Said();

  struct Case {
    const char* typed;  // into the name field
    const char* type;   // chosen in the list
    const char* file;   // the file written; empty: none
  } const cases[] = {
      {"older", "Velmora v7 drawings (.vm7)", "older.vm7"},
      {"current", "Velmora v8 drawings (.vmdwg)", "current.vmdwg"},
      {"oldest", "Velmora v6 drawings (.vel)", ""},
      {"typed.vm7", "Velmora v8 drawings (.vmdwg)", "typed.vm7"},
  };
  std::string lastPath = drawing;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FocusCanvas();
    ASSERT_NO_FATAL_FAILURE(SaveAs(c.typed, c.type));
    if (!*c.file) {
      const Window alert = Alerted("Error Saving File");
      EXPECT_NE(alert, 0u) << "no alert" << Titles() << Said();
      const std::string log = ReadText(home + "/velmora.log");
      EXPECT_NE(log.find("Cannot save " + home + "/" + c.typed +
                         ".vel: files of version 24 are read but not written"),
                std::string::npos)
          << log;
      if (alert) {
        ASSERT_TRUE(Do({"key", "Return"}) && Gone(alert));
      }
      std::error_code ec;
      EXPECT_FALSE(fs::exists(home + "/" + c.typed + ".vel", ec));
      // The drawing keeps its name: the window still shows it.
      EXPECT_NE(vtest::FindTopLevel(dpy, lastPath), 0u) << Titles();
      continue;
    }
    const std::string path = home + "/" + c.file;
    EXPECT_EQ(SameAs(reference, path), "same") << Said();
    // The window takes the drawing's new name.
    EXPECT_NE(WaitTitled(path.c_str()), 0u) << Titles() << Said();
    lastPath = path;
  }

  // Each file written, opened by File > Open (the one under its name last
  // saved is open already), then saved as a current drawing again: the
  // program read all of it.
  for (const Case& c : cases) {
    if (!*c.file || home + "/" + c.file == lastPath) continue;
    SCOPED_TRACE(std::string("opened ") + c.file);
    const std::string path = home + "/" + c.file;
    const Window w = Open(path);
    ASSERT_NE(w, 0u) << "no window of " << path << Titles() << Said();
    ASSERT_NO_FATAL_FAILURE(TakePlace(w));
    FocusCanvas();
    const std::string again = std::string("again_") + c.typed;
    ASSERT_NO_FATAL_FAILURE(SaveAs(again.substr(0, again.find('.')), "Velmora v8 drawings (.vmdwg)"));
    EXPECT_EQ(SameAs(reference, home + "/" + again.substr(0, again.find('.')) + ".vmdwg"), "same") << Said();
  }
  EXPECT_TRUE(program.Running()) << Said();
}

// Save As onto a file that is there asks first: "Cancel" leaves the file
// as it was and the save dialog open for another name, "Replace" writes
// the drawing over it.
TEST_F(SaveAsOnX11, SavingOverAFileAsksFirst) {
  ASSERT_NO_FATAL_FAILURE(WriteReceived(drawing));
  ASSERT_NO_FATAL_FAILURE(Start());
  FocusCanvas();
  ASSERT_TRUE(DrawByTyping());
  const std::string reference = home + "/reference.vmdwg";
  ASSERT_NO_FATAL_FAILURE(Saved());
  fs::copy_file(drawing, reference);
  const std::string other = home + "/other.vm7";
  WriteText(other, "somebody's work");
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "Replace" : "Cancel");
    FocusCanvas();
    Window files = 0;
    Pt filesAt{};
    ASSERT_NO_FATAL_FAILURE(SaveAs("other", "Velmora v7 drawings (.vm7)", &files, &filesAt));
    Window ask = 0;
    Pt at{};
    ASSERT_TRUE(WaitFor(kAskW, kAskH, &ask, &at)) << "saved over a file without asking" << Titles() << Said();
    std::string why;
    EXPECT_TRUE(WaitText({at.x + 6, at.y + 4}, 300, 20, {"Warning: File Already Exists", "Alert:"}, 0, &why))
        << why;
    ASSERT_TRUE(
        Click(replace ? Pt{at.x + kReplace.x, at.y + kReplace.y} : Pt{at.x + kKeep.x, at.y + kKeep.y}));
    ASSERT_TRUE(WaitGone(ask, kAskW, kAskH)) << Titles();
    if (replace) {
      EXPECT_TRUE(WaitGone(files, kFileW, kFileH)) << "the save dialog stays" << Titles();
      EXPECT_EQ(SameAs(reference, other), "same") << Said();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      EXPECT_EQ(ReadText(other), "somebody's work");
      ASSERT_NE(FindBySize(kFileW, kFileH), 0u) << "the save dialog went with the question" << Titles();
      ASSERT_TRUE(Click({filesAt.x + kCancel.x, filesAt.y + kCancel.y}));
      ASSERT_TRUE(WaitGone(files, kFileW, kFileH)) << "the save dialog stays" << Titles();
      EXPECT_EQ(ReadText(other), "somebody's work");
    }
  }
}

// Save As into a folder the user may not write (the program runs as an
// unprivileged user: CI runs as root, who writes anywhere) says so, names
// the file, and loses nothing: no file there, the drawing's own file as it
// was, and the drawing saves whole elsewhere afterwards.
TEST_F(SaveAsOnX11, AFolderThatCannotBeWrittenSaysSoAndLosesNothing) {
  ASSERT_EQ(::geteuid(), 0u) << "the refusal to write is shown by a program run as nobody; run as root";
  ASSERT_FALSE(vtest::FindTool("setpriv").empty()) << "setpriv is missing: install util-linux";
  ASSERT_EQ(vtest::WhyNobodyCannotRun(std::string(VELMORA_BINARY_DIR) + "/bin/velmora"), "");
  ASSERT_NO_FATAL_FAILURE(WriteReceived(drawing));
  fs::create_directories(home + "/Desktop");
  WriteText(home + "/Desktop/log.ini", "%Home/velmora.log\n");
  const std::string locked = home + "/locked";
  fs::create_directories(locked);
  // Nobody's session: the home and what is in it are nobody's, the folder
  // stays root's alone.
  for (const auto& e : fs::recursive_directory_iterator(home))
    if (e.path() != locked) {
      ASSERT_EQ(::lchown(e.path().c_str(), 65534, 65534), 0) << e.path();
    }
  ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0755), 0);
  const std::string before = ReadText(drawing);
  ASSERT_TRUE(program.Start({vtest::FindTool("setpriv"), "--reuid=65534", "--regid=65534", "--clear-groups",
                             "--", std::string(VELMORA_BINARY_DIR) + "/bin/velmora", drawing},
                            env, home + "/out.log"));
  const Window main = WaitTitled(drawing.c_str(), std::chrono::seconds(60));
  ASSERT_NE(main, 0u) << "no drawing window" << Titles() << Said();
  ASSERT_NO_FATAL_FAILURE(TakePlace(main));
  FocusCanvas();
  ASSERT_TRUE(DrawByTyping());
  ASSERT_NO_FATAL_FAILURE(SaveAs(locked + "/plan", "Velmora v8 drawings (.vmdwg)"));
  const Window alert = Alerted("Error Saving File");
  EXPECT_NE(alert, 0u) << "no alert" << Titles() << Said();
  const std::string log = ReadText(home + "/velmora.log");
  EXPECT_NE(log.find(locked + "/plan.vmdwg"), std::string::npos) << "the message names no file: " << log;
  EXPECT_NE(log.find("ermission"), std::string::npos) << "the message gives no reason: " << log;
  if (alert) {
    ASSERT_TRUE(Do({"key", "Return"}) && Gone(alert));
  }
  std::error_code ec;
  EXPECT_TRUE(fs::is_empty(locked, ec)) << "something was left in the folder";
  EXPECT_EQ(ReadText(drawing), before) << "the drawing's own file changed";
  EXPECT_NE(vtest::FindTopLevel(dpy, drawing), 0u) << "the drawing lost its name" << Titles();
  // Nothing of the work is lost: saved elsewhere, it is all there.
  const std::string elsewhere = home + "/kept.vmdwg";
  FocusCanvas();
  ASSERT_NO_FATAL_FAILURE(SaveAs("kept", "Velmora v8 drawings (.vmdwg)"));
  for (const auto until = Clock::now() + std::chrono::seconds(60);
       !fs::exists(elsewhere, ec) && Clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string made = Judge(kClasses, elsewhere);
  for (const char* want : {"CVelLine2", "CVelCir2", "CVelText2 Kept", "CVelPoly2  Checks"})
    EXPECT_NE(made.find(want), std::string::npos) << want << " lost:\n" << made << Said();
  EXPECT_TRUE(program.Running()) << Said();
}

}  // namespace

}  // namespace save_as_on_x11_test
