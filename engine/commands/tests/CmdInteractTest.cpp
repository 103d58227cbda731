// The command base with entities and the mouse: committing an entity, hit
// tests under the cursor, attach points and the wheel zoom.
#include "commands/tests/CmdTestImpl.h"

namespace cmd_interact_test {

using namespace cmdtest;

namespace {

// An entity stand-in in a real object list: visible, hit when told so, with
// characteristic points and a curve point to offer.
class FakeEnt : public CDbObject {
 public:
  explicit FakeEnt(IMObject* parent) : CDbObject(parent, 0) {}
  // Each message is logged before it is answered, so a test can also find those that got null.
  // Messages without a case here go on to CDbObject, which keeps the object a working member of
  // its list.
  void* Msg(MSGDISPATCH) override {
    Log().push_back({this, idMsg, mp});
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(0x60001);  // an entity, which list walks answer
      case MSG_EntIsVisible:
        return RtnBool(true);
      case MSG_EntHitTest:
        return hit ? this : nullptr;
      case MSG_EntGetKeyPt: {
        auto* q = reinterpret_cast<MSGS_EntGetPt*>(mp);
        // An index below zero or past the last point answers null and leaves the out point
        // unwritten.
        if (q->index < 0 || static_cast<size_t>(q->index) >= keyPts.size()) return nullptr;
        *q->out = keyPts[static_cast<size_t>(q->index)];
        return RtnInt(1);
      }
      case MSG_EntGetInfo: {
        auto* q = reinterpret_cast<MSGS_EntGetInfo*>(mp);
        // Without a curve every query is refused, whatever its code.
        if (!curve) return nullptr;
        // The output pointer is untyped, so the cast has to match the code: a point for the
        // nearest point, a double for the parameter. Any other code still answers 1 but writes
        // nothing.
        if (q->code == EGI_NEAR_PT) *static_cast<GPOINT3D*>(q->output) = curvePt;
        if (q->code == EGI_T_OF_PT) *static_cast<double*>(q->output) = curveParam;
        return RtnInt(1);
      }
      default:
        return CDbObject::Msg(idMsg, mp);
    }
  }
  bool hit = false;
  std::vector<GPOINT3D> keyPts;
  bool curve = false;
  GPOINT3D curvePt{};
  double curveParam = 0.5;
};

class CmdInteractTest : public CmdFixture {};

TEST_F(CmdInteractTest, NewEntityAddedCommitsAndRedraws) {
  DocRecorder doc;
  Recorder canvas, docmgr;
  // The document is reached in two hops, from the document manager to its current canvas and from
  // there to the document, so both answers are set up before CmdDoc is asked.
  canvas.Answer(MSG_CtlGetDoc, MpPtr(static_cast<IMObject*>(&doc)));
  docmgr.Answer(MSG_DMgrGetCurCanvas, MpPtr(static_cast<IMObject*>(&canvas)));
  pgp[hDocMgr] = &docmgr;
  auto* cmd = new TestCmd(CMDTYPE_NORMAL);
  ASSERT_EQ(cmd->CmdDoc(), &doc);
  Recorder ent;
  // The slot is filled first so that finding it null afterwards shows that committing the entity
  // emptied it.
  pgp[hDynEnt] = &ent;
  cmd->NewEntityAdded(&ent, true);
  EXPECT_EQ(pgp[hDynEnt], nullptr);
  const int temp = Find(&ent, MSG_DbSetTemp), id = Find(&doc, 26400),
            changed = Find(&doc, MSG_DocFileSetChanged);
  // Find gives positions in the shared log, so comparing two of them compares the order of the
  // messages. Both are asserted first because temp also indexes the log below.
  ASSERT_GE(temp, 0);
  ASSERT_GE(id, 0);
  EXPECT_LT(temp, id);
  // The argument 0 takes the temporary mark off, and that has to come before message 26400 reaches
  // the document.
  EXPECT_EQ(Log()[static_cast<size_t>(temp)].arg, 0u);
  EXPECT_GE(Find(&ent, MSG_EntNewEntityDrop), 0);
  EXPECT_GE(Find(&doc, 26451), 0);  // the entity redrawn
  EXPECT_GT(changed, id);
  cmd->Release();
  pgp[hDocMgr] = nullptr;
}

TEST_F(CmdInteractTest, HitTestAnswersTheTopmostVisibleEntity) {
  MRef<IGeoProc> gdraw(MakeGDraw(nullptr));
  ASSERT_TRUE(gdraw);
  GPOINT3D raw{0, 0, 0};
  CDbObject list(nullptr, 0);
  auto* a = new FakeEnt(&list);
  auto* b = new FakeEnt(&list);
  // The last entity in the list is never hit, so the expected answer b is the last one hit, not
  // merely the last one listed.
  auto* c = new FakeEnt(&list);
  a->hit = b->hit = true;
  struct ListDoc : DocRecorder {
    CDbObject* list = nullptr;
  } doc;
  doc.list = &list;
  // The document answers 26448 with an enumerator over the list, requested anew each time, so
  // every hit test can walk from the start.
  doc.hook = [&](MSGID id, MPPTR) -> void* { return id == 26448 ? list.Msg(MSG_DbGetEnum, 0) : nullptr; };
  pgp[hCsrGDraw] = gdraw.get();
  // The slot holds a plain point behind an object pointer, so it must never be sent a message, and
  // raw has to outlive the hit tests.
  pgp[ppt3CsrRaw] = reinterpret_cast<IMObject*>(&raw);
  pgp[hCsrDoc] = &doc;
  auto* cmd = new TestCmd(CMDTYPE_NORMAL);
  struct Case {
    IEntity* skip;
    IMObject* expected;
  } cases[] = {{nullptr, b}, {AsEntity(b), a}, {AsEntity(a), b}};
  for (const Case& k : cases) {
    MSGS_CmdHitTest r{k.skip, 0, 0};
    EXPECT_EQ(cmd->Msg(MSG_CmdEntOpHitTest, MpPtr(&r)), k.expected);
  }
  // Nothing hit: the target is the sheet under the cursor (none here).
  a->hit = b->hit = false;
  EXPECT_EQ(cmd->Msg(MSG_CmdEntTargetHitTest, 0), nullptr);
  // Without a renderer under the cursor nothing is hit.
  pgp[hCsrGDraw] = nullptr;
  MSGS_CmdHitTest r{nullptr, 0, 0};
  EXPECT_EQ(cmd->Msg(MSG_CmdEntOpHitTest, MpPtr(&r)), nullptr);
  cmd->Release();
  (void)c;
}

// The attach point wins within 8 pixels; beyond, the curve under the cursor.
TEST_F(CmdInteractTest, AttachPointsAndCurvePoints) {
  Recorder gp;
  gp.hook = [](MSGID id, MPPTR mp) -> void* {
    // One pixel is half a world unit here, so the 8 pixel limit lies 4.0 units from the cursor.
    if (id == MSG_GPPixelSize) *reinterpret_cast<double*>(mp) = 0.5;
    return nullptr;
  };
  struct Case {
    const char* name;
    double attachDist;  // pixels from the cursor
    bool curve;
    double param;
    bool answer;
    double x;  // the point afterwards
  } cases[] = {
      {"attach at 8 px", 8, true, 0.5, true, 4.0}, {"attach at 3 px", 3, false, 0.5, true, 1.5},
      {"curve at 9 px", 9, true, 0.5, true, 0.25}, {"curve end", 9, true, 1.0, true, 0.25},
      {"beyond curve", 9, true, 1.01, false, 0.0}, {"nothing at 9 px", 9, false, 0.5, false, 0.0},
  };
  CDbObject list(nullptr, 0);
  auto* e = new FakeEnt(&list);
  auto* cmd = new TestCmd(CMDTYPE_NORMAL);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first point is far out of reach, so only the second can win. At 8 pixels it sits at x =
    // 4.0 and is taken; at 9 it sits at 4.5 and the curve point at 0.25 is tried instead.
    e->keyPts = {GPOINT3D{100, 100, 0}, GPOINT3D{c.attachDist * 0.5, 0, 0}};
    e->curve = c.curve;
    e->curvePt = GPOINT3D{0.25, 0, 0};
    e->curveParam = c.param;
    // The point goes in as the cursor position and comes back as the answer, so a refusal has to
    // leave x at 0.
    GPOINT3D pt{0, 0, 0};
    EXPECT_EQ(cmd->CmdDoAtch(&gp, AsEntity(e), &pt), c.answer);
    EXPECT_DOUBLE_EQ(pt.x, c.x);
  }
  cmd->Release();
}

