// The requests that pick entities or their table items, over a stand-in
// document of segment entities with the engine's own pick processor under a
// fixed view: single picks by click and by typed coordinates; selection sets
// by click, window, drag, Shift, object id, Ctrl+A, typed coordinates and
// script variables; table items typed, clicked and chosen in a dialog.
#include <memory>
#include <string>
#include <vector>

#include "commands/requests/RequestsImpl.h"
#include "commands/tests/CmdTestImpl.h"
#include "graphics/render/tests/GeoProcFakes.h"

namespace cmd_pick_test {

using namespace cmdtest;

namespace {

// A segment entity; its selected flag, id, layer lock and visibility are
// plain fields.

class SegEnt : public IEntity {
 public:
  SegEnt(uint32_t id, double x1, double y1, double x2, double y2) : id(id), seg{{x1, y1}, {x2, y2}} {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_EntDraw:
        if (auto* gp = MPARMPTR(IGeoProc*)) gp->Msg(MSG_GPLine2, MpPtr(&seg));
        return nullptr;
      case MSG_EntIsVisible:
        return RtnBool(visible);
      case MSG_EntIsLayerLocked:
        return RtnBool(locked);
      case MSG_DbIsSelected:
        return RtnBool(selected);
      case MSG_DbSetSelected:
        selected = MPARMBOOL;
        return nullptr;
      case MSG_DbId:
        return RtnU32(id);
      case MSG_EntGetProps:
        return &props;
      case MSG_EntGetDoc:
        return doc;
      case MSG_EntHitTest: {
        const auto* h = MPARMPTR(const MSGS_EntHitTest*);
        h->gp->Msg(MSG_GPLine2, MpPtr(&seg));
        const bool hit = AsBool(h->gp->Msg(MSG_GPIsHit, 0));
        h->gp->Msg(MSG_GPResetHit, 0);
        return hit ? this : nullptr;
      }
      default:
        return nullptr;
    }
  }
  void Release() override {}
  void AddRef() override {}
  uint32_t id;
  GLINE2D seg;
  ENTPROPS props{0, 0, 0, 0, 0};
  bool visible = true, locked = false, selected = false;
  IMObject* doc = nullptr;
};

// Walks a list of entities once.
class ListEnum : public IDbEnumObj {
 public:
  explicit ListEnum(std::vector<IDbObject*> items) : m_items(std::move(items)) {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_DbEnumNext) return m_at < m_items.size() ? m_items[m_at++] : nullptr;
    return nullptr;
  }

 private:
  std::vector<IDbObject*> m_items;
  size_t m_at = 0;
};

// The view: device (x, y) is world (x, -y); the engine's pick processor
// works through the test parent that maps back.
class View : public IGeoProc {
 public:
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GPDevToWorld3: {
        auto* r = MPARMPTR(MSGS_GPDevToWorld3*);
        *r->out = GPOINT3D{double(r->in->x), -double(r->in->y), 0};
        return RtnInt(1);
      }
      case MSG_ViewGetObjId:
        return nullptr;
      default:
        return parent.Msg(idMsg, mp);
    }
  }
  void Release() override {}
  gptest::CFakeParent parent;
};

class Canvas : public RecorderOf<IControl> {};

// The asker keeps what it was answered.
class Asker : public CCmd {
 public:
  Asker() : CCmd(CMDTYPE_NORMAL) {}
  ~Asker() override {
    if (set) set->Release();
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdIsRoot:
        return RtnBool(false);
      case MSG_CmdEnt:
      case MSG_CmdSelected:
      case MSG_CmdColor:
      case MSG_CmdLayer:
      case MSG_CmdLStyle:
      case MSG_CmdBreak:
      case MSG_CmdAbort:
        reply = idMsg;
        arg = mp;
        return RtnInt(1);
      case MSG_CmdSelSet:
        reply = idMsg;
        if (set) set->Release();
        set = MPARMPTR(ISelSet*);
        return RtnInt(1);
      default:
        return CCmd::Msg(idMsg, mp);
    }
  }
  MSGID reply = 0;
  MPPTR arg = 0;
  ISelSet* set = nullptr;
};

