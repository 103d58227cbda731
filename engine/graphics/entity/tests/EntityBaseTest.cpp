// The entity base's own answers: the property record and flags, linked
// objects (also in a cycle), tags up the parent chain, the container test,
// copying a sub-list, the metadata start, clicks, drops and tooltips,
// object commands and box resizing.
#include <cmath>

#include "graphics/entity/tests/EntityTestImpl.h"
#include "tarne/Canvas.h"

namespace entity_base_test {

using namespace enttest;

namespace {

class EntityBaseTest : public EntityTest {};

TEST_F(EntityBaseTest, FreshEntityAnswers) {
  TestEnt* e = Make();
  const struct {
    MSGID id;
    uint32_t want;
  } cases[] = {
      {MSG_EntIsReadOnly, 0},   {MSG_EntGetMenuNum, 101}, {MSG_EntIsEntity, 1}, {MSG_EntGetLayer, 0},
      {MSG_EntGetFillColor, 0}, {MSG_EntIsContainer, 0},  {0xAFE, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(AsU32(e->Msg(c.id, 0)), c.want) << c.id;
  EXPECT_EQ(e->Msg(MSG_EntGetDoc, 0), static_cast<void*>(&doc));
  EXPECT_EQ(e->Msg(MSG_EntGetProps, 0), static_cast<void*>(&e->Props()));
  EXPECT_TRUE(e->Ent()->DbIsUndoable());
  EXPECT_TRUE(e->Ent()->DbIsVisible());
  e->hasFill = true;
  EXPECT_EQ(AsU32(e->Msg(MSG_EntGetFillColor, 0)), 0x112233u);
  EXPECT_EQ(AsU32(e->Msg(MSG_EntGetFillStyle, 0)), 7u);
}

TEST_F(EntityBaseTest, ReadOnlyTouchesBitOneOnly) {
  TestEnt* e = Make();
  e->Props().flags = 0xF0;
  e->Msg(MSG_EntSetReadOnly, 5);
  EXPECT_EQ(e->Props().flags, 0xF2u);
  EXPECT_EQ(AsU32(e->Msg(MSG_EntIsReadOnly, 0)), 1u);
  e->Msg(MSG_EntSetReadOnly, 0);
  EXPECT_EQ(e->Props().flags, 0xF0u);
}

// A follower hears its target's change; a pair that follow each other and
// a longer ring end after one pass each.
TEST_F(EntityBaseTest, ChangesReachFollowersAndCyclesEnd) {
  const int sizes[] = {1, 2, 3, 7};
  for (int n : sizes) {
    SCOPED_TRACE(n);
    std::vector<TestEnt*> ring;
    for (int i = 0; i < n; ++i)
      ring.push_back(Make(nullptr, 100 + static_cast<uint32_t>(ring.size()) + 10 * n));
    for (int i = 0; i < n; ++i) MakeAtrNotify(ring[i]->Ent(), ring[(i + 1) % n]);
    ring[0]->Msg(MSG_EntDataChanged, 0);
    for (int i = 0; i < n; ++i) EXPECT_EQ(ring[i]->changes, i == 0 ? 1 : 1) << i;
  }
}

TEST_F(EntityBaseTest, ChangeWhileLoadingSendsNothing) {
  TestEnt* a = Make(nullptr, 1);
  TestEnt* b = Make(nullptr, 2);
  MakeAtrNotify(a->Ent(), b);
  doc.loading = true;
  a->Msg(MSG_EntDataChanged, 0);
  EXPECT_EQ(b->changes, 0);
  doc.loading = false;
  a->Msg(MSG_EntDataChanged, 0);
  EXPECT_EQ(b->changes, 1);
}

// A link reference re-reads its target's point when the target changes; a
// follower that is gone leaves the list, and an emptied list leaves.
TEST_F(EntityBaseTest, LinkReferenceFollowsItsTarget) {
  TestEnt* target = Make(nullptr, 10);
  TestEnt* dep = Make(nullptr, 11);
  LINKID l{10, EGI_ORG_PT, {}, {}};
  IMObject* ref = AsObj(MakeAtrLinkRef(dep->Ent(), &l, 4));
  ref->Msg(MSG_AtrExecute, 0);
  target->origin = GPOINT3D{3, 4, 0};
  target->Msg(MSG_EntDataChanged, 0);
  const auto* pt = static_cast<const GPOINT3D*>(ref->Msg(MSG_AtrGetEvent, 4));
  ASSERT_NE(pt, nullptr);
  EXPECT_EQ(pt->x, 3);
  EXPECT_EQ(pt->y, 4);
  EXPECT_EQ(ref->Msg(MSG_AtrGetEvent, 5), nullptr);
  EXPECT_EQ(ref->Msg(MSG_AtrGetData, 5), nullptr);

  doc.index.erase(11);
  target->Msg(MSG_EntDataChanged, 0);
  MSGS_DbFindAtr f{DBATR_NOTIFY, nullptr};
  EXPECT_EQ(target->Msg(MSG_DbFindAtr, MpPtr(&f)), nullptr);
}

TEST_F(EntityBaseTest, TagsAreFoundUpTheParentChain) {
  Recorder wm;
  wm.Answer(MSG_EntGetTagValue, reinterpret_cast<MPPTR>(u"From resources"));
  Put(hWinMgr, &wm);
  TestEnt* top = Make();
  TestEnt* mid = Make(top);
  TestEnt* leaf = Make(mid);
  MakeAtrTag(top->Ent(), u"Material", u"steel");
  MakeAtrTag(mid->Ent(), u"other", u"x");
  auto value = [&](const char16_t* tag) {
    auto* v = static_cast<const char16_t*>(leaf->Msg(MSG_EntGetTagValue, MpPtr(tag)));
    return v ? std::u16string(v) : std::u16string(u"<null>");
  };
  EXPECT_EQ(value(u"material"), u"steel");
  EXPECT_EQ(value(u"OTHER"), u"x");
  EXPECT_EQ(value(u"ui_alert_title"), u"From resources");

  // Tag and tool-bar matching.
  MSGS_DbFindTag any{const_cast<char16_t*>(u"MATERIAL"), nullptr, nullptr};
  EXPECT_NE(top->Msg(MSG_DbFindTag, MpPtr(&any)), nullptr);
  MSGS_DbFindTag val{const_cast<char16_t*>(u"material"), const_cast<char16_t*>(u"STEEL"), nullptr};
  EXPECT_NE(top->Msg(MSG_DbFindTag, MpPtr(&val)), nullptr);
  MakeAtrToolbar(top->Ent(), u"Pipes", 1, 1);
  EXPECT_NE(top->Msg(MSG_DbFindToolbar, MpPtr(u"pipes")), nullptr);
  EXPECT_EQ(top->Msg(MSG_DbFindToolbar, 0), nullptr);
}

TEST_F(EntityBaseTest, FactoriesReuseOrAdd) {
  TestEnt* e = Make();
  IMObject* tb = AsObj(MakeAtrToolbar(e->Ent()));
  const auto* w = static_cast<const char16_t*>(tb->Msg(MSG_AtrGetText, 0));
  EXPECT_EQ(std::u16string(w), u"");
  EXPECT_EQ(AsObj(MakeAtrToolbar(e->Ent(), u"T", 50, 60)), tb);
  IMObject* tip = AsObj(MakeAtrTooltip(e->Ent(), u"one"));
  EXPECT_EQ(AsObj(MakeAtrTooltip(e->Ent(), nullptr)), tip);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(tip->Msg(MSG_AtrGetText, 0))), u"one");
  EXPECT_NE(AsObj(MakeAtrEvent(e->Ent(), EVENT_LCLICK)), AsObj(MakeAtrEvent(e->Ent(), EVENT_LCLICK)));
  EXPECT_EQ(AsObj(MakeAtrEvent(e->Ent(), EVENT_DROPONTO)), AsObj(MakeAtrEvent(e->Ent(), EVENT_DROPONTO)));
  EXPECT_EQ(MakeAtrEvent(e->Ent(), EVENT_DROPRCV), nullptr);  // it takes no drops
  EXPECT_EQ(MakeAtrEvent(e->Ent(), EVENT_LCLICK, ACTION_COPYTOCONTAINER, nullptr, nullptr), nullptr);
  e->takesDrops = true;
  IMObject* moved = AsObj(MakeAtrEvent(e->Ent(), EVENT_LCLICK, ACTION_COPYTOCONTAINER, nullptr, nullptr));
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(AsU32(moved->Msg(MSG_AtrGetEvent, 0)), 5u);
  EXPECT_EQ(AsObj(MakeAtrEvent(e->Ent(), EVENT_DROPRCV)), moved);
}

TEST_F(EntityBaseTest, ContainerTest) {
  TestEnt* e = Make();
  MakeAtrTooltip(e->Ent(), u"only an attribute");
  EXPECT_FALSE(AsBool(e->Msg(MSG_EntIsContainer, 0)));
  TestEnt* child = Make(e);
  EXPECT_TRUE(AsBool(e->Msg(MSG_EntIsContainer, 0)));
  child->Ent()->DbErase(true);
  EXPECT_FALSE(AsBool(e->Msg(MSG_EntIsContainer, 0)));
  // It takes no drops: only the double-click attribute is added, and a
  // double click alone makes no container.
  MakeEntContainer(e->Ent());
  MSGS_DbFindAtr f{DBATR_EVENT, nullptr};
  auto* ev = static_cast<IMObject*>(e->Msg(MSG_DbFindAtr, MpPtr(&f)));
  ASSERT_NE(ev, nullptr);
  EXPECT_EQ(AsU32(ev->Msg(MSG_AtrGetEvent, 0)), 4u);
  EXPECT_FALSE(AsBool(e->Msg(MSG_EntIsContainer, 0)));
  // An entity with contents is left as it is.
  TestEnt* full = Make();
  Make(full);
  MakeEntContainer(full->Ent());
  EXPECT_EQ(full->Msg(MSG_DbFindAtr, MpPtr(&f)), nullptr);
}

TEST_F(EntityBaseTest, CopySubListByKind) {
  TestEnt* src = Make();
  Make(src);
  TestEnt* gone = Make(src);
  gone->Ent()->DbErase(true);
  MakeAtrTag(src->Ent(), u"a", u"b");
  const struct {
    uint8_t ents, atrs;
    int children, tags;
  } cases[] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}, {1, 1, 1, 1}};
  for (const auto& c : cases) {
    TestEnt* dst = Make();
    MSGS_EntCopySL r{src->Ent(), c.ents, c.atrs};
    dst->Msg(MSG_EntCopySL, MpPtr(&r));
    int children = 0, tags = 0;
    for (IDbObject* o = dst->Ent()->DbFirstSL(); o && o != dst->Ent()->DbSLEnd(); o = o->DbNextMain()) {
      if (o->DbIsAtr())
        ++tags;
      else
        ++children;
    }
    EXPECT_EQ(children, c.children);
    EXPECT_EQ(tags, c.tags);
  }
}

