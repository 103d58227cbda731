// The dialogs' keys in the running program on an Xvfb server, driven by
// xdotool as a drafter types: Tab and Shift+Tab move the focus round a
// dialog's controls, a name shown in a field is replaced by what is typed
// when the field takes the focus from the keys, Enter in a field answers
// and Esc cancels. What the user sees is judged: the file saved under the
// typed name, the dialog still open, the button that the moved focus
// presses, the text in the field.
#include "AcceptanceSessionImpl.h"

namespace dialog_keys_on_x11_test {

using namespace acceptsession;
namespace {

// The e-mail question (400 x 164): its answer field, as placed in it.
constexpr int kAskW = 400, kAskH = 164;
constexpr Pt kAskField{14, 88};
// The alert the e-mail command answers with when it cannot send.
constexpr int kAlertW = 340, kAlertH = 200;

class DialogKeys : public ByHand {
 protected:
  // Types the keys into whatever has the focus, each key by its name.
  bool Keys(const std::vector<std::string>& keys) {
    if (keys.empty()) return true;
    std::vector<std::string> args = {"key", "--delay", "40"};
    args.insert(args.end(), keys.begin(), keys.end());
    return Do(args);
  }
  // Whether the window is still shown after a while long enough for a
  // posted end to have closed it.
  bool StaysOpen(Window w, int width, int height) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    XWindowAttributes wa;
    XSync(dpy, False);
    return FindBySize(width, height) == w && XGetWindowAttributes(dpy, w, &wa) && wa.map_state == IsViewable;
  }
  bool AlertShown() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return FindBySize(kAlertW, kAlertH) != 0;
  }
  // The e-mail command's question, opened from the command line.
  void OpenEMail(Window* ask, Pt* at) {
    FocusCanvas();
    ASSERT_TRUE(Type("EMAILDOC;"));
    ASSERT_TRUE(WaitFor(kAskW, kAskH, ask, at)) << "no e-mail dialog" << Titles() << Said();
  }
  void CloseAlert() {
    Window alert = 0;
    Pt at{};
    ASSERT_TRUE(WaitFor(kAlertW, kAlertH, &alert, &at)) << "no alert" << Titles() << Said();
    ASSERT_TRUE(Do({"key", "Return"}) && WaitGone(alert, kAlertW, kAlertH)) << Titles();
  }
};

std::vector<std::string> Times(int n, const char* key) { return std::vector<std::string>(size_t(n), key); }

// Save As shows the drawing's name in its name field with the focus there:
// a name typed then, or after the focus went once round the dialog's five
// controls (folder list, name, type list, "Save", "Cancel") with Tab or
// Shift+Tab, replaces it, and Enter saves under that name. Esc cancels and
// saves nothing.
TEST_F(DialogKeys, TheFileDialogsNameIsReplacedByWhatIsTyped) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  struct Case {
    const char* how;
    std::vector<std::string> keys;  // before the name is typed
    const char* typed;              // then typed, and Enter; empty: nothing
  } const cases[] = {
      {"as it opens", {}, "site"},
      {"Tab round", Times(5, "Tab"), "yard"},
      {"Shift+Tab round", Times(5, "shift+Tab"), "plot"},
      {"Esc", {"Escape"}, ""},
  };
  const fs::path folder = fs::path(drawing).parent_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    FocusCanvas();
    ASSERT_TRUE(Type("SAVEAS;"));
    Window dialog = 0;
    Pt at{};
    ASSERT_TRUE(WaitFor(kFileW, kFileH, &dialog, &at)) << "no file dialog" << Titles() << Said();
    ASSERT_TRUE(Keys(c.keys));
    if (*c.typed) {
      ASSERT_TRUE(Do({"type", "--delay", "20", std::string(c.typed) + ".vmdwg"}) && Keys({"Return"}));
    }
    EXPECT_TRUE(WaitGone(dialog, kFileW, kFileH)) << "the file dialog stays" << Titles();
    if (!*c.typed) continue;
    const std::string path = (folder / (std::string(c.typed) + ".vmdwg")).string();
    EXPECT_NE(WaitTitled(path.c_str()), 0u) << "not saved as " << path << Titles() << Said();
    std::error_code ec;
    EXPECT_TRUE(fs::exists(path, ec)) << path;
  }
  // Nothing else was written beside the drawings named.
  std::vector<std::string> written;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".vmdwg") written.push_back(e.path().filename().string());
  std::sort(written.begin(), written.end());
  const std::string own = fs::path(drawing).filename().string();
  std::vector<std::string> want = {own, "plot.vmdwg", "site.vmdwg", "yard.vmdwg"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(written, want);
}