class CmdPickTest : public MgrFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MgrFixture::SetUp());
    pgp[hRootCmd] = root;
    pgp[hCurCmd] = root;
    pgp[hCmdRcvr] = &prompt;
    pgp[hScriptMgr] = &scripts;
    pgp[hWinMgr] = &winmgr;
    pgp[hDocMgr] = &docmgr;
    pgp[hCsrGDraw] = &view;
    pgp[hCsrDoc] = &doc;
    pgp[ppt3CsrRaw] = reinterpret_cast<IMObject*>(&raw);
    docmgr.Answer(MSG_DMgrGetCurDoc, reinterpret_cast<MPPTR>(static_cast<IMObject*>(&doc)));
    doc.hook = [this](MSGID id, MPPTR) -> void* {
      if (id != 26448) return nullptr;  // a new enumerator of the document's entities
      std::vector<IDbObject*> items;
      for (auto& e : ents) items.push_back(e.get());
      return static_cast<IDbEnumObj*>(new ListEnum(items));
    };
    winmgr.hook = [this](MSGID id, MPPTR) -> void* {
      return id == MSG_WMgrIsShiftDown ? RtnBool(shift) : nullptr;
    };
    canvas.hook = [this](MSGID id, MPPTR) -> void* {
      if (id == MSG_CnvGetView) return &viewObj;
      if (id == MSG_CtlGetDoc) return &doc;
      return nullptr;
    };
    viewObj.hook = [this](MSGID id, MPPTR) -> void* { return id == 26626 ? &view : nullptr; };
    // Two crossing segments at (10, -10), one far away, one on a locked layer.
    ents.push_back(std::make_unique<SegEnt>(1, 0, -10, 20, -10));
    ents.push_back(std::make_unique<SegEnt>(2, 10, 0, 10, -20));
    ents.push_back(std::make_unique<SegEnt>(3, 100, -100, 120, -100));
    ents.push_back(std::make_unique<SegEnt>(4, 200, -50, 220, -50));
    ents[3]->locked = true;
    asker = new Asker();
  }
  void TearDown() override {
    while (pgp[hCurCmd] && pgp[hCurCmd] != root) pgp[hCurCmd]->Release();
    MgrFixture::TearDown();
  }
  void Mouse(int32_t kind, int32_t x, int32_t y) {
    MOUSEPKT p{};
    p.kind = kind;
    p.x = x;
    p.y = y;
    p.target = &canvas;
    raw = GPOINT3D{double(x), -double(y), 0};  // as the canvas keeps it
    pgp[hCurCmd]->Msg(MSG_CmdMouse, MpPtr(&p));
  }
  void Click(int32_t x, int32_t y) {
    Mouse(2, x, y);
    Mouse(3, x, y);
  }
  void Keys(const std::u16string& k) {
    for (char16_t c : k) pgp[hCurCmd]->Msg(MSG_CmdKey, c);
  }
  std::vector<uint32_t> Selected() {
    std::vector<uint32_t> ids;
    for (auto& e : ents)
      if (e->selected) ids.push_back(e->id);
    return ids;
  }
  std::vector<uint32_t> SetIds() {
    std::vector<uint32_t> ids;
    if (!asker->set) return ids;
    for (uint32_t i = 0; i < asker->set->SSCount(); ++i)
      ids.push_back(static_cast<IDbObject*>(asker->set->SSItems()[i])->DbId());
    return ids;
  }
  Asker* asker = nullptr;
  bool shift = false;
  GPOINT3D raw{};
  Recorder prompt, scripts, winmgr, docmgr;
  RecorderOf<IMObject> viewObj;
  DocRecorder doc;
  Canvas canvas;
  View view;
  std::vector<std::unique_ptr<SegEnt>> ents;
};

}  // namespace

