// The input requests through the real command manager and scanner: typed
// points and numbers, clicks through a stand-in view, the depth stage, the
// value requests and the point modifiers.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commands/tests/CmdTestImpl.h"

namespace cmd_request_test {

using namespace cmdtest;

namespace {

// A command that asks and keeps each reply with its value.
class Asker : public CCmd {
 public:
  Asker() : CCmd(CMDTYPE_NORMAL) {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdIsRoot:
        return RtnBool(false);
      case MSG_CmdRestore:
        ++restores;
        return nullptr;
      case MSG_CmdGPoint2: {
        const auto* p = MPARMPTR(const GPOINT2D*);
        Got(idMsg, GPOINT3D{p->x, p->y, 0});
        return RtnInt(1);
      }
      case MSG_CmdGPoint3:
        Got(idMsg, *MPARMPTR(const GPOINT3D*));
        return RtnInt(1);
      case MSG_CmdDbl:
      case MSG_CmdDist:
      case MSG_CmdBrng:
      case MSG_CmdAWid:
        Got(idMsg, GPOINT3D{*MPARMPTR(const double*), 0, 0});
        return RtnInt(1);
      case MSG_CmdInt:
        Got(idMsg, GPOINT3D{static_cast<double>(MPARMINT), 0, 0});
        return RtnInt(1);
      case MSG_CmdGWin2: {
        const auto* w = MPARMPTR(const GWIN2*);
        Got(idMsg, GPOINT3D{w->x1, w->y1, 0}, GPOINT3D{w->x2, w->y2, 0});
        return RtnInt(1);
      }
      case MSG_CmdText:
        text = MPARMPTR(const char16_t*);
        Got(idMsg, {});
        return RtnInt(1);
      case MSG_CmdBreak:
      case MSG_CmdAbort:
        Got(idMsg, {});
        return RtnInt(1);
      default:
        return CCmd::Msg(idMsg, mp);
    }
  }
  void Got(MSGID id, GPOINT3D v, GPOINT3D w = {}) {
    reply = id;
    value = v;
    value2 = w;
    ++replies;
  }
  MSGID reply = 0;
  GPOINT3D value{}, value2{};
  std::u16string text;
  int replies = 0, restores = 0;
};

// A line entity whose geometric answers come from the engine's line queries.
class LineEnt : public IEntity {
 public:
  LineEnt(double x1, double y1, double x2, double y2) : line{{x1, y1}, {x2, y2}} {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(0x60002);
      case MSG_DbId:
        return RtnU32(42);
      case MSG_EntGetGeo2:
        return mp == 1 ? &line : nullptr;
      case MSG_EntGetInfo: {
        const auto* q = MPARMPTR(const MSGS_EntGetInfo*);
        return RtnInt(GetInfoGLine2(&line, q->code, q->input, q->output));
      }
      default:
        return nullptr;
    }
  }
  void Release() override {}
  GLINE2D line;
};

class CmdRequestTest : public MgrFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MgrFixture::SetUp());
    pgp[hRootCmd] = root;
    pgp[hCurCmd] = root;
    // The prompt object keeps the last point.
    prompt.hook = [this](MSGID id, MPPTR mp) -> void* {
      if (id == MSG_CmdMgrGetLastPt) *reinterpret_cast<GPOINT3D*>(mp) = last;
      if (id == MSG_CmdMgrSetLastPt) last = *reinterpret_cast<const GPOINT3D*>(mp);
      return nullptr;
    };
    pgp[hCmdRcvr] = &prompt;
    pgp[hScriptMgr] = &scripts;
    // A view 10 device units to the drawing unit, its plane at z = 5.
    view.hook = [](MSGID id, MPPTR mp) -> void* {
      if (id == MSG_GPDevToWorld3) {
        auto* r = reinterpret_cast<MSGS_GPDevToWorld3*>(mp);
        *r->out = GPOINT3D{r->in->x / 10.0, r->in->y / 10.0, 5};
      } else if (id == MSG_GPToXYPlane) {
        reinterpret_cast<GPOINT3D*>(mp)->z = 0;
      } else if (id == MSG_GPGetViewInfo) {
        reinterpret_cast<GPVIEWINFO*>(mp)->zAxis = GPOINT3D{0, 0, 1};
      }
      return nullptr;
    };
    grid.hook = [](MSGID id, MPPTR mp) -> void* {
      if (id == 13353 || id == 13354) {
        auto* p = reinterpret_cast<GPOINT3D*>(mp);
        p->x = std::round(p->x);
        p->y = std::round(p->y);
      }
      return nullptr;
    };
    pgp[hCsrGDraw] = &view;
    pgp[hCsrGrid] = &grid;
    pgp[hCsrDoc] = &doc;
    asker = new Asker();
  }
  void TearDown() override {
    while (pgp[hCurCmd] && pgp[hCurCmd] != root) pgp[hCurCmd]->Release();
    pgp[hReqMod] = nullptr;
    MgrFixture::TearDown();
  }
  void Type(const char16_t* line) { pgp[hCurCmd]->Msg(MSG_CmdText, MpPtr(line)); }
  void Mouse(int32_t kind, int32_t x, int32_t y) {
    MOUSEPKT p{};
    p.kind = kind;
    p.x = x;
    p.y = y;
    pgp[hCurCmd]->Msg(MSG_CmdMouse, MpPtr(&p));
  }
  IMObject* Run(const char16_t* keyword) { return CmdMgrRunCmd(keyword); }
  Asker* asker = nullptr;
  GPOINT3D last{};
  Recorder prompt, scripts, view, grid, modifier;
  DocRecorder doc;
};