TEST_F(CmdInteractTest, WheelZoomsInForwardAndOutOtherwise) {
  Recorder gdraw, ctl;
  gdraw.Answer(MSG_GPGetCtl, MpPtr(static_cast<IMObject*>(&ctl)));
  std::vector<double> factors;
  gdraw.hook = [&](MSGID id, MPPTR mp) -> void* {
    if (id == MSG_GPZoomAt) factors.push_back(reinterpret_cast<const MSGS_GPZoomAt*>(mp)->factor);
    return nullptr;
  };
  pgp[hCsrGDraw] = &gdraw;
  auto* cmd = new TestCmd(CMDTYPE_NORMAL);
  // Only a positive delta zooms in, by 0.707; zero counts with the negative ones and gives 1.414.
  for (int32_t delta : {120, -120, 0}) {
    MOUSEPKT p{};
    p.kind = 13;
    p.extra = delta;
    EXPECT_TRUE(cmd->MBDynPan(&p));
  }
  EXPECT_EQ(factors, (std::vector<double>{0.707, 1.414, 1.414}));
  EXPECT_GE(Find(&ctl, MSG_CtlDraw), 0);
  // A renderer without a control does not zoom.
  gdraw.answers.clear();
  // This packet has the same kind and zero delta as the last one that zoomed, so the missing
  // control alone makes the difference.
  MOUSEPKT p{};
  p.kind = 13;
  EXPECT_FALSE(cmd->MBDynPan(&p));
  p.kind = 99;
  EXPECT_FALSE(cmd->MBDynPan(&p));
  cmd->Release();
}

}  // namespace

}  // namespace cmd_interact_test