// The common metadata fields: three without a fill record, four with one.
class FieldCounter : public IMObject {
 public:
  std::vector<std::u16string> names;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_MDMReportField) names.emplace_back(MPARMPTR(const MDPARM*)->name);
    return nullptr;
  }
  void Release() override {}
};

TEST_F(EntityBaseTest, MetadataStart) {
  TestEnt* e = Make();
  FieldCounter svc;
  MDPARM p{};
  e->EnumDataStart(&p, reinterpret_cast<IMetadata*>(static_cast<IMObject*>(&svc)), u"Line_2D");
  EXPECT_EQ(svc.names, (std::vector<std::u16string>{u"entid", u"enttype", u"entprops"}));
  svc.names.clear();
  e->hasFill = true;
  e->EnumDataStart(&p, reinterpret_cast<IMetadata*>(static_cast<IMObject*>(&svc)), u"Line_2D");
  EXPECT_EQ(svc.names.size(), 4u);
}

// Clicks: one action runs at once, two are offered in the popup, Shift
// skips them, a right click without actions opens the object menu.
TEST_F(EntityBaseTest, ClicksThroughEventAttributes) {
  Recorder wm;
  Put(hWinMgr, &wm);
  TestEnt* e = Make();
  MOUSEPKT pkt{MOUSE_LDOWN, 5, 6, 0, nullptr, nullptr, 0, 0, 0};
  EXPECT_FALSE(AsBool(e->Msg(MSG_EntLeftClick, MpPtr(&pkt))));
  MakeAtrEvent(e->Ent(), EVENT_LCLICK, ACTION_NOTHING, u"first", nullptr);
  EXPECT_TRUE(AsBool(e->Msg(MSG_EntLeftClick, MpPtr(&pkt))));
  wm.Answer(MSG_WMgrIsShiftDown, 1);
  EXPECT_FALSE(AsBool(e->Msg(MSG_EntLeftClick, MpPtr(&pkt))));
  wm.answers.clear();

  // Right click without actions: menu 101 of the document's menu set.
  doc.Answer(26459, 5);
  MOUSEPKT right{MOUSE_RDOWN, 7, 8, 0, reinterpret_cast<IControl*>(&wm), nullptr, 0, 0, 0};
  std::vector<int32_t> menu;
  wm.hook = [&](MSGID id, MPPTR mp) {
    if (id == 15061)
      menu.assign(reinterpret_cast<const int32_t*>(mp + 16), reinterpret_cast<const int32_t*>(mp + 32));
  };
  EXPECT_TRUE(AsBool(e->Msg(MSG_EntDfltRightClick, MpPtr(&right))));
  wm.hook = nullptr;
  EXPECT_EQ(menu, (std::vector<int32_t>{7, 8, 5, 101}));
  MOUSEPKT none{MOUSE_RDOWN, 7, 8, 0, nullptr, nullptr, 0, 0, 0};
  EXPECT_FALSE(AsBool(e->Msg(MSG_EntDfltRightClick, MpPtr(&none))));

  // Double click: a group with contents opens a view; a plain entity does not.
  MOUSEPKT dbl{MOUSE_LDBLCLK, 1, 1, 0, nullptr, nullptr, 0, 0, 0};
  TestEnt* plain = Make();
  EXPECT_FALSE(AsBool(plain->Msg(MSG_EntDblClick, MpPtr(&dbl))));
  Make(plain);
  EXPECT_TRUE(AsBool(plain->Msg(MSG_EntDblClick, MpPtr(&dbl))));
  EXPECT_EQ(doc.Count(MSG_DocFileOpenView), 1u);
}