TEST_F(CmdPickTest, SinglePick) {
  // A click on nothing answers a null entity.
  CmdMgrRunCmd(u"$REQPICK1");
  EXPECT_EQ(pgp[hCurReqPick], pgp[hCurCmd]);
  Mouse(2, 50, 50);
  EXPECT_EQ(asker->reply, MSG_CmdEnt);
  EXPECT_EQ(asker->arg, 0u);
  EXPECT_EQ(pgp[hCurReqPick], nullptr);
  // Over two entities the click takes the one drawn last.
  CmdMgrRunCmd(u"$REQPICK1");
  Mouse(2, 10, 10);
  EXPECT_EQ(asker->reply, MSG_CmdEnt);
  EXPECT_EQ(asker->arg, reinterpret_cast<MPPTR>(static_cast<IDbObject*>(ents[1].get())));
  // Typed coordinates take the first entity in list order under them, from
  // the current document.
  pgp[hCurDoc] = &doc;
  CmdMgrRunCmd(u"$REQPICK1RO");
  pgp[hCurCmd]->Msg(MSG_CmdText, MpPtr(u"10,-10"));
  EXPECT_EQ(asker->reply, MSG_CmdEnt);
  EXPECT_EQ(asker->arg, reinterpret_cast<MPPTR>(static_cast<IDbObject*>(ents[0].get())));
  for (const char16_t* bad : {u"10", u"1,2,3", u"x", u"500,500"}) {
    CmdMgrRunCmd(u"$REQPICK1RO");
    pgp[hCurCmd]->Msg(MSG_CmdText, MpPtr(bad));
    EXPECT_EQ(asker->reply, MSG_CmdBreak);
  }
}