// Polar input turns degrees with the system's ten-digit half turn, so a
// right angle is off by a few 1e-10 of the distance.
// Polar input turns degrees with the system's ten-digit half turn, so a
// right angle is off by a few 1e-10 of the distance.
void ExpectPt(const GPOINT3D& got, double x, double y, double z) {
  EXPECT_NEAR(got.x, x, 1e-8);
  EXPECT_NEAR(got.y, y, 1e-8);
  EXPECT_NEAR(got.z, z, 1e-8);
}

}  // namespace

TEST_F(CmdRequestTest, TypedPoints) {
  struct Case {
    const char16_t* keyword;
    const char16_t* line;
    GPOINT3D last;
    MSGID reply;
    GPOINT3D want;
  } cases[] = {
      {u"$REQPT2", u"3,4", {}, MSG_CmdGPoint2, {3, 4, 0}},
      {u"$REQPT2", u"5", {}, MSG_CmdDbl, {5, 0, 0}},
      {u"$REQPT2", u"@10,5", {2, 3, 0}, MSG_CmdGPoint2, {12, 8, 0}},
      {u"$REQPT2", u"<90,10", {0, 0, 0}, MSG_CmdGPoint2, {0, 10, 0}},
      {u"$REQPT2", u"<180,2", {1, 1, 0}, MSG_CmdGPoint2, {-1, 1, 0}},
      {u"$REQPT2", u"1,2,3", {}, MSG_CmdGPoint2, {1, 2, 0}},
      {u"$REQPT2", u"", {}, MSG_CmdBreak, {}},
      {u"$REQPT2", u"what", {}, MSG_CmdBreak, {}},
      {u"$REQPT2", u"ept 3", {}, MSG_CmdBreak, {}},  // a keyword with more after it is no modifier
      {u"$REQPT3", u"1,2,3", {}, MSG_CmdGPoint3, {1, 2, 3}},
      {u"$REQPT3", u"1,2", {}, MSG_CmdGPoint3, {1, 2, 0}},
      {u"$REQPT3", u"@1,1,1", {2, 3, 4}, MSG_CmdGPoint3, {3, 4, 5}},
      {u"$REQPT3", u"7", {}, MSG_CmdDbl, {7, 0, 0}},
      {u"$REQPT2", u"1e308,0", {}, MSG_CmdBreak, {}},  // no point before the exponent: unreadable
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line, c.line + std::char_traits<char16_t>::length(c.line)));
    last = c.last;
    asker->reply = 0;
    IMObject* req = Run(c.keyword);
    ASSERT_NE(req, nullptr);
    EXPECT_EQ(pgp[hCurCmd], req);
    Type(c.line);
    EXPECT_EQ(pgp[hCurCmd], asker);
    EXPECT_EQ(asker->reply, c.reply);
    ExpectPt(asker->value, c.want.x, c.want.y, c.want.z);
    if (c.reply == MSG_CmdGPoint2 || c.reply == MSG_CmdGPoint3) ExpectPt(last, c.want.x, c.want.y, c.want.z);
  }
}

