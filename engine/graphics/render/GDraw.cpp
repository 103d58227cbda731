// The renderer's construction, its dispatch and the stack's matrix for the device conversion.
#include <new>

#include "graphics/render/GDrawImpl.h"

// The fill-area builder lives beside the renderer but may be missing from a
// build; the renderer then keeps no builder and fill groups collect nothing.
#pragma weak MakeGFClip3

CGDraw::CGDraw(IControl* owner) : m_pOwner(owner) {}

CGDraw* CGDraw::Make(IControl* owner) {
  auto* g = new (std::nothrow) CGDraw(owner);
  if (!g) return nullptr;
  if (!g->Init()) {
    g->Release();
    return nullptr;
  }
  return g;
}

bool CGDraw::Init() {
  m_pWork = MakeArray(sizeof(POINT), 1024, 4);
  if (!m_pWork || !m_pTMS || !m_pWork->ArReserve(1024)) return false;
  m_pLevel0 = static_cast<const TMATD*>(m_pTMS->Msg(MSG_TMSGetPtr, 0));
  m_counts.reserve(1024);
  m_counts.push_back(0);
  if (&MakeGFClip3 != nullptr) m_pBuilder = MakeGFClip3(this);
  m_view.direction = {0, 0, -1};
  m_view.up = {0, 1, 0};
  m_view.width = 8.0;
  m_view.height = 6.0;
  m_view.angle = 0.785398163;
  ApplyView();
  return true;
}

CGDraw::~CGDraw() {
  if (m_pWork) m_pWork->Release();
  if (m_pBuilder) m_pBuilder->Release();
  if (m_pDirectL) m_pDirectL->Release();
  if (m_pDirectF) m_pDirectF->Release();
}

void CGDraw::SetFillBuilder(IGeoProc* builder) {
  if (builder) builder->AddRef();
  if (m_pBuilder) m_pBuilder->Release();
  m_pBuilder = builder;
}

IGeoProc* MakeGDraw(IControl* owner) { return CGDraw::Make(owner); }

void* CGDraw::Msg(MSGDISPATCH) {
  using Family = void* (CGDraw::*)(MSGID, MPPTR, bool*);
  // Primitives first: they are most of what a redraw sends.
  static constexpr Family kFamilies[] = {&CGDraw::MsgPrims, &CGDraw::MsgStyle, &CGDraw::MsgView,
                                         &CGDraw::MsgFill,  &CGDraw::MsgText,  &CGDraw::MsgHandles,
                                         &CGDraw::MsgShadow};
  constexpr uint8_t kNone = sizeof(kFamilies) / sizeof(kFamilies[0]);
  static_assert(kNone < kFamilyUnknown);
  // Each entity sends its attributes before its shape: the family that took
  // an id last time is asked first, and only on a miss are they all asked.
  FamilyHit& hit = m_familyHits[idMsg % kFamilyHits];
  bool handled = false;
  if (hit.id == idMsg && hit.family < kNone) {
    void* r = (this->*kFamilies[hit.family])(idMsg, mp, &handled);
    if (handled) return r;
  }
  if (hit.id != idMsg || hit.family != kNone) {
    for (uint8_t f = 0; f < kNone; ++f) {
      void* r = (this->*kFamilies[f])(idMsg, mp, &handled);
      if (handled) {
        hit = {idMsg, f};
        return r;
      }
    }
    hit = {idMsg, kNone};
  }
  switch (idMsg) {
    case MSG_GPIsDraw:
      return RtnU32(1);
    case MSG_GPSetObj: {
      auto* obj = MPARMPTR(IDbObject*);
      m_idObj = obj ? obj->DbId() : 0;
      MSGFWDBASE(CGeoProc);
    }
    default:
      MSGFWDBASE(CGeoProc);
  }
}

const TMATD* CGDraw::StackM() {
  if (m_raw) return nullptr;
  auto* m = static_cast<const TMATD*>(m_pTMS->Msg(MSG_TMSGetPtr, 0));
  return m == m_pLevel0 ? nullptr : m;
}
