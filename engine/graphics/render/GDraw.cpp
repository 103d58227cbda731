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

void* CGDraw::MsgFamily(uint8_t family, MSGID idMsg, MPPTR mp, bool* handled) {
  // Primitives first: they are most of what a redraw sends.
  switch (family) {
    case 0:
      return MsgPrims(idMsg, mp, handled);
    case 1:
      return MsgStyle(idMsg, mp, handled);
    case 2:
      return MsgView(idMsg, mp, handled);
    case 3:
      return MsgFill(idMsg, mp, handled);
    case 4:
      return MsgText(idMsg, mp, handled);
    case 5:
      return MsgHandles(idMsg, mp, handled);
    case 6:
      return MsgShadow(idMsg, mp, handled);
    default:
      *handled = false;
      return nullptr;
  }
}

void* CGDraw::Msg(MSGDISPATCH) {
  // Each entity sends its attributes before its shape: the family that took
  // an id last time is asked first, and only on a miss are they all asked.
  FamilyHit& hit = m_familyHits[idMsg % kFamilyHits];
  bool handled = false;
  if (hit.id == idMsg && hit.family < kFamilies) {
    void* r = MsgFamily(hit.family, idMsg, mp, &handled);
    if (handled) return r;
  }
  if (hit.id != idMsg || hit.family != kFamilies) {
    for (uint8_t f = 0; f < kFamilies; ++f) {
      void* r = MsgFamily(f, idMsg, mp, &handled);
      if (handled) {
        hit = {idMsg, f};
        return r;
      }
    }
    hit = {idMsg, kFamilies};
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