TEST_F(EntityBaseTest, TooltipFromTooltipOrEvent) {
  TestEnt* e = Make();
  CTLHOVER h{nullptr, 3, 4};
  EXPECT_FALSE(AsBool(e->Msg(MSG_CtlTooltip, MpPtr(&h))));
  MakeAtrEvent(e->Ent(), EVENT_LCLICK, ACTION_RUNSCRIPT, u"x", nullptr);
  EXPECT_TRUE(AsBool(e->Msg(MSG_CtlTooltip, MpPtr(&h))));
  // An event attribute shows its text only for the opening actions.
  MSGS_AtrShowTooltip t{nullptr, 0, 0};
  MSGS_DbFindAtr f{DBATR_EVENT, nullptr};
  auto* ev = static_cast<IMObject*>(e->Msg(MSG_DbFindAtr, MpPtr(&f)));
  EXPECT_FALSE(AsBool(ev->Msg(MSG_AtrShowTooltip, MpPtr(&t))));
}

TEST_F(EntityBaseTest, DropsAreRefusedUnlessTaken) {
  TestEnt* target = Make();
  TestEnt* dropped = Make();
  EXPECT_EQ(AsInt(dropped->Msg(MSG_DbDropSend, MpPtr(target->Obj()))), DROP_NONE);
  EXPECT_EQ(AsInt(target->OnDropRcvOk(dropped)), DROP_MOVED);
  EXPECT_EQ(dropped->Ent()->DbParent(), target->Ent());
  EXPECT_EQ(doc.Count(26451), 1u);
}