// A typed value beyond the range of a double, or a point an offset carries
// beyond it, is no answer: the prompt window shows the error, the prompt is
// asked again and the request stays for the next line, which it answers.
TEST_F(CmdRequestTest, OverflowIsRefusedAndAskedAgain) {
  const std::u16string huge = u"1" + std::u16string(400, u'0');
  struct Case {
    const char16_t* keyword;
    std::u16string line;
    GPOINT3D last;
    const char16_t* next;
    MSGID reply;
    GPOINT3D want;
  } cases[] = {
      {u"$REQPT2", huge + u",0", {}, u"3,4", MSG_CmdGPoint2, {3, 4, 0}},
      {u"$REQPT2", u"0," + huge, {}, u"3,4", MSG_CmdGPoint2, {3, 4, 0}},
      {u"$REQPT2", u"1.0e400,0", {}, u"3,4", MSG_CmdGPoint2, {3, 4, 0}},
      {u"$REQPT2", u"0,1.0e308*10", {}, u"5", MSG_CmdDbl, {5, 0, 0}},
      {u"$REQPT2", u"-1.0e400", {}, u"5", MSG_CmdDbl, {5, 0, 0}},
      {u"$REQPT2", u"@1.0e308,0", {1.0e308, 0, 0}, u"1,2", MSG_CmdGPoint2, {1, 2, 0}},
      {u"$REQPT2", u"<0,1.0e308", {1.0e308, 0, 0}, u"1,2", MSG_CmdGPoint2, {1, 2, 0}},
      {u"$REQPT3", u"@0,0,1.0e308", {0, 0, 1.0e308}, u"1,2,3", MSG_CmdGPoint3, {1, 2, 3}},
      {u"$REQPT3", u"1,2," + huge, {}, u"1,2,3", MSG_CmdGPoint3, {1, 2, 3}},
      {u"$REQDBL", u"1.0e400", {}, u"2.5", MSG_CmdDbl, {2.5, 0, 0}},
      {u"$REQBRNG", huge, {}, u"90", MSG_CmdBrng, {1.570796327, 0, 0}},
      {u"$REQAWID", u"-1.0e309", {}, u"90", MSG_CmdAWid, {90, 0, 0}},
      // The distance's number is typed at its nested point request.
      {u"$REQDIST", u"1.0e308*10", {}, u"5", MSG_CmdDist, {5, 0, 0}},
  };
  std::vector<std::u16string> errors;
  auto keepLast = prompt.hook;
  prompt.hook = [&](MSGID id, MPPTR mp) -> void* {
    if (id == MSG_CmdMgrAlert) {
      const auto* r = reinterpret_cast<const MSGS_CmdMgrNote*>(mp);
      errors.push_back(r->text ? r->text : u"(null)");
      EXPECT_EQ(r->clear, 1u) << "the refused line is not left typed";
    }
    return keepLast(id, mp);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line.begin(), c.line.begin() + std::min<size_t>(c.line.size(), 30)));
    last = c.last;
    asker->reply = 0;
    asker->replies = asker->restores = 0;
    errors.clear();
    IMObject* req = Run(c.keyword);
    ASSERT_NE(req, nullptr);
    IMObject* asking = pgp[hCurCmd];  // the distance's nested point request
    const int restores = asker->restores;
    Type(c.line.c_str());
    EXPECT_EQ(pgp[hCurCmd], asking) << "the request ended";
    EXPECT_EQ(asker->replies, 0);
    EXPECT_EQ(errors, std::vector<std::u16string>{u"Number out of range"});
    EXPECT_GT(asker->restores, restores) << "the prompt is not asked again";
    ExpectPt(last, c.last.x, c.last.y, c.last.z);
    Type(c.next);
    EXPECT_EQ(pgp[hCurCmd], asker);
    EXPECT_EQ(asker->reply, c.reply);
    ExpectPt(asker->value, c.want.x, c.want.y, c.want.z);
  }
  // A line the scanner does not read as numbers still ends the request,
  // without the error.
  errors.clear();
  Run(u"$REQPT2");
  Type(u"1e400,0");
  EXPECT_EQ(pgp[hCurCmd], asker);
  EXPECT_EQ(asker->reply, MSG_CmdBreak);
  EXPECT_TRUE(errors.empty());
  prompt.hook = keepLast;
}

