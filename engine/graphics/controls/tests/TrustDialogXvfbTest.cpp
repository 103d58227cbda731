// The trust gate's question on X11: a real dialog window with the exact
// text and three answers, clicked with xdotool. Each answer does what its
// button says, and the window goes away after it.
#include <sstream>
#include <string>

#include "Xvfb.h"
#include "tarne.h"
#include "tarnw_testkit/MenuWindowX11Impl.h"

namespace trust_dialog_xvfb_test {

namespace {

class Counting : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_TrustAllowed && mp) {
      const auto* r = reinterpret_cast<const TRUSTREQ*>(mp);
      ++allowed;
      if (r->count > 0) target = r->targets[0];
    }
    if (idMsg == MSG_DocFileGetPath) return const_cast<char16_t*>(u"/tmp/plan.vmdwg");
    return nullptr;
  }
  void Release() override {}
  int allowed = 0;
  std::u16string target;
};

struct Geometry {
  int x = 0, y = 0, w = 0, h = 0;
};

class TrustDialogOnX11 : public shelltest::MenuWindowOnX11 {
 protected:
  void SetUp() override {
    Start(u"9 trust\n1,-2,0,File,,\n2,0,0,Open,,OPEN;\n");
    if (HasFatalFailure()) return;
    TrustGateReset();
    TrustGateSetAsker(nullptr);
  }
  void TearDown() override {
    TrustGateReset();
    MenuWindowOnX11::TearDown();
  }

  // The question's window: the one top-level window of the dialog's size
  // (the framework's windows carry no title for the server; their captions
  // are drawn); empty when none is mapped.
  std::string FindDialog() {
    std::string out;
    if (vtest::RunTool({"xwininfo", "-root", "-children"}, xvfb.Display(), &out) != 0) return {};
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      if (line.find(" 540x230+") == std::string::npos) continue;
      const size_t at = line.find("0x");
      if (at == std::string::npos) continue;
      std::string id = line.substr(at, line.find(' ', at) - at);
      std::string state;
      vtest::RunTool({"xwininfo", "-id", id}, xvfb.Display(), &state);
      if (state.find("IsViewable") != std::string::npos) return id;
    }
    return {};
  }

  Geometry GeometryOf(const std::string& id) {
    std::string out;
    Geometry g;
    if (vtest::RunTool({"xdotool", "getwindowgeometry", "--shell", id}, xvfb.Display(), &out) != 0) return g;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string key = line.substr(0, eq);
      const int v = std::atoi(line.c_str() + eq + 1);
      if (key == "X") g.x = v;
      if (key == "Y") g.y = v;
      if (key == "WIDTH") g.w = v;
      if (key == "HEIGHT") g.h = v;
    }
    return g;
  }
};

TEST_F(TrustDialogOnX11, EachAnswerDoesWhatItSays) {
  ASSERT_FALSE(vtest::FindTool("xdotool").empty()) << "xdotool is missing: install it (scripts/deps.sh)";
  ASSERT_FALSE(vtest::FindTool("xwininfo").empty())
      << "xwininfo is missing: install x11-utils (scripts/deps.sh)";
  // Button centres across the dialog, from its left edge.
  const struct {
    const char* name;
    int buttonX;
    int allowed;
    TRUSTANSWER next;  // what the same document gets asking again
  } cases[] = {
      {"Allow once", 14 + 75, 1, TRUST_ASKING},
      {"Allow for this document", 174 + 100, 1, TRUST_ALLOWED},
      {"Refuse", 384 + 71, 0, TRUST_ASKING},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TrustGateReset();
    Counting doc;
    ASSERT_EQ(TrustGateCheck(TRUST_RUN_SCRIPT, &doc, u"REDRAW;", &doc, nullptr), TRUST_ASKING);
    std::string id;
    PumpUntil([&] { return !(id = FindDialog()).empty(); }, 200);
    ASSERT_FALSE(id.empty()) << "the question's window is shown";
    const Geometry g = GeometryOf(id);
    ASSERT_GT(g.w, 0);
    // Nothing runs until the user answers.
    EXPECT_EQ(doc.allowed, 0);
    ASSERT_TRUE(xvfb.Xdotool({"mousemove", std::to_string(g.x + c.buttonX), std::to_string(g.y + g.h - 27)}));
    PumpUntil([] { return true; }, 100);
    ASSERT_TRUE(xvfb.Xdotool({"click", "1"}));
    PumpUntil([&] { return FindDialog().empty(); }, 100);
    EXPECT_TRUE(FindDialog().empty()) << "the window goes after the answer";
    EXPECT_EQ(doc.allowed, c.allowed);
    if (c.allowed) {
      EXPECT_EQ(doc.target, u"REDRAW;");
    }
    if (c.next == TRUST_ALLOWED) {
      EXPECT_EQ(TrustGateCheck(TRUST_RUN_SCRIPT, &doc, u"REDRAW;", &doc, nullptr), TRUST_ALLOWED);
    } else {
      // Asked again: the window comes back; Esc closes it and refuses.
      ASSERT_EQ(TrustGateCheck(TRUST_RUN_SCRIPT, &doc, u"REDRAW;", &doc, nullptr), TRUST_ASKING);
      PumpUntil([&] { return !(id = FindDialog()).empty(); }, 200);
      ASSERT_FALSE(id.empty());
      const int before = doc.allowed;
      const Geometry again = GeometryOf(id);
      ASSERT_TRUE(xvfb.Xdotool(
          {"mousemove", std::to_string(again.x + 270), std::to_string(again.y + 60), "click", "1"}));
      PumpUntil([] { return true; }, 100);
      ASSERT_TRUE(xvfb.Xdotool({"key", "Escape"}));
      PumpUntil([&] { return FindDialog().empty(); }, 100);
      EXPECT_TRUE(FindDialog().empty()) << "Esc closes the question";
      EXPECT_EQ(doc.allowed, before);
    }
  }
}

}  // namespace

}  // namespace trust_dialog_xvfb_test