TEST_F(EntityBaseTest, ObjectCommands) {
  TestEnt* e = Make(nullptr, 55);
  const struct {
    const char16_t* text;
    bool taken;
  } cases[] = {{u"ERASE", false}, {u"erase;", true}, {u"NOSUCH;", false}, {u"FACTORY;", true}};
  for (const auto& c : cases) EXPECT_EQ(AsBool(e->Msg(MSG_ScriptRunText, MpPtr(c.text))), c.taken);
  EXPECT_TRUE(e->Ent()->DbIsErased());
  EXPECT_EQ(doc.index.count(55) ? doc.index[55] : nullptr, nullptr);
  EXPECT_TRUE(AsBool(e->Msg(MSG_EntIsReadOnly, 0)));
  // A carriage return is an empty typed line for the running command.
  Recorder cmd;
  Put(hCurCmd, &cmd);
  EXPECT_FALSE(AsBool(e->Msg(MSG_ScriptRunText, MpPtr(u"\r"))));
  EXPECT_EQ(cmd.Count(3329), 1u);
}

// "EXPORT;" puts the entity's XML on the clipboard; "IMPORT;" reads the
// clipboard back and repaints the document.
TEST_F(EntityBaseTest, XmlExchangeThroughTheClipboard) {
  Recorder wm;
  Put(hWinMgr, &wm);
  TestEnt* e = Make(nullptr, 56);
  std::u16string copied;
  wm.Answer(MSG_WMgrCopyText, 1);
  wm.hook = [&](MSGID id, MPPTR mp) {
    if (id == MSG_WMgrCopyText && mp) copied = reinterpret_cast<IStr*>(mp)->StrPtr();
  };
  EXPECT_TRUE(AsBool(e->Msg(MSG_ScriptRunText, MpPtr(u"EXPORT;"))));
  wm.hook = nullptr;
  EXPECT_EQ(wm.Count(MSG_WMgrCopyText), 1u);
  EXPECT_NE(copied.find(u"<document"), std::u16string::npos);

  // An empty clipboard imports nothing and leaves the document alone.
  const size_t before = doc.Count(MSG_DocFileInvalidate);
  EXPECT_TRUE(AsBool(e->Msg(MSG_ScriptRunText, MpPtr(u"import;"))));
  EXPECT_EQ(wm.Count(MSG_WMgrPasteText), 1u);
  EXPECT_EQ(doc.Count(MSG_DocFileInvalidate), before);
}

