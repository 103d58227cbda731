/*
 * Drives the matrix stack through its messages and watches where points land. The stack holds 32
 * levels, 0 to 31; pushes and pops beyond the ends leave it where it is. Level 0 stores a matrix
 * but transforms points as the identity, so a test must push before an operation shows. Plain
 * operations apply after what the level already holds, the Pre forms before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tarnc.h"

namespace tm_stack_test {

namespace {

::testing::AssertionResult At(const GPOINT3D& p, double x, double y, double z) {
  // The bounds are strict, and a not-a-number coordinate fails.
  if (std::fabs(p.x - x) < 1e-12 && std::fabs(p.y - y) < 1e-12 && std::fabs(p.z - z) < 1e-12)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

// GoogleTest builds a new fixture for each test, so each starts with its own fresh stack.
class TMStackTest : public ::testing::Test {
 protected:
  // Works on a copy, so the caller's point is unchanged.
  GPOINT3D Apply(GPOINT3D p) {
    s->Msg(MSG_TMSTformP3, MpPtr(&p));
    return p;
  }
  // Points at the current level's matrix inside the stack, so comparing two answers shows whether
  // the level moved.
  TMATD* Top() { return static_cast<TMATD*>(s->Msg(MSG_TMSGetPtr, 0)); }
  // The cast also drops const, so the compiler won't notice if a message that writes gets a const
  // argument.
  void Send(MSGID id, const void* arg = nullptr) { s->Msg(id, reinterpret_cast<MPPTR>(arg)); }

  MRef<ITMStack> s{MakeTMStack()};
};

TEST_F(TMStackTest, StartsAtTheIdentityAndAnswersZero) {
  ASSERT_TRUE(s);
  // The reference from MakeTMStack passes to the MRef, and no second one is added.
  EXPECT_EQ(s->RefCount(), 1);
  TMATD m;
  s->Msg(MSG_TMSGet, MpPtr(&m));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m.m[r][c], r == c ? 1.0 : 0.0);
  EXPECT_EQ(s->Msg(MSG_TMSPush, 0), nullptr);
  EXPECT_EQ(s->Msg(0x32FF, 0), nullptr);
}

TEST_F(TMStackTest, LevelsStopAtTheTopAndTheBottom) {
  for (int i = 0; i < 31; ++i) Send(MSG_TMSPush);
  TMATD* top = Top();
  Send(MSG_TMSPush);  // a 32nd push stays at level 31
  EXPECT_EQ(Top(), top);
  // More pops than the 31 levels need; the extra ones stay at level 0.
  for (int i = 0; i < 40; ++i) Send(MSG_TMSPop);
  TMATD* bottom = Top();
  // The levels lie side by side in memory, rising with each push.
  EXPECT_EQ(top - bottom, 31);
  Send(MSG_TMSPop);
  EXPECT_EQ(Top(), bottom);
}

// The push-with-multiply messages at the top level have no 33rd matrix to
// write: they leave the stack alone, like a plain push.
TEST_F(TMStackTest, PushWithMultiplyAtTheTopDoesNothing) {
  for (int i = 0; i < 31; ++i) Send(MSG_TMSPush);
  TMATD* top = Top();
  const TMATD before = *top;
  // Either array would move the origin to (5, 6, 7) if its message took effect.
  const double g[16] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1};
  const float gf[16] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1};
  TMATD t;
  TMIdentity(&t);
  TMTran(&t, 1, 2, 3);
  Send(MSG_TMSPushMultT, g);
  Send(MSG_TMSPushMultF, gf);
  Send(MSG_TMSPushMult, &t);
  EXPECT_EQ(Top(), top);
  EXPECT_EQ(0, std::memcmp(top, &before, sizeof before));
  EXPECT_TRUE(At(Apply({0, 0, 0}), 0, 0, 0));
}

TEST_F(TMStackTest, LevelZeroCountsAsTheIdentityForTransforms) {
  const GPOINT3D off{3, 4, 5};
  TMATD t;
  TMIdentity(&t);
  TMTran(&t, 3, 4, 5);
  Send(MSG_TMSSet, &t);
  EXPECT_TRUE(At(Apply({1, 1, 1}), 1, 1, 1));
  GPOINT2D p{1, 1}, v{1, 0};
  Send(MSG_TMSTformP2, &p);
  EXPECT_TRUE(p.x == 1 && p.y == 1);
  // The push copies the stored translation to level 1, where it counts: (1, 1, 1) becomes (4, 5,
  // 6).
  Send(MSG_TMSPush);
  EXPECT_TRUE(At(Apply({1, 1, 1}), 4, 5, 6));
  Send(MSG_TMSTformP2, &p);
  EXPECT_TRUE(p.x == 4 && p.y == 5);
  double q = M_PI / 2;
  Send(MSG_TMSRotXY, &q);
  // The rotation turns (1, 0) into (0, 1). With the translation it would land elsewhere.
  Send(MSG_TMSTformDV2, &v);  // no translation
  EXPECT_NEAR(v.x, 0, 1e-15);
  EXPECT_NEAR(v.y, 1, 1e-15);
  Send(MSG_TMSReset);
  EXPECT_TRUE(At(Apply({1, 1, 1}), 1, 1, 1));
  Send(MSG_TMSPop);
  Send(MSG_TMSPreTranslate, &off);  // level 0 changes, still no effect
  EXPECT_TRUE(At(Apply({1, 1, 1}), 1, 1, 1));
}

TEST_F(TMStackTest, PostAndPreOperations) {
  const GPOINT3D one{1, 0, 0}, two{2, 3, 4};
  double q = M_PI / 2;
  struct Case {
    MSGID first, second;
    const void* a1;
    const void* a2;
    // Where the origin ends. Translating by one and then turning gives (0, 1, 0). With PreRotXY
    // the turn comes first, leaves the origin in place, and the result is (1, 0, 0).
    GPOINT3D want;
  } cases[] = {
      {MSG_TMSTranslate, MSG_TMSRotXY, &one, &q, {0, 1, 0}},
      {MSG_TMSTranslate, MSG_TMSPreRotXY, &one, &q, {1, 0, 0}},
      {MSG_TMSScale, MSG_TMSTranslate, &two, &one, {1, 0, 0}},
      {MSG_TMSTranslate, MSG_TMSScale, &one, &two, {2, 0, 0}},
      {MSG_TMSTranslate, MSG_TMSPreScale, &one, &two, {1, 0, 0}},
      {MSG_TMSTranslate, MSG_TMSRotYZ, &one, &q, {1, 0, 0}},
      {MSG_TMSTranslate, MSG_TMSRotZX, &one, &q, {0, 0, -1}},
      {MSG_TMSTranslate, MSG_TMSPreRotZX, &one, &q, {1, 0, 0}},
      {MSG_TMSRotXY, MSG_TMSPreTranslate, &q, &one, {0, 1, 0}},
      {MSG_TMSRotXY, MSG_TMSTranslate, &q, &one, {1, 0, 0}},
      {MSG_TMSPreRotYZ, MSG_TMSTranslate, &q, &two, {2, 3, 4}},
  };
  for (const auto& c : cases) {
    MRef<ITMStack> t(MakeTMStack());
    // At level 0 the transform would leave the point at the origin and hide the operations.
    t->Msg(MSG_TMSPush, 0);
    t->Msg(c.first, reinterpret_cast<MPPTR>(c.a1));
    t->Msg(c.second, reinterpret_cast<MPPTR>(c.a2));
    GPOINT3D p{0, 0, 0};
    t->Msg(MSG_TMSTformP3, MpPtr(&p));
    EXPECT_TRUE(At(p, c.want.x, c.want.y, c.want.z)) << std::hex << c.first << " " << c.second;
  }
}

TEST_F(TMStackTest, MultiplyAndPushWithMultiply) {
  TMATD r;
  TMIdentity(&r);
  TMRotXY(&r, M_PI / 2);
  TMATD t;
  TMIdentity(&t);
  TMTran(&t, 1, 0, 0);
  Send(MSG_TMSPush);
  Send(MSG_TMSMult, &t);
  Send(MSG_TMSMult, &r);
  // The origin moves to (1, 0, 0) and then turns to (0, 1, 0).
  EXPECT_TRUE(At(Apply({0, 0, 0}), 0, 1, 0));
  Send(MSG_TMSPreMult, &t);
  // The new translation applies first: the origin goes to (1, 0, 0), then (2, 0, 0), and turns to
  // (0, 2, 0).
  EXPECT_TRUE(At(Apply({0, 0, 0}), 0, 2, 0));
  Send(MSG_TMSReset);

  // The column-vector translation (5, 6, 7) over an identity level; its
  // fourth row is not read.
  const double g[16] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 9, 9, 9, 9};
  // The translation sits in the fourth, eighth and twelfth values. The nines would spoil the
  // result if they were read.
  const float gf[16] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 9, 9, 9, 9};
  TMATD* below = Top();
  Send(MSG_TMSPushMultT, g);
  EXPECT_EQ(Top(), below + 1);
  EXPECT_TRUE(At(Apply({0, 0, 0}), 5, 6, 7));
  Send(MSG_TMSPop);
  EXPECT_TRUE(At(Apply({0, 0, 0}), 0, 0, 0));  // the previous level stays
  Send(MSG_TMSPushMultF, gf);
  EXPECT_TRUE(At(Apply({0, 0, 0}), 5, 6, 7));
  Send(MSG_TMSPop);

  // A x previous: A applies first. The fourth column of A is not read.
  Send(MSG_TMSMult, &r);
  // Values that would disturb the product if this column were used.
  t.m[0][3] = 3;
  t.m[2][3] = 4;
  Send(MSG_TMSPushMult, &t);
  // The translation gives (1, 0, 0) and the rotation below turns it to (0, 1, 0). The other order
  // would give (1, 0, 0).
  EXPECT_TRUE(At(Apply({0, 0, 0}), 0, 1, 0));
}

}  // namespace

}  // namespace tm_stack_test