TEST_F(CmdRequestTest, ClicksAndMoves) {
  // A 2-D click lands on z = 0 and on the grid.
  Run(u"$REQPT2");
  Mouse(7, 13, 27);  // a drag answers nothing
  Mouse(3, 13, 27);  // nor does a button release
  EXPECT_EQ(asker->replies, 0);
  Mouse(6, 13, 27);
  EXPECT_EQ(Count(&doc, 26533), 1);  // the document draws the cursor
  EXPECT_EQ(Count(&prompt, MSG_CmdMgrTrackPt2), 1);
  Mouse(2, 13, 27);
  EXPECT_EQ(asker->reply, MSG_CmdGPoint2);
  ExpectPt(asker->value, 1, 3, 0);

  // While a modifier constrains the cursor the grid does not snap.
  pgp[hReqMod] = &modifier;
  Run(u"$REQPT2");
  Mouse(2, 13, 27);
  ExpectPt(asker->value, 1.3, 2.7, 0);
  EXPECT_GE(Count(&modifier, MSG_CmdModifyPt), 1);
  pgp[hReqMod] = nullptr;

  // A click in another document's view breaks.
  DocRecorder other;
  pgp[hCmdDoc] = &other;
  Run(u"$REQPT2");
  Mouse(2, 13, 27);
  EXPECT_EQ(asker->reply, MSG_CmdBreak);
  pgp[hCmdDoc] = nullptr;

  // No view under the cursor: nothing happens.
  pgp[hCsrGDraw] = nullptr;
  IMObject* req = Run(u"$REQPT2");
  Mouse(2, 13, 27);
  EXPECT_EQ(pgp[hCurCmd], req);
  req->Msg(MSG_CmdAbort, 0);
  EXPECT_EQ(asker->reply, MSG_CmdAbort);
  EXPECT_GE(Count(&scripts, MSG_ScriptResume), 4);  // each request let a waiting script go on
}

TEST_F(CmdRequestTest, DepthStage) {
  doc.Answer(26513, 1);  // depth mode on
  Run(u"$REQPT3");
  Mouse(2, 20, 30);  // the base (2, 3, 5) on the grid
  EXPECT_EQ(asker->replies, 0);
  // The same view again looks along the depth line: the click is dropped.
  Mouse(2, 20, 30);
  EXPECT_EQ(asker->replies, 0);
  // Enter accepts the depth shown, 0 the first time.
  pgp[hCurCmd]->Msg(MSG_CmdBreak, 0);
  EXPECT_EQ(asker->reply, MSG_CmdGPoint3);
  ExpectPt(asker->value, 2, 3, 5);
  // Without depth mode a 3-D click replies at once.
  doc.answers.clear();
  Run(u"$REQPT3");
  Mouse(2, 41, 19);
  EXPECT_EQ(asker->reply, MSG_CmdGPoint3);
  ExpectPt(asker->value, 4, 2, 5);
}

TEST_F(CmdRequestTest, ValueRequests) {
  struct Case {
    const char16_t* keyword;
    std::vector<const char16_t*> lines;
    MSGID reply;
    double v = 0, w = 0, x = 0, y = 0;
  } cases[] = {
      {u"$REQINT", {u"12"}, MSG_CmdInt, 12},
      {u"$REQINT", {u"twelve"}, MSG_CmdBreak, 0},
      {u"$REQINT", {u"7/0"}, MSG_CmdBreak, 0},
      {u"$REQDBL", {u"2.5*2"}, MSG_CmdDbl, 5},
      {u"$REQBRNG", {u"90"}, MSG_CmdBrng, 1.570796327},
      {u"$REQAWID", {u"90"}, MSG_CmdAWid, 90},
      {u"$REQDIST", {u"0,0", u"3,0"}, MSG_CmdDist, 3},
      {u"$REQDIST", {u"5"}, MSG_CmdDist, 5},
      {u"$REQDIST", {u""}, MSG_CmdBreak, 0},
      {u"$REQWIN2", {u"5,1", u"2,4"}, MSG_CmdGWin2, 2, 1, 5, 4},
      {u"$REQTEXT", {u"hello"}, MSG_CmdText, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keyword, c.keyword + std::char_traits<char16_t>::length(c.keyword)));
    asker->reply = 0;
    ASSERT_NE(Run(c.keyword), nullptr);
    for (const char16_t* l : c.lines) Type(l);
    EXPECT_EQ(pgp[hCurCmd], asker);
    EXPECT_EQ(asker->reply, c.reply);
    EXPECT_NEAR(asker->value.x, c.v, 1e-9);
    if (c.reply == MSG_CmdGWin2) {
      EXPECT_EQ(asker->value.y, c.w);
      EXPECT_EQ(asker->value2.x, c.x);
      EXPECT_EQ(asker->value2.y, c.y);
    }
  }
  EXPECT_EQ(asker->text, u"hello");
}

