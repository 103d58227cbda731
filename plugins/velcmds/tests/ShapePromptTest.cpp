// What the shape, path, point, text and page commands ask at each step: the
// plug-in's text of that state, formatted with the remembered number where
// the prompt offers one.
#include "tests/ShapeCmdTestUtil.h"

namespace shape_prompt_test {

using namespace vctest;

namespace {

// The prompt window: keeps the last prompt shown.
class PromptWindow : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_CmdMgrPrompt && mp) last = MPARMPTR(const char16_t*);
    return nullptr;
  }
  void Release() override {}
  std::u16string last;
};

class ShapePromptTest : public ShapeCmdTest {
 protected:
  void SetUp() override {
    ShapeCmdTest::SetUp();
    // The plug-in's texts, as the start-up script loads them.
    const std::string path = std::string(VELMORA_SOURCE_DIR) + "/resources/rsc/velcmds.rsc";
    auto* rsc = GPObj<IRscMgr>(hRscMgr);
    ASSERT_NE(rsc, nullptr);
    ASSERT_TRUE(rsc->RscLoadFile(veldb::FromUtf8(path).c_str())) << path;
    m_rcvr = pgp[hCmdRcvr];
    pgp[hCmdRcvr] = &window;
  }
  void TearDown() override {
    ShapeCmdTest::TearDown();
    pgp[hCmdRcvr] = m_rcvr;
  }
  PromptWindow window;
  IMObject* m_rcvr = nullptr;
};

TEST_F(ShapePromptTest, EachStateAsksItsText) {
  struct Case {
    const char16_t* keys;
    int32_t n;
  } cases[] = {
      {u"ELIPP;", 3},
      {u"ELIPP;0,0;", 12},
      {u"ELIPP;0,0;4,0;", 13},
      {u"ELIPC;0,0;4,0;", 25},
      {u"ELIPI;0,0;", 26},
      {u"ELIPI;0,0;1,1;", 27},
      {u"ELIPI;0,0;1,1;5;", 28},
      {u"ELIPA;0,0;2,0;0,1;", 10},
      {u"ELIPA;0,0;2,0;0,1;2,0;", 11},
      {u"BOX;", 17},
      {u"BOX;0,0;", 18},
      {u"CALENDAR;0,0;", 18},
      {u"RPOLY;5;", 3},
      {u"RPOLY;5;0,0;", 20},
      {u"RPOLY;5;0,0;;", 72},
      {u"ARROW;", 1},
      {u"SPLINE2;0,0;", 2},
      {u"POINT;", 14},
      {u"TEXT2;", 47},
      {u"TEXT2;A;", 87},
      {u"MTEXT;0,0;", 18},
      {u"MTEXT;0,0;1,1;", 48},
      {u"PTEXTWH;", 52},
      {u"PTEXTWH;4;", 53},
      {u"PTEXTWH;4;2;", 14},
      {u"TXTAG;", 65},
      {u"TDATE;", 14},
      {u"TOOLPALETTE;0,0,0;", 18},
      {u"PAGE;0,10;", 18},
      {u"BOOK;0,10;20,0;", 63},
      {u"BOOK;0,10;20,0;1,9;", 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    Type(c.keys);
    EXPECT_EQ(window.last, std::u16string(velcmds::OwnText(c.n)));
    Type(u"|");
    EXPECT_TRUE(AtRoot());
  }
}

TEST_F(ShapePromptTest, SidesPromptOffersTheRememberedNumber) {
  velcmds::RPolySides() = 4;
  Type(u"RPOLY;");
  EXPECT_EQ(window.last, u"Number of sides <4>:");
  Type(u"7;|RPOLY;");
  EXPECT_EQ(window.last, u"Number of sides <7>:");
  Type(u"|");
}

}  // namespace

}  // namespace shape_prompt_test
