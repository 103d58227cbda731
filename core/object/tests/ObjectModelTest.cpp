/*
 * Checks the base that objects share: reference counting, messages sent through typed wrappers,
 * and the table of global objects. A Probe ignores each message and shows what callers get then,
 * while a Recorder keeps the id and argument that a wrapper sent. Wrappers all end in the same
 * virtual Msg, so one object can stand in for several interfaces.
 */
#include <gtest/gtest.h>

#include "object/tests/ProbeObject.h"
#include "tarnc.h"

namespace object_model_test {

namespace {

using objtest::Probe;

TEST(ObjectModel, NewObjectHasOneReferenceAndOneReleaseDestroysIt) {
  int destroyed = 0;
  auto* p = new Probe(&destroyed);
  EXPECT_EQ(p->RefCount(), 1);
  p->Release();
  EXPECT_EQ(destroyed, 1);
}

TEST(ObjectModel, DestroyedOnTheReleaseThatReachesZero) {
  int destroyed = 0;
  auto* p = new Probe(&destroyed);
  p->AddRef();
  p->AddRef();
  EXPECT_EQ(p->RefCount(), 3);
  p->Release();
  p->Release();
  EXPECT_EQ(destroyed, 0);
  p->Release();
  EXPECT_EQ(destroyed, 1);
}

TEST(ObjectModel, UnknownMessagesAnswerZeroThroughEveryWrapperFamily) {
  int destroyed = 0;
  MRef<Probe> p(new Probe(&destroyed));
  EXPECT_EQ(p->ObjCopy(), nullptr);
  // The ignored answer is zero, and each wrapper turns it into its own type: null, false, 0 or
  // DATATYPE_OTHER.
  EXPECT_EQ(p->ObjDType(), DATATYPE_OTHER);
  EXPECT_FALSE(p->Deserialize(nullptr));
  // Any object can be sent any wrapper: all share the same message entry.
  auto* db = reinterpret_cast<IDbObject*>(p.get());
  EXPECT_EQ(db->DbNext(), nullptr);
  EXPECT_EQ(db->DbId(), 0u);
  EXPECT_FALSE(db->DbIsErased());
  EXPECT_FALSE(db->DbSetChanged(true));
  EXPECT_EQ(db->DbFindEventId(1, nullptr, 7), nullptr);
  EXPECT_EQ(db->DbOType(), 0u);
}

// Records the last message and argument it was sent.
class Recorder : public IDbObject {
 public:
  void* Msg(MSGDISPATCH) override {
    m_id = idMsg;
    m_mp = mp;
    // The argument is a record's address only for this message. For others it can be a plain
    // number such as 77, which must not be followed as a pointer.
    if (idMsg == MSG_DbFindEventId) {
      auto* r = MPARMPTR(MSGS_DbFindEventId*);
      m_event = r->event;
      m_after = r->after;
      m_extra = r->id;
    }
    return IM_RTN_NOTHING;
  }
  MSGID m_id = 0;
  MPPTR m_mp = 0;
  uint32_t m_event = 0, m_extra = 0;
  IDbObject* m_after = nullptr;
};

TEST(ObjectModel, WrappersSendTheirIdAndArgument) {
  MRef<Recorder> r(new Recorder);
  struct Case {
    void (*send)(IDbObject*);
    MSGID id;
    MPPTR mp;
  };
  // The ids are written as numbers, not as MSG_ names, so renumbering a message fails the test.
  const Case cases[] = {
      {[](IDbObject* o) { o->DbNext(); }, 0x102, 0},
      {[](IDbObject* o) { o->DbSetSelected(true); }, 0x118, 1},
      {[](IDbObject* o) { o->DbSetId(77); }, 0x115, 77},
      {[](IDbObject* o) { o->DbSetTempFlag(); }, 0x141, 0},
      {[](IDbObject* o) { o->DbAskSheetLocked(); }, 0x16E, 0},
      {[](IDbObject* o) { o->DbOType(); }, 0x208, 0},
      {[](IDbObject* o) { static_cast<IDbMasterList*>(o)->DbMLMarkLimit(); }, 0x309, 0},
      {[](IDbObject* o) { static_cast<IDbList*>(o)->DbListName(); }, 0x146, 0},
  };
  for (const auto& c : cases) {
    c.send(r.get());
    EXPECT_EQ(r->m_id, c.id);
    EXPECT_EQ(r->m_mp, c.mp);
  }
  IDbObject* after = r.get();
  r->DbFindEventId(5, after, 9);
  EXPECT_EQ(r->m_event, 5u);
  EXPECT_EQ(r->m_after, after);
  EXPECT_EQ(r->m_extra, 9u);
}

TEST(GlobalPtrs, TableIsSharedAndClears) {
  IMObject** t = GetGPAdr();
  EXPECT_EQ(t, pgp);
  int destroyed = 0;
  // This probe lives on the stack, so the table must drop its pointer before the test returns.
  Probe probe(&destroyed);
  t[hCipherBox] = &probe;
  EXPECT_EQ(GPObj(hCipherBox), &probe);
  InitGPPtrs();
  EXPECT_EQ(GPObj(hCipherBox), nullptr);
}

}  // namespace

}  // namespace object_model_test
