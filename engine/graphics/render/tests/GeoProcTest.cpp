// The processor base: the shared ids it answers and the 0 it gives the rest.
#include <gtest/gtest.h>

#include "tarne.h"

namespace geo_proc_test {

namespace {

// The smallest processor: everything goes to the base.
class CProbeProc : public CGeoProc {
 public:
  explicit CProbeProc(bool withStack) : CGeoProc(withStack) {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GPIsExtents:
        return RtnU32(1);
      default:
        MSGFWDBASE(CGeoProc);
    }
  }
};

TEST(GeoProcBase, AnswersTheSharedIdsAndZeroForTheRest) {
  MRef<CProbeProc> p(new CProbeProc(true));
  ASSERT_NE(p->GPGetTMStack(), nullptr);
  EXPECT_TRUE(p->GPIsExtents());
  // Another processor's ids answer 0 here.
  EXPECT_FALSE(p->GPIsDraw());
  EXPECT_FALSE(p->GPIsPick());
  for (MSGID id : {MSG_GPGetExt, MSG_GPIsHit, MSG_GPFClipBounds, MSG_GPSetDevice}) {
    EXPECT_EQ(p->Msg(id, 0), nullptr) << id;
  }

  auto* obj = reinterpret_cast<IDbObject*>(uintptr_t{0x1000});
  p->GPSetObj(obj);
  EXPECT_EQ(p->GPGetObj(), obj);
  p->Msg(MSG_ViewSetObjId, 77);
  EXPECT_EQ(AsU32(p->Msg(MSG_ViewGetObjId, 0)), 77u);
  p->Msg(MSG_ViewSetObj, MpPtr(obj));
  EXPECT_EQ(p->Msg(MSG_ViewGetObj, 0), obj);
}

TEST(GeoProcBase, LendsNoStackWhenMadeWithout) {
  MRef<CProbeProc> p(new CProbeProc(false));
  EXPECT_EQ(p->GPGetTMStack(), nullptr);
}

// The ids two receivers share carry one number under each receiver's name.
TEST(GeoProcIds, SharedNumbersAreTheSame) {
  static_assert(MSGID{MSG_GFCAddPgon2} == MSGID{MSG_GPDrawHandles} &&
                MSGID{MSG_GFCJoin} == MSGID{MSG_GPGetWinSize});
  static_assert(MSGID{MSG_GLCClipSeg3} == MSGID{MSG_GPImageScaled2});
  EXPECT_EQ(MSG_GPSetDevice, 0xC00u);
  EXPECT_EQ(MSG_GPGetDevInfo, 3304u);
}

}  // namespace

}  // namespace geo_proc_test