struct ResizeCase {
  const char* name;
  int32_t handle;
  GPOINT2D to;            // from (0, 0)
  double x0, y0, x1, y1;  // the box
  GPOINT2D in, out;       // a point of the box before and after
};

const ResizeCase kResize[] = {
    {"left edge two left", 8, {-2, 0}, 0, 0, 4, 2, {0, 0}, {-2, 0}},
    {"right edge", 2, {1, 0}, 0, 0, 4, 2, {4, 2}, {5, 2}},
    {"top edge", 1, {0, 1}, 0, 0, 4, 2, {4, 2}, {4, 3}},
    // A flat box keeps its flat axis instead of turning into NaN.
    {"flat box", 2, {2, 5}, 0, 1, 4, 1, {4, 1}, {6, 1}},
    {"zero-width box", 1, {3, 1}, 2, 0, 2, 2, {2, 2}, {2, 3}},
};

class StubProc : public IMObject {
 public:
  int32_t handle = 0;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_GPHitHandles) return RtnInt(handle);
    if (idMsg == MSG_CnvGetGDraw) return this;
    return nullptr;
  }
  void Release() override {}
};

TEST_F(EntityBaseTest, BoxResizing) {
  TestEnt* e = Make();
  StubProc proc;
  GPOINT3D csr{0, 0, 0};
  Put(ppt3CsrGrid, reinterpret_cast<IMObject*>(&csr));
  for (const ResizeCase& c : kResize) {
    SCOPED_TRACE(c.name);
    proc.handle = c.handle;
    MOUSEPKT pkt{MOUSE_LDOWN, 0, 0, 0, reinterpret_cast<IControl*>(&proc), nullptr, 0, 0, 0};
    GEXT3 box{{c.x0, c.y0, 0}, {c.x1, c.y1, 0}, 1, {}};
    ASSERT_EQ(e->CheckResizeXT(&pkt, &box), 1);
    GPOINT2D to = c.to;
    e->PrepResizeXT(&to);
    GPOINT2D p = c.in;
    e->ResizeNodes2XT(1, &p);
    EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y));
    EXPECT_DOUBLE_EQ(p.x, c.out.x);
    EXPECT_DOUBLE_EQ(p.y, c.out.y);
  }
  proc.handle = 0;
  MOUSEPKT miss{MOUSE_LDOWN, 0, 0, 0, reinterpret_cast<IControl*>(&proc), nullptr, 0, 0, 0};
  GEXT3 box{{0, 0, 0}, {1, 1, 0}, 1, {}};
  EXPECT_EQ(e->CheckResizeXT(&miss, &box), 0);
}

}  // namespace