// The e-mail question (its field, "Cancel", "Send"): Tab and Shift+Tab move
// the focus on and leave it open; Enter presses the button that has the
// focus ("Send" with no recipient is answered by an alert, "Cancel" by
// none); Esc cancels without sending. A recipient typed once is shown the
// next time, and what is typed replaces it.
TEST_F(DialogKeys, TheEMailDialogsKeysMoveTheFocusAndCancel) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  enum Then { kOpen, kGone, kAlert };
  struct Case {
    const char* how;
    std::vector<std::string> keys;
    Then then;
  } const cases[] = {
      {"Tab", {"Tab"}, kOpen},
      {"Shift+Tab", {"shift+Tab"}, kOpen},
      {"Tab round", Times(3, "Tab"), kOpen},
      {"Tab to Cancel, Enter", {"Tab", "Return"}, kGone},
      {"Tab to Send, Enter", {"Tab", "Tab", "Return"}, kAlert},
      {"Shift+Tab to Send, Enter", {"shift+Tab", "Return"}, kAlert},
      {"Esc", {"Escape"}, kGone},
      {"Tab, Esc", {"Tab", "Escape"}, kGone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Window ask = 0;
    Pt at{};
    ASSERT_NO_FATAL_FAILURE(OpenEMail(&ask, &at));
    ASSERT_TRUE(Keys(c.keys));
    switch (c.then) {
      case kOpen:
        EXPECT_TRUE(StaysOpen(ask, kAskW, kAskH)) << "the keys closed the dialog" << Titles();
        EXPECT_FALSE(AlertShown()) << "the keys sent the drawing";
        ASSERT_TRUE(Keys({"Escape"}));
        ASSERT_TRUE(WaitGone(ask, kAskW, kAskH)) << "Esc leaves the dialog open" << Titles();
        break;
      case kGone:
        ASSERT_TRUE(WaitGone(ask, kAskW, kAskH)) << Titles();
        EXPECT_FALSE(AlertShown()) << "the keys sent the drawing";
        break;
      case kAlert:
        ASSERT_TRUE(WaitGone(ask, kAskW, kAskH)) << Titles();
        ASSERT_NO_FATAL_FAILURE(CloseAlert());
        break;
    }
  }

  // A recipient answered with Enter (no account sends it: an alert) is
  // shown the next time, selected: what is typed replaces it.
  Window ask = 0;
  Pt at{};
  ASSERT_NO_FATAL_FAILURE(OpenEMail(&ask, &at));
  ASSERT_TRUE(Do({"type", "--delay", "20", "old@example.org"}) && Keys({"Return"}));
  ASSERT_TRUE(WaitGone(ask, kAskW, kAskH)) << Titles();
  ASSERT_NO_FATAL_FAILURE(CloseAlert());
  ASSERT_NO_FATAL_FAILURE(OpenEMail(&ask, &at));
  ASSERT_TRUE(Do({"type", "--delay", "20", "new@example.org"}));
  std::string why;
  EXPECT_TRUE(WaitText({at.x + kAskField.x, at.y + kAskField.y}, 360, 18,
                       {"new@example.org", "old@example.orgnew@example.org", "old@example.org"}, 0, &why))
      << why;
  ASSERT_TRUE(Keys({"Escape"}));
  ASSERT_TRUE(WaitGone(ask, kAskW, kAskH)) << Titles();
  EXPECT_FALSE(AlertShown()) << "Esc sent the drawing";
  EXPECT_TRUE(program.Running()) << Said();
}

