/*
 * A stack of transformation matrices driven by messages, each working on the current level. Points
 * are row vectors, so the left factor of a product acts first: the plain messages add a step after
 * the current matrix, the Pre ones before it. Pushing copies the current level or combines it with
 * a given matrix, and popping returns to the level below unchanged.
 */
#include "tarnc/TMStack.h"

#include <new>

#include "geometry/GMatrixOpsImpl.h"
#include "tarnc/GMatrix.h"

namespace {

class CTMStack final : public ITMStack {
 public:
  // The higher levels need no setup, because a push writes a level before it becomes current.
  CTMStack() { TMIdentity(&m_levels[0]); }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_TMSReset:
        TMIdentity(Cur());
        break;
      case MSG_TMSPush:
        OnPush();
        break;
      case MSG_TMSPop:
        // A pop at the bottom level does nothing, so level 0 always remains.
        if (m_level > 0) --m_level;
        break;
      case MSG_TMSMult:
        MatMul3(Cur(), MPARMPTR(const TMATD*), Cur());
        break;
      case MSG_TMSPreMult:
        MatMul3(MPARMPTR(const TMATD*), Cur(), Cur());
        break;
      case MSG_TMSSet:
        *Cur() = *MPARMPTR(const TMATD*);
        break;
      case MSG_TMSGet:
        *MPARMPTR(TMATD*) = *Cur();
        break;
      case MSG_TMSGetPtr:
        // Points into the stack itself: writing through it changes that level, and a later push
        // can overwrite it once it has been popped.
        return Cur();
      case MSG_TMSTranslate:
      case MSG_TMSPreTranslate:
        OnTranslate(MPARMPTR(const GPOINT3D*), idMsg == MSG_TMSPreTranslate);
        break;
      case MSG_TMSScale:
      case MSG_TMSPreScale:
        OnScale(MPARMPTR(const GPOINT3D*), idMsg == MSG_TMSPreScale);
        break;
      case MSG_TMSRotXY:
      case MSG_TMSPreRotXY:
        OnRotate(geo::TMMakeRotXY, *MPARMPTR(const double*), idMsg == MSG_TMSPreRotXY);
        break;
      case MSG_TMSRotYZ:
      case MSG_TMSPreRotYZ:
        OnRotate(geo::TMMakeRotYZ, *MPARMPTR(const double*), idMsg == MSG_TMSPreRotYZ);
        break;
      case MSG_TMSRotZX:
      case MSG_TMSPreRotZX:
        OnRotate(geo::TMMakeRotZX, *MPARMPTR(const double*), idMsg == MSG_TMSPreRotZX);
        break;
      case MSG_TMSTformP3:
        // At level 0 points pass through unchanged, even when a matrix was set there.
        if (m_level > 0) TFormP3(Cur(), MPARMPTR(GPOINT3D*));
        break;
      case MSG_TMSTformP2:
        if (m_level > 0) TFormP2(Cur(), MPARMPTR(GPOINT2D*));
        break;
      case MSG_TMSTformDV2:
        if (m_level > 0) OnTformDV2(MPARMPTR(GPOINT2D*));
        break;
      case MSG_TMSPushMultF:
        OnPushMultColumns(MPARMPTR(const float*));
        break;
      case MSG_TMSPushMultT:
        OnPushMultColumns(MPARMPTR(const double*));
        break;
      case MSG_TMSPushMult:
        OnPushMult(MPARMPTR(const TMATD*));
        break;
      default:
        break;
    }
    return IM_RTN_NOTHING;
  }

 private:
  static constexpr int32_t kTopLevel = 31;

  TMATD* Cur() { return &m_levels[m_level]; }

  void OnPush() {
    if (m_level >= kTopLevel) return;
    m_levels[m_level + 1] = m_levels[m_level];
    ++m_level;
  }

  // Current and result are the same matrix here, so MatMul3 has to accept an output that is also
  // an input.
  void Combine(const TMATD& x, bool pre) {
    if (pre)
      MatMul3(&x, Cur(), Cur());
    else
      MatMul3(Cur(), &x, Cur());
  }

  void OnTranslate(const GPOINT3D* d, bool pre) {
    TMATD t;
    geo::TMMakeTran(&t, d->x, d->y, d->z);
    Combine(t, pre);
  }

  void OnScale(const GPOINT3D* s, bool pre) {
    TMATD t;
    geo::TMMakeScale(&t, s->x, s->y, s->z);
    Combine(t, pre);
  }

  void OnRotate(void (*make)(TMATD*, double), double angle, bool pre) {
    TMATD r;
    make(&r, angle);
    Combine(r, pre);
  }

  // Transforms a direction, so the translation in the fourth row is left out.
  void OnTformDV2(GPOINT2D* v) {
    const auto& m = Cur()->m;
    *v = {v->x * m[0][0] + v->y * m[1][0], v->x * m[0][1] + v->y * m[1][1]};
  }

  // Pushes a level holding a x previous. The stack has 32 levels: at the top
  // there is no room for another, so nothing happens, as for a plain push.
  void PushTimes(const TMATD& a) {
    if (m_level >= kTopLevel) return;
    // The product goes straight into the next level, which leaves the current one intact for the
    // matching pop.
    MatMul3(&a, &m_levels[m_level], &m_levels[m_level + 1]);
    ++m_level;
  }

  // g is a row-major matrix for column vectors: its transpose, with the
  // translation g3, g7, g11 in the fourth row; its fourth row is not read.
  template <class T>
  void OnPushMultColumns(const T* g) {
    TMATD a;
    for (int i = 0; i < 4; ++i) {
      // Swaps rows and columns: g[3], the x translation, is read at k = 0, i = 3 and lands in
      // a.m[3][0].
      for (int k = 0; k < 3; ++k) a.m[i][k] = static_cast<double>(g[k * 4 + i]);
      a.m[i][3] = i == 3 ? 1.0 : 0.0;
    }
    PushTimes(a);
  }

  void OnPushMult(const TMATD* m) {
    TMATD a = *m;
    // Forces the fourth column to 0, 0, 0, 1 in a copy, so the caller's matrix is not changed and
    // its own fourth column has no effect.
    for (int i = 0; i < 4; ++i) a.m[i][3] = i == 3 ? 1.0 : 0.0;
    PushTimes(a);
  }

  TMATD m_levels[32];
  int32_t m_level = 0;
};

}  // namespace

// Answers null when memory runs out.
ITMStack* MakeTMStack() { return new (std::nothrow) CTMStack(); }