namespace {

// Hit tests: an entity is hit when its drawing hits the pick processor; in
// a sub-list the last one hit wins and erased ones are passed over.
class HitProc : public IMObject {
 public:
  std::vector<IMObject*> hitting;
  IMObject* drawing = nullptr;
  bool hit = false;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_GPResetHit) hit = false;
    if (idMsg == MSG_GPIsHit) return RtnBool(hit);
    return nullptr;
  }
  void Release() override {}
};

class HitEnt : public TestEnt {
 public:
  using TestEnt::TestEnt;
  bool hits = false;
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_EntDraw) {
      static_cast<HitProc*>(reinterpret_cast<IMObject*>(mp))->hit |= hits;
      return nullptr;
    }
    return TestEnt::Msg(idMsg, mp);
  }
};

TEST_F(EntityBaseTest, HitTestsOfASubList) {
  TestEnt* group = Make();
  auto* a = new HitEnt(&doc, group);
  auto* b = new HitEnt(&doc, group);
  auto* c = new HitEnt(&doc, group);
  HitProc proc;
  MSGS_EntHitTest r{{0, 0, 0}, reinterpret_cast<IGeoProc*>(static_cast<IMObject*>(&proc)), nullptr};
  EXPECT_EQ(group->Msg(MSG_EntHitTestSL, MpPtr(&r)), nullptr);
  a->hits = b->hits = c->hits = true;
  EXPECT_EQ(group->Msg(MSG_EntHitTestSL, MpPtr(&r)), static_cast<IMObject*>(c));
  c->Ent()->DbErase(true);
  EXPECT_EQ(group->Msg(MSG_EntHitTestSL, MpPtr(&r)), static_cast<IMObject*>(b));
  b->hits = false;
  EXPECT_EQ(group->Msg(MSG_EntHitTestSL, MpPtr(&r)), static_cast<IMObject*>(a));
  EXPECT_EQ(a->Msg(MSG_EntHitTest, MpPtr(&r)), static_cast<IMObject*>(a));
  EXPECT_EQ(b->Msg(MSG_EntHitTest, MpPtr(&r)), nullptr);
}

}  // namespace