// The sheet dialogs (a name field, or the sheets' list, then "Cancel" and
// one or two buttons that answer): Tab moves the focus round and answers
// nothing, the shown name is replaced by what is typed, Enter answers and
// Esc cancels. The saved drawing's sheets show what each did.
TEST_F(DialogKeys, TheSheetDialogsAnswerEnterAlone) {
  ASSERT_NO_FATAL_FAILURE(StartAndCalibrate());
  struct Size {
    int w, h;
  };
  std::vector<std::string> sheets;
  Saved(&sheets);
  ASSERT_FALSE(HasFailure());
  struct Case {
    const char* keyword;
    std::vector<std::string> keys;  // typed first
    bool open;                      // the keys leave the dialog open (Esc then closes it)
    const char* typed;              // then typed
    const char* answer;             // then pressed: "Return", "Escape"
    const char* made;               // the sheet the answer adds after the current one, or renames it to
  } const cases[] = {
      {"NEWSHEETDLG;", {"Tab"}, true, "", "", ""},
      {"NEWSHEETDLG;", {"shift+Tab"}, true, "", "", ""},
      {"NEWSHEETDLG;", Times(4, "Tab"), false, "Site", "Return", "Site"},
      {"NEWSHEETDLG;", {}, false, "Yard", "Escape", ""},
      {"RENAMESHEETDLG;", {"Tab"}, true, "", "", ""},
      {"RENAMESHEETDLG;", {}, false, "Plan", "Return", "Plan"},
      {"RENAMESHEETDLG;", Times(3, "shift+Tab"), false, "Lot", "Escape", ""},
      // The sheets' order: its list has the focus; Tab moves it to "Cancel",
      // then to "Apply", and Enter presses the button.
      {"REORDERSHEETSDLG;", {"Tab"}, false, "", "Return", ""},
      {"REORDERSHEETSDLG;", {"Tab", "Tab"}, false, "", "Return", ""},
      {"REORDERSHEETSDLG;", {}, false, "", "Escape", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keyword << " " << c.typed << " " << c.answer);
    std::vector<std::string> before;
    Saved(&before);
    FocusCanvas();
    ASSERT_TRUE(Type(c.keyword));
    Window dialog = 0;
    Pt at{};
    const Size size = std::string(c.keyword) == "REORDERSHEETSDLG;" ? Size{300, 400} : Size{400, 150};
    ASSERT_TRUE(WaitFor(size.w, size.h, &dialog, &at)) << "no sheet dialog" << Titles() << Said();
    ASSERT_TRUE(Keys(c.keys));
    if (c.open) {
      EXPECT_TRUE(StaysOpen(dialog, size.w, size.h)) << "the keys closed the dialog" << Titles();
      ASSERT_TRUE(Keys({"Escape"}));
    } else {
      if (*c.typed) {
        ASSERT_TRUE(Do({"type", "--delay", "20", c.typed}));
      }
      ASSERT_TRUE(Keys({c.answer}));
    }
    ASSERT_TRUE(WaitGone(dialog, size.w, size.h)) << "the keys leave the dialog open" << Titles();
    std::vector<std::string> want = before;
    if (std::string(c.keyword) == "NEWSHEETDLG;" && *c.made) {
      // After the current sheet: the one that the last answer made or kept.
      want.push_back(c.made);
    } else if (*c.made) {
      for (std::string& name : want)
        if (name != "COMMON" && name == before.back()) name = c.made;
    }
    std::vector<std::string> after;
    Saved(&after);
    EXPECT_EQ(after, want);
  }
  EXPECT_TRUE(program.Running()) << Said();
}

}  // namespace

}  // namespace dialog_keys_on_x11_test