TEST_F(CmdRequestTest, RightButtonAndTexts) {
  IMObject* req = Run(u"$REQINT");
  EXPECT_TRUE(AsBool(req->Msg(MSG_CmdWantsRButton, 0)));
  Mouse(4, 0, 0);
  EXPECT_EQ(asker->reply, MSG_CmdBreak);

  req = Run(u"$REQTEXT");
  EXPECT_TRUE(AsBool(req->Msg(MSG_CmdSpaceIsEnter, 0)));
  req->Msg(MSG_CmdBreak, 0);  // Enter on an empty line cancels a text
  EXPECT_EQ(asker->reply, MSG_CmdAbort);

  req = Run(u"$REQTEXTLINE");
  EXPECT_FALSE(AsBool(req->Msg(MSG_CmdSpaceIsEnter, 0)));
  EXPECT_GE(Count(&scripts, MSG_ScriptSetRaw), 1);
  // A variable's reference answers the variable's text, which is not run.
  scripts.hook = [](MSGID id, MPPTR) -> void* {
    return id == MSG_ScriptExpandVar ? const_cast<char16_t*>(u"ERASE;QUIT") : nullptr;
  };
  Type(u"$(V)");
  scripts.hook = nullptr;
  EXPECT_EQ(asker->reply, MSG_CmdText);
  EXPECT_EQ(asker->text, u"ERASE;QUIT");
  EXPECT_EQ(Count(&scripts, MSG_ScriptRunText), 0);
}

TEST_F(CmdRequestTest, ModifiersConstrainAndReplace) {
  // SAMEX keeps the prior point's x, for the cursor and for typed points.
  last = GPOINT3D{1, 2, 3};
  Run(u"$REQPT2");
  Type(u"SameX");
  ASSERT_NE(pgp[hReqMod], nullptr);
  GPOINT3D csr{9, 9, 9};
  EXPECT_TRUE(AsBool(pgp[hReqMod]->Msg(MSG_CmdModifyPt, MpPtr(&csr))));
  ExpectPt(csr, 1, 9, 9);
  Type(u"7,8,9");
  EXPECT_EQ(pgp[hReqMod], nullptr);
  EXPECT_EQ(pgp[hCurCmd], asker);
  EXPECT_EQ(asker->reply, MSG_CmdGPoint2);
  ExpectPt(asker->value, 1, 8, 0);

  // REF moves the reference of "@" input; the point request goes on.
  last = GPOINT3D{};
  IMObject* req = Run(u"$REQPT2");
  Type(u"ref");
  Type(u"10,10");
  EXPECT_EQ(pgp[hCurCmd], req);
  Type(u"@1,1");
  ExpectPt(asker->value, 11, 11, 0);

  // FIXD: the distance towards a point, in the XY plane.
  last = GPOINT3D{0, 0, 4};
  Run(u"$REQPT3");
  Type(u"fixd");
  Type(u"10");
  Type(u"3,4,7");
  EXPECT_EQ(asker->reply, MSG_CmdGPoint3);
  ExpectPt(asker->value, 6, 8, 0);

  // A modifier that ends without a point leaves the request waiting.
  req = Run(u"$REQPT2");
  Type(u"TAN");
  pgp[hCurCmd]->Msg(MSG_CmdAbort, 0);
  EXPECT_EQ(pgp[hCurCmd], req);
  EXPECT_EQ(asker->replies, 3);
}