namespace {

// Records lines and colours a processor is sent; answers the pick
// tolerance and the object shown by itself.
class LineProc : public IMObject {
 public:
  double tol = 0.5;
  uint32_t shownId = 0;
  std::vector<GLINE2D> lines;
  std::vector<uint32_t> colors;
  int draws = 0;
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GPPickTol:
        *MPARMPTR(double*) = tol;
        return RtnBool(true);
      case MSG_GPSetLColor:
        colors.push_back(static_cast<uint32_t>(mp));
        return nullptr;
      case MSG_GPLine2:
        lines.push_back(*MPARMPTR(const GLINE2D*));
        return nullptr;
      case MSG_ViewGetObjId:
        return RtnU32(shownId);
    }
    return nullptr;
  }
  void Release() override {}
};

TEST_F(EntityBaseTest, ContainerMarkerAndShownByItself) {
  TestEnt* e = Make(nullptr, 70);
  LineProc gp;
  e->DrawContainerMarker(reinterpret_cast<IGeoProc*>(static_cast<IMObject*>(&gp)), 1, 10, 4, 2);
  EXPECT_EQ(gp.colors, (std::vector<uint32_t>{0x80000000u}));
  const GLINE2D want[] = {
      {{1.5, 7.5}, {5.5, 7.5}}, {{5.5, 7.5}, {5.5, 9.5}}, {{2, 7}, {6, 7}}, {{6, 7}, {6, 9}}};
  ASSERT_EQ(gp.lines.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(gp.lines[i].start.x, want[i].start.x) << i;
    EXPECT_DOUBLE_EQ(gp.lines[i].start.y, want[i].start.y) << i;
    EXPECT_DOUBLE_EQ(gp.lines[i].end.x, want[i].end.x) << i;
    EXPECT_DOUBLE_EQ(gp.lines[i].end.y, want[i].end.y) << i;
  }
  auto* proc = reinterpret_cast<IGeoProc*>(static_cast<IMObject*>(&gp));
  EXPECT_FALSE(e->SOWinDraw(proc));
  gp.shownId = 70;
  EXPECT_TRUE(e->SOWinDraw(proc));
}

// Which object redraws after a change: the parent unless it is a sheet or
// the document; a container that draws its children takes the slot.
TEST_F(EntityBaseTest, ChangeDrawsTheRightObject) {
  TestEnt* top = Make();
  TestEnt* child = Make(top);
  IEntity* slot = child->Ent();
  child->Msg(MSG_EntChgDrawsObj, MpPtr(&slot));
  EXPECT_EQ(slot, child->Ent());  // the plain parent leaves it
  slot = child->Ent();
  child->OnEntChgDrawsThis(&slot);
  EXPECT_EQ(slot, child->Ent());
  child->OnEntChgDrawsAll(&slot);
  EXPECT_EQ(slot, nullptr);
}

}  // namespace

namespace {

// The merge layer: with the session's setting on, an entity on the "MERGE"
// layer moves to the current one; putting it on the merge layer always works.
TEST_F(EntityBaseTest, MergeLayer) {
  Recorder session;
  Put(hSessionMgr, &session);
  doc.Answer(13587, 40);  // the merge layer's id
  doc.Answer(13577, 7);   // the current layer's id
  const struct {
    bool setting;
    uint32_t layer, want;
  } cases[] = {{false, 40, 40}, {true, 40, 7}, {true, 3, 3}};
  for (const auto& c : cases) {
    session.answers.clear();
    session.Answer(MSG_SessGetCvtMergeLayer, c.setting ? 1 : 0);
    TestEnt* e = Make();
    e->Props().layer = c.layer;
    e->Msg(MSG_EntMergeToCur, 0);
    EXPECT_EQ(e->Props().layer, c.want);
    e->Msg(MSG_EntToMergeLayer, 0);
    EXPECT_EQ(e->Props().layer, 40u);
  }
}

}  // namespace

}  // namespace entity_base_test
