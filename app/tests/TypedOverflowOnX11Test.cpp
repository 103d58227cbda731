// Typed numbers beyond the range of a double in the running program on an
// Xvfb server, driven by xdotool alone: at a point, radius, angle or factor
// prompt such a number is refused with the prompt window's error, the same
// prompt is asked again and the next valid answer is used; nothing is made
// from the refused line. The saved drawing is read by the outside python3
// reader.
#include "AcceptanceSessionImpl.h"

namespace typed_overflow_on_x11_test {

using namespace acceptsession;
namespace {

class TypedOverflowOnX11 : public AcceptanceSessionOnX11 {
 protected:
  // The prompt window (kPromptW x kPromptH) shows this text of the list.
  bool PromptSays(const std::vector<std::string>& texts, size_t want, std::string* why) {
    constexpr int kPromptW = 360, kPromptH = 20;
    Window w = 0;
    Pt box{};
    if (!WaitFor(kPromptW, kPromptH, &w, &box)) return *why = "no prompt window: " + Titles(), false;
    // Only what the screen shows of it: the window opens at the pointer.
    const int shown = std::min(kPromptW - 4, int(DisplayWidth(dpy, DefaultScreen(dpy)) - box.x) - 2);
    return WaitText({box.x + 2, box.y + 2}, shown, kPromptH - 4, texts, want, why);
  }
};

const char kError[] = "Number out of range";

// Each overflowing form at its prompt: the error shows, the prompt is asked
// again (where its text is fixed, it is seen with the first key of the next
// answer), and the valid answer typed after it makes the entity.
TEST_F(TypedOverflowOnX11, RefusedWithTheErrorAndAskedAgain) {
  const std::string huge = "1" + std::string(400, '0');
  struct Case {
    const char* what;
    std::string before;  // the keys up to the prompt that gets the value
    std::string value;   // beyond the range of a double
    const char* prompt;  // that prompt's text, or null where it shows a value
    std::string after;   // the next answer and the rest of the command
    Ent made;
  };
  const auto line = [](double x1, double y1, double x2, double y2) { return Ent{2, 0, {x1, y1, x2, y2}}; };
  const Case cases[] = {
      {"point x", "LINE;", huge + ",0", "First point:", "2,3;4,5;|", line(2, 3, 4, 5)},
      {"point y", "LINE;6,3;", "8,1.0e400", "Next point:", "8,5;|", line(6, 3, 8, 5)},
      {"radius", "CIRR;", "1.0e308*10", "Radius:", "2;1,1;|", {6, 0, {1, 1, 2}}},
      {"angle", "LINE;10,0;12,0;|ROTATE;11,0;", "-" + huge, nullptr, "90;10,0;;", line(10, 0, 10, 2)},
      {"factor", "LINE;0,-10;2,-10;|SCALE;1,-10;", "1.0e400", nullptr, "3;0,-10;", line(0, -10, 6, -10)},
  };
  Start();
  // The prompt window opens at the pointer: left of the middle, it is
  // wholly on the screen.
  ASSERT_TRUE(Click({origin.x + 0.2 * size.x, origin.y + 0.5 * size.y}));
  std::vector<Ent> want;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Type(c.before + c.value + ";"));
    std::string why;
    std::vector<std::string> texts = {kError};
    if (c.prompt) texts.push_back(c.prompt + c.after.substr(0, 1));
    EXPECT_TRUE(PromptSays(texts, 0, &why)) << why << Said();
    if (c.prompt) {
      ASSERT_TRUE(Type(c.after.substr(0, 1)));
      EXPECT_TRUE(PromptSays(texts, 1, &why)) << why << Said();
      ASSERT_TRUE(Type(c.after.substr(1)));
    } else {
      ASSERT_TRUE(Type(c.after));
    }
    want.push_back(c.made);
  }
  // "1e308" is no number to the scanner (no point before the exponent): it
  // ends the request as the user's default would, and LINE with it; the
  // next line is read as a command, and the root says it knows none such.
  ASSERT_TRUE(Type("LINE;1e308;2,2;"));
  Window w = 0;
  Pt at{};
  ASSERT_TRUE(WaitFor(kAlertW, kAlertH, &w, &at)) << "no alert; " << Titles() << Said();
  std::string why;
  EXPECT_TRUE(WaitText({at.x + 6, at.y + 35}, kAlertW - 12, 26, {"Unknown command: 2,2", kError}, 0, &why))
      << why;
  ASSERT_TRUE(Do({"key", "Return"}) && WaitGone(w, kAlertW, kAlertH)) << "the alert stays";
  ExpectHolds(Saved(), want);
}

}  // namespace

}  // namespace typed_overflow_on_x11_test