TEST_F(CmdRequestTest, ModifierPointsOnEntities) {
  LineEnt line(0, 0, 10, 0), parallel(0, 1, 10, 1), cross(5, -5, 5, 5);
  GPOINT3D csr{8, 0.1, 0};
  pgp[ppt3Csr] = reinterpret_cast<IMObject*>(&csr);
  pgp[ppt3CsrRaw] = reinterpret_cast<IMObject*>(&csr);
  // The picking request is stood in for: the picks below go to the modifier.
  MSGS_CmdMgrAddCmd none{u"$REQPICK1RO", [] { return static_cast<IMObject*>(nullptr); }};
  mgr->Msg(MSG_CmdMgrAddCmd, MpPtr(&none));
  struct Case {
    std::vector<const char16_t*> lines;
    std::vector<LineEnt*> picks;
    bool point;
    GPOINT3D want;
  } cases[] = {
      {{u"ept"}, {&line}, true, {10, 0, 0}},
      {{u"mid"}, {&line}, true, {5, 0, 0}},
      {{u"org"}, {&line}, true, {0, 0, 0}},
      {{u"%", u"25"}, {&line}, true, {7.5, 0, 0}},  // counted from the nearer end
      {{u"int"}, {&line, &cross}, true, {5, 0, 0}},
      {{u"int"}, {&line, &parallel}, false, {}},
      {{u"ept"}, {nullptr}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lines[0], c.lines[0] + std::char_traits<char16_t>::length(c.lines[0])));
    const int before = asker->replies;
    IMObject* req = Run(u"$REQPT2");
    for (const char16_t* l : c.lines) Type(l);
    for (LineEnt* e : c.picks) pgp[hCurCmd]->Msg(MSG_CmdEnt, MpPtr(static_cast<IEntity*>(e)));
    if (c.point) {
      EXPECT_EQ(asker->replies, before + 1);
      EXPECT_EQ(asker->reply, MSG_CmdGPoint2);
      ExpectPt(asker->value, c.want.x, c.want.y, 0);
    } else {
      EXPECT_EQ(pgp[hCurCmd], req);
      req->Msg(MSG_CmdAbort, 0);
    }
  }
  pgp[ppt3Csr] = nullptr;
  pgp[ppt3CsrRaw] = nullptr;
}

// A request that hears two ends (an answer and a cancel in one turn, a
// picker's answer after the break) replies once and is released once: the
// second end finds it replied. The test holds a reference of its own, as
// the command manager does while it delivers, so a second release would
// free the request under it.
TEST_F(CmdRequestTest, ASecondEndIsIgnored) {
  struct Case {
    const char16_t* keyword;
    MSGID first, second, reply;
  } cases[] = {
      {u"$REQPT2", MSG_CmdAbort, MSG_CmdAbort, MSG_CmdAbort},
      {u"$REQINT", MSG_CmdBreak, MSG_CmdAbort, MSG_CmdBreak},
      {u"$REQDBL", MSG_CmdAbort, MSG_CmdBreak, MSG_CmdAbort},
      {u"$REQTEXT", MSG_CmdBreak, MSG_CmdBreak, MSG_CmdAbort},
      {u"$REQTEXTLINE", MSG_CmdAbort, MSG_CmdAbort, MSG_CmdAbort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keyword, c.keyword + std::char_traits<char16_t>::length(c.keyword)));
    asker->reply = 0;
    asker->replies = 0;
    IMObject* req = Run(c.keyword);
    ASSERT_NE(req, nullptr);
    ASSERT_EQ(pgp[hCurCmd], req);
    req->AddRef();
    req->Msg(c.first, 0);
    req->Msg(c.second, 0);
    EXPECT_EQ(req->RefCount(), 1);
    req->Release();
    EXPECT_EQ(pgp[hCurCmd], asker);
    EXPECT_EQ(asker->replies, 1);
    EXPECT_EQ(asker->reply, c.reply);
  }
}

// A point modifier answered by its point request and cancelled in the same
// turn keeps the point and is released once.
TEST_F(CmdRequestTest, AModifierEndsOnce) {
  last = GPOINT3D{1, 2, 3};
  Run(u"$REQPT2");
  Type(u"SameX");
  IMObject* mod = pgp[hReqMod];
  ASSERT_NE(mod, nullptr);
  mod->AddRef();
  Type(u"7,8,9");
  mod->Msg(MSG_CmdBreak, 0);
  EXPECT_EQ(mod->RefCount(), 1);
  mod->Release();
  EXPECT_EQ(pgp[hCurCmd], asker);
  EXPECT_EQ(asker->reply, MSG_CmdGPoint2);
  ExpectPt(asker->value, 1, 8, 0);
}

}  // namespace cmd_request_test
