// Drawing and measuring symbols: references show their definition by name,
// nested definitions draw at every level, and a definition that refers back
// to itself, directly or through others (as a crafted file may hold), is
// drawn once and stops instead of recursing without end.
#include <gtest/gtest.h>

#include "CurveTestImpl.h"
#include "entities/VelSpline.h"
#include "tarnc/Array.h"
#include "tarnc/SelSet.h"
#include "tarne/Attributes.h"
#include "tarnw/WinMgr.h"

namespace symbol_draw_test {

namespace {

using namespace veldb;
using curvetest::Recorder;

class SymbolDrawTest : public curvetest::CurveTest {
 protected:
  CVelSymDef* Def(const std::u16string& name, double x) {
    auto* d = Make<CVelSymDef>();
    d->SetName(name.c_str());
    doc.defs[name] = d;
    auto* s = Make<CVelSpline2>(d);
    const GPOINT2D pts[] = {{x, 0}, {x + 1, 1}, {x + 2, 0}};
    s->Nodes()->ArAppend(pts, 3);
    s->Head().endparm = 2;
    return d;
  }
  CVelSymRef* Ref(const std::u16string& name, IMObject* parent = nullptr) {
    auto* r = Make<CVelSymRef>(parent);
    r->SetName(name.c_str());
    return r;
  }
  static size_t Curves(IMObject* ent) {
    Recorder rec;
    ent->Msg(MSG_EntDraw, MpPtr(static_cast<IGeoProc*>(&rec)));
    return rec.Count(MSG_GPPoly2);
  }
};

TEST_F(SymbolDrawTest, NestedDefinitionsDrawAtEveryLevel) {
  // Five levels, each holding a curve and two references to the next.
  for (int i = 0; i < 5; ++i) {
    CVelSymDef* d = Def(u"L" + std::u16string(1, char16_t(u'0' + i)), i);
    if (i < 4)
      for (int k = 0; k < 2; ++k) Ref(u"L" + std::u16string(1, char16_t(u'1' + i)), d);
  }
  auto* top = Ref(u"L0");
  EXPECT_EQ(Curves(top), 31u);
  EXPECT_EQ(SymDrawMark::Depth(), 0);
  const auto* box = static_cast<const GEXT3*>(top->Msg(MSG_EntGetCachedGeo, 0));
  ASSERT_NE(box, nullptr);
  EXPECT_NEAR(box->low.x, 0, 1e-12);
  EXPECT_NEAR(box->high.x, 6, 1e-12);
}

TEST_F(SymbolDrawTest, ReferenceWithoutDefinitionDrawsNothing) {
  auto* r = Ref(u"Nowhere");
  EXPECT_EQ(Curves(r), 0u);
  EXPECT_EQ(r->Msg(MSG_EntGetCachedGeo, 0), nullptr);
}

TEST_F(SymbolDrawTest, DefinitionsReachingBackIntoThemselvesStop) {
  struct Cycle {
    const char* name;
    std::vector<std::vector<int>> refs;  // per definition, the definitions it refers to
    size_t curves;                       // drawn from a reference to definition 0
  };
  const std::vector<Cycle> cases = {
      {"refers to itself", {{0}}, 1},
      {"refers to itself twice", {{0, 0}}, 1},
      {"two refer to each other", {{1}, {0}}, 2},
      {"three in a ring", {{1}, {2}, {0}}, 3},
      {"a diamond that closes back", {{1, 2}, {3}, {3}, {0}}, 5},
  };
  for (const Cycle& c : cases) {
    doc.defs.clear();
    std::vector<CVelSymDef*> defs;
    for (size_t i = 0; i < c.refs.size(); ++i)
      defs.push_back(Def(u"C" + std::u16string(1, char16_t(u'a' + i)), i));
    for (size_t i = 0; i < c.refs.size(); ++i)
      for (int to : c.refs[i]) Ref(u"C" + std::u16string(1, char16_t(u'a' + to)), defs[i]);
    auto* top = Ref(u"Ca");
    EXPECT_EQ(Curves(top), c.curves) << c.name;
    EXPECT_EQ(SymDrawMark::Depth(), 0) << c.name;
    // Measuring goes the same way: the definition by itself and through a group.
    EXPECT_EQ(Curves(defs[0]), c.curves) << c.name;
    defs[0]->Msg(MSG_EntDraw, 0);
    EXPECT_NE(defs[0]->Msg(MSG_EntGetCachedGeo, 0), nullptr) << c.name;
    auto* g = Make<CVelGroup>();
    Ref(u"Ca", g);
    EXPECT_NE(g->Msg(MSG_EntGetCachedGeo, 0), nullptr) << c.name;
  }
}

TEST_F(SymbolDrawTest, NestingStopsAtThirtyTwoDefinitions) {
  // A chain of 40 distinct definitions, each referring to the next.
  std::vector<CVelSymDef*> defs;
  auto name = [](int i) { return u"D" + std::u16string(1, char16_t(0x100 + i)); };
  for (int i = 0; i < 40; ++i) defs.push_back(Def(name(i), i));
  for (int i = 0; i + 1 < 40; ++i) Ref(name(i + 1), defs[static_cast<size_t>(i)]);
  EXPECT_EQ(Curves(Ref(name(0))), static_cast<size_t>(kMaxSymbolNesting));
  EXPECT_EQ(SymDrawMark::Depth(), 0);
}

TEST_F(SymbolDrawTest, DeletedDefinitionIsForgottenAndItsSuccessorShown) {
  Def(u"Pump", 0);
  auto* r = Ref(u"Pump");
  EXPECT_EQ(Curves(r), 1u);
  // A new definition of the name, with two curves.
  CVelSymDef* again = Def(u"Pump", 10);
  auto* extra = Make<CVelSpline2>(again);
  const GPOINT2D pts[] = {{0, 5}, {1, 6}};
  extra->Nodes()->ArAppend(pts, 2);
  extra->Head().endparm = 1;
  EXPECT_EQ(Curves(r), 1u);  // still the one found before
  r->Msg(MSG_DocFileSymDefDeleted, 0);
  EXPECT_EQ(Curves(r), 2u);
}

// Copying a reference into another document brings the definition of its
// name along when that document has none.
TEST_F(SymbolDrawTest, RehomedReferenceImportsItsDefinition) {
  curvetest::Doc other;
  auto* theirs = new CVelSymDef(other.AsDoc(), root->Ent());
  theirs->SetName(u"Pump");
  other.defs[u"Pump"] = theirs;
  auto* ref = Ref(u"Pump");
  auto* copyHere = Make<CVelSymDef>();
  doc.importedAs = copyHere;
  ref->Msg(MSG_EntMergeIds, MpPtr(static_cast<IMObject*>(&other)));
  ASSERT_EQ(doc.imported.size(), 1u);
  EXPECT_EQ(doc.imported[0], static_cast<IMObject*>(theirs));
  // A document that has the definition imports nothing.
  ref->Msg(MSG_EntMergeIds, MpPtr(static_cast<IMObject*>(&other)));
  EXPECT_EQ(doc.imported.size(), 1u);
}

// A double click opens a view on the definition; a factory reference takes none.
TEST_F(SymbolDrawTest, DoubleClickOpensTheDefinition) {
  CVelSymDef* def = Def(u"Gate", 0);
  auto* ref = Ref(u"Gate");
  EXPECT_TRUE(AsBool(ref->Msg(MSG_EntDblClick, 0)));
  ASSERT_EQ(doc.opened.size(), 1u);
  EXPECT_EQ(doc.opened[0], static_cast<IMObject*>(def));
  ref->Factory() = 1;
  EXPECT_FALSE(AsBool(ref->Msg(MSG_EntDblClick, 0)));
  EXPECT_EQ(doc.opened.size(), 1u);
}

// Selecting a factory reference gives copies of its own children moved to
// the cursor; with Shift held, or without the factory flag, the reference
// itself.
TEST_F(SymbolDrawTest, FactoryReferenceHandsOutCopies) {
  struct Set final : IMObject {
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_SSAdd) added.push_back(MPARMPTR(IMObject*));
      return nullptr;
    }
    void Release() override {}
    std::vector<IMObject*> added;
  } set;
  struct Keys final : IMObject {
    void* Msg(MSGDISPATCH) override {
      (void)mp;
      return idMsg == MSG_WMgrIsShiftDown ? RtnBool(shift) : nullptr;
    }
    void Release() override {}
    bool shift = false;
  } keys;
  IMObject* oldWm = pgp[hWinMgr];
  IMObject* oldCsr = pgp[ppt3CsrRaw];
  GPOINT3D cursor{10, 20, 0};
  pgp[hWinMgr] = &keys;
  pgp[ppt3CsrRaw] = reinterpret_cast<IMObject*>(&cursor);
  auto* ref = Ref(u"Gate");
  auto* child = Make<CVelSpline2>(ref);
  const GPOINT2D pts[] = {{1, 1}, {2, 3}};
  child->Nodes()->ArAppend(pts, 2);
  EXPECT_FALSE(AsBool(ref->Msg(MSG_SSFillFrom, MpPtr(&set))));  // not a factory
  ref->Factory() = 1;
  keys.shift = true;
  EXPECT_FALSE(AsBool(ref->Msg(MSG_SSFillFrom, MpPtr(&set))));
  keys.shift = false;
  EXPECT_TRUE(AsBool(ref->Msg(MSG_SSFillFrom, MpPtr(&set))));
  ASSERT_EQ(set.added.size(), 1u);
  auto* copy = static_cast<CVelSplineBase*>(set.added[0]);
  EXPECT_NE(copy, static_cast<CVelSplineBase*>(child));
  ASSERT_EQ(copy->Nodes()->ArCount(), 2u);
  // No start point of its own: moved by the cursor less the low corner of
  // the reference's (empty) box.
  EXPECT_EQ(static_cast<GPOINT2D*>(copy->Nodes()->ArAt(0))->x, 11);
  EXPECT_EQ(static_cast<GPOINT2D*>(copy->Nodes()->ArAt(1))->y, 23);
  pgp[hWinMgr] = oldWm;
  pgp[ppt3CsrRaw] = oldCsr;
}