TEST_F(CmdPickTest, SelectionByClickWindowAndShift) {
  CmdMgrRunCmd(u"$REQPICKSS");
  auto* req = static_cast<CCmd*>(pgp[hCurCmd]);
  EXPECT_GE(Count(&scripts, MSG_ScriptHold), 1);
  // One click takes both crossing entities, once the release tells it from
  // a drag.
  Mouse(2, 10, 10);
  EXPECT_EQ(Selected(), std::vector<uint32_t>{});
  Mouse(3, 11, 9);
  EXPECT_EQ(Selected(), (std::vector<uint32_t>{1, 2}));
  // Shift removes.
  shift = true;
  Click(20, 10);
  shift = false;
  EXPECT_EQ(Selected(), (std::vector<uint32_t>{2}));
  // A press on nothing and a release in place waits for the second corner.
  Mouse(2, 90, 90);
  Mouse(3, 91, 91);
  EXPECT_EQ(Selected(), (std::vector<uint32_t>{2}));
  Mouse(2, 130, 110);  // the window's second corner
  EXPECT_EQ(Selected(), (std::vector<uint32_t>{2, 3}));
  // A drag from an empty place selects by window on release; the locked
  // entity is skipped.
  Mouse(2, 190, 40);
  Mouse(7, 230, 60);
  Mouse(3, 230, 60);
  EXPECT_EQ(Selected(), (std::vector<uint32_t>{2, 3}));
  // A drag that starts on an entity is a window too: it takes what the
  // window touches, not only what was under the press.
  shift = true;
  Click(110, 100);
  shift = false;
  EXPECT_EQ(Selected(), (std::vector<uint32_t>{2}));
  Mouse(2, 110, 100);
  Mouse(7, 60, 50);
  Mouse(7, 5, 5);
  EXPECT_EQ(Selected(), (std::vector<uint32_t>{2}));
  Mouse(3, 5, 5);
  EXPECT_EQ(Selected(), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(pgp[hCurCmd], req);
  Mouse(4, 0, 0);  // finish
  EXPECT_EQ(asker->reply, MSG_CmdSelSet);
  EXPECT_EQ(SetIds(), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(Selected(), std::vector<uint32_t>{});  // the set took them over
}

TEST_F(CmdPickTest, SelectionByKeys) {
  // Ctrl+A counts every eligible entity; the read-only form takes locked ones.
  CmdMgrRunCmd(u"$REQPICKMRO");
  auto* req = static_cast<CCmdReqPickSS*>(pgp[hCurCmd]);
  // The selection is shown by one redraw of the drawing, not entity by entity.
  for (auto& e : ents) e->doc = &doc;
  Log().clear();
  Keys(u"\x01");
  EXPECT_EQ(req->Count(), 4u);
  EXPECT_EQ(Count(&doc, MSG_DocFileRedrawEnt), 0);
  EXPECT_EQ(Count(&doc, MSG_DocFileInvalidate), 1);
  Keys(u"\x01");
  EXPECT_EQ(req->Count(), 4u);
  req->Msg(MSG_CmdBreak, 0);
  EXPECT_EQ(asker->reply, MSG_CmdSelected);
  EXPECT_EQ(asker->arg, 4u);
  for (auto& e : ents) e->selected = false;

  // "#" and an object id; typed coordinates ended by Enter.
  CmdMgrRunCmd(u"$REQPICKSS");
  Keys(u"#");
  pgp[hCurCmd]->Msg(MSG_CmdText, MpPtr(u"3"));
  EXPECT_EQ(Selected(), (std::vector<uint32_t>{3}));
  Keys(u"110,-100\r");
  EXPECT_EQ(Selected(), (std::vector<uint32_t>{3}));  // already selected
  Keys(u"10,-10\r");
  EXPECT_EQ(Selected(), (std::vector<uint32_t>{1, 2, 3}));
  // Esc clears everything and aborts.
  Keys(u"\x1b");
  EXPECT_EQ(asker->reply, MSG_CmdAbort);
  EXPECT_EQ(Selected(), std::vector<uint32_t>{});

  // Finishing with nothing picked is a break.
  CmdMgrRunCmd(u"$REQPICKSS");
  pgp[hCurCmd]->Msg(MSG_CmdBreak, 0);
  EXPECT_EQ(asker->reply, MSG_CmdBreak);
  EXPECT_EQ(asker->set, nullptr);

  // Without a current document the request ends at once with a break.
  docmgr.answers.clear();
  pgp[hCurDoc] = nullptr;
  EXPECT_EQ(CmdMgrRunCmd(u"$REQPICKSS"), nullptr);
  EXPECT_EQ(pgp[hCurCmd], asker);
  EXPECT_EQ(asker->reply, MSG_CmdBreak);
}

// A variable named at the selection prompt is read as coordinates to pick
// at, never run: a variable holding commands changes nothing.
TEST_F(CmdPickTest, VariablesAreReadNotRun) {
  std::u16string value;
  scripts.hook = [&value](MSGID id, MPPTR) -> void* {
    return id == MSG_ScriptExpandVar ? const_cast<char16_t*>(value.c_str()) : nullptr;
  };
  CmdMgrRunCmd(u"$REQPICKSS");
  value = u"ERASE;ALL;";
  Keys(u"$(V)");
  EXPECT_EQ(Count(&scripts, MSG_ScriptRunText), 0);
  EXPECT_EQ(Selected(), std::vector<uint32_t>{});
  value = u"10,-10";
  Keys(u"$(P)");
  EXPECT_EQ(Count(&scripts, MSG_ScriptRunText), 0);
  EXPECT_EQ(Selected(), (std::vector<uint32_t>{1, 2}));
  scripts.hook = nullptr;
}

TEST_F(CmdPickTest, TableItems) {
  MRef<IServices> svc(MakeCServices());
  pgp[hServices] = svc.get();
  doc.hook = [this](MSGID id, MPPTR mp) -> void* {
    if (id == 13584)
      return std::u16string(reinterpret_cast<const char16_t*>(mp)) == u"Walls" ? RtnU32(7) : nullptr;
    if (id != 26448) return nullptr;
    std::vector<IDbObject*> items;
    for (auto& e : ents) items.push_back(e.get());
    return static_cast<IDbEnumObj*>(new ListEnum(items));
  };
  docmgr.Answer(MSG_DMgrGetCurCanvas, reinterpret_cast<MPPTR>(static_cast<IMObject*>(&canvas)));
  ents[0]->props.layer = 12;
  struct Case {
    const char* name;
    const char16_t* keyword;
    const char16_t* typed;  // or null for a click at (x, y)
    int32_t x, y;
    MSGID reply;
    MPPTR value;
  } cases[] = {
      {"colour by number", u"$REQCOLOR", u"5", 0, 0, MSG_CmdColor, 5},
      {"colour unreadable", u"$REQCOLOR", u"red", 0, 0, MSG_CmdBreak, 0},
      {"layer by name", u"$REQLAYER", u"Walls", 0, 0, MSG_CmdLayer, 7},
      {"layer unknown", u"$REQLAYER", u"Doors", 0, 0, MSG_CmdAbort, 0},
      {"layer of a clicked entity", u"$REQLAYER", nullptr, 2, 10, MSG_CmdLayer, 12},
      {"layer of nothing", u"$REQLAYER", nullptr, 50, 50, MSG_CmdAbort, 0},
      {"colour of nothing", u"$REQCOLOR", nullptr, 50, 50, MSG_CmdBreak, 0},
      {"link point typed", u"$REQLINKPT", u"1,2", 0, 0, MSG_CmdBreak, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asker->reply = 0;
    ASSERT_NE(CmdMgrRunCmd(c.keyword), nullptr);
    if (c.typed)
      pgp[hCurCmd]->Msg(MSG_CmdText, MpPtr(c.typed));
    else
      Mouse(2, c.x, c.y);
    EXPECT_EQ(pgp[hCurCmd], asker);
    EXPECT_EQ(asker->reply, c.reply);
    if (c.reply != MSG_CmdBreak && c.reply != MSG_CmdAbort) {
      EXPECT_EQ(asker->arg, c.value);
    }
  }
  pgp[hServices] = nullptr;
}

// A selection dialog that is cancelled answers no value: the request is
// aborted, so that no command goes on with a made-up item.
TEST_F(CmdPickTest, CancelledPickerAborts) {
  struct Case {
    const char* name;
    const char16_t* keyword;
    MSGID answer;
    bool cancelled;
    MSGID reply;
  } cases[] = {
      {"colour picked", u"$REQCOLOR", MSG_DlgColorPicked, false, MSG_CmdColor},
      {"colour cancelled", u"$REQCOLOR", MSG_DlgColorPicked, true, MSG_CmdAbort},
      {"layer picked", u"$REQLAYER", 13591, false, MSG_CmdLayer},
      {"layer cancelled", u"$REQLAYER", 13591, true, MSG_CmdAbort},
      {"line style cancelled", u"$REQLSTYLE", 13847, true, MSG_CmdAbort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asker->reply = 0;
    ASSERT_NE(CmdMgrRunCmd(c.keyword), nullptr);
    const uint32_t nine = 9;
    if (c.answer == MSG_DlgColorPicked) {
      MSGS_DlgColorPicked r{c.cancelled ? nullptr : &nine, c.cancelled ? 0u : nine, nullptr};
      pgp[hCurCmd]->Msg(c.answer, MpPtr(&r));
    } else {
      struct {
        const void* picked;
        uintptr_t value;
      } r{c.cancelled ? nullptr : &nine, c.cancelled ? 0u : nine};
      pgp[hCurCmd]->Msg(c.answer, MpPtr(&r));
    }
    EXPECT_EQ(pgp[hCurCmd], asker);
    EXPECT_EQ(asker->reply, c.reply);
    if (!c.cancelled) {
      EXPECT_EQ(asker->arg, 9u);
    }
  }
  // Without a dialog host the layer picker cannot open: its cancel aborts
  // the request, never a made-up layer.
  CmdMgrRunCmd(u"$REQLAYER");
  pgp[hCurCmd]->Msg(MSG_CmdBreak, 0);
  EXPECT_EQ(pgp[hCurCmd], asker);
  EXPECT_EQ(asker->reply, MSG_CmdAbort);
}

}  // namespace cmd_pick_test