// A group answers a hit on any member as a hit on itself and remembers the
// member; a hit on the excluded object only is no hit.
TEST_F(SymbolDrawTest, GroupIsHitThroughItsMembers) {
  struct Pick final : CGeoProc {
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_GPIsHit) return RtnBool(true);
      return CGeoProc::Msg(idMsg, mp);
    }
  } pick;
  auto* g = Make<CVelGroup>();
  EXPECT_EQ(g->Msg(MSG_EntHitTest, 0), nullptr);
  MSGS_EntHitTest none{{0, 0, 0}, &pick, nullptr};
  EXPECT_EQ(g->Msg(MSG_EntHitTest, MpPtr(&none)), nullptr);  // no members
  auto* member = Make<CVelSpline2>(g);
  EXPECT_EQ(g->Msg(MSG_EntHitTest, MpPtr(&none)), static_cast<IMObject*>(g));
  MSGS_EntHitTest excluding{{0, 0, 0}, &pick, static_cast<IMObject*>(member)};
  EXPECT_EQ(g->Msg(MSG_EntHitTest, MpPtr(&excluding)), nullptr);
}

// A double click on a group runs the group's own event, else that of the
// member the last hit test found; a read-only group runs no member's.
TEST_F(SymbolDrawTest, GroupDoubleClickRunsTheHitMembersEvent) {
  // The member as the document's index hands it out: it has a double-click
  // event, which counts its runs.
  struct Event final : IMObject {
    void* Msg(MSGDISPATCH) override {
      if (idMsg != MSG_AtrExecute) return nullptr;
      ++runs;
      return RtnBool(true);
    }
    void Release() override {}
    int runs = 0;
  };
  struct Member final : IMObject {
    void* Msg(MSGDISPATCH) override {
      if (idMsg != MSG_DbFindEvent) return nullptr;
      return MPARMPTR(const MSGS_DbFindEvent*)->event == 4 ? event : nullptr;
    }
    void Release() override {}
    Event* event = nullptr;
  };
  struct Pick final : CGeoProc {
    void* Msg(MSGDISPATCH) override {
      if (idMsg == MSG_GPIsHit) return RtnBool(true);
      return CGeoProc::Msg(idMsg, mp);
    }
  } pick;
  struct Case {
    const char* name;
    bool hit, readOnly;
    bool ran;
  } cases[] = {
      {"the member hit", true, false, true},
      {"nothing hit", false, false, false},
      {"a read-only group", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Event event;
    Member stand{};
    stand.event = &event;
    auto* g = Make<CVelGroup>();
    auto* member = Make<CVelSpline2>(g);
    static_cast<IDbObject*>(static_cast<IMObject*>(member))->DbSetId(7);
    doc.index[7] = &stand;
    if (c.hit) {
      MSGS_EntHitTest h{{0, 0, 0}, &pick, nullptr};
      ASSERT_EQ(g->Msg(MSG_EntHitTest, MpPtr(&h)), static_cast<IMObject*>(g));
    }
    if (c.readOnly) g->Msg(MSG_EntSetReadOnly, MpBool(true));
    MOUSEPKT pkt{};
    const bool taken = AsBool(g->Msg(MSG_EntDblClick, MpPtr(&pkt)));
    if (c.ran) {
      EXPECT_TRUE(taken);
    }
    EXPECT_EQ(event.runs, c.ran ? 1 : 0);
    doc.index.clear();
  }
}

}  // namespace

}  // namespace symbol_draw_test
