// The command base's work with entities and the mouse: committing a built
// entity, hit tests under the cursor, middle-button pan and wheel zoom, and
// attach points for connector-type commands.
#include <memory>

#include "commands/CmdPickImpl.h"
#include "commands/CmdSettingsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/Cmd.h"
#include "tarne/DbEntity.h"
#include "tarne/GetInfo.h"
#include "tarne/PickIndex.h"

using namespace cmdpeer;

namespace {

// Mouse kinds that the pan handles.
enum : int32_t { kMidDown = 10, kMidUp = 11, kMidMove = 12, kWheel = 13, kMove = 6 };

// The on-curve attach point that the last CmdDoAtch found; one per program.
struct AtchState {
  GPOINT3D onCurve{};
  bool onCurveSet = false;
};
AtchState g_atch;

// Hit-tests the objects of an enumerator in order; the last one hit lies on top.
IMObject* LastHit(IDbEnumObj* en, IEntity* skip, IGeoProc* pick, const GPOINT3D& pt) {
  IMObject* hit = nullptr;
  if (!en) return nullptr;
  while (IDbObject* o = en->DbEnumNext()) {
    if (o == skip || !AsBool(o->Msg(MSG_EntIsVisible, 0))) continue;
    MSGS_EntHitTest r{pt, pick, nullptr};
    auto* h = static_cast<IMObject*>(o->Msg(MSG_EntHitTest, MpPtr(&r)));
    if (h && h != skip) hit = h;
  }
  return hit;
}

// The pick indexes of the lists picked in last: a sheet under the cursor
// and a drawing's entity list are both common, so two. An index holds no
// reference on its list and is used only while the list is the one asked
// about: a list that went and came back at the same address differs from
// the old one in the entity change count (its objects went), so the index
// builds anew before it trusts a box.
struct PickSlot {
  IDbObject* list = nullptr;
  std::unique_ptr<CPickIndex> index;
};
PickSlot g_pickSlots[2];

CPickIndex* PickIndexFor(IDbObject* list) {
  for (PickSlot& s : g_pickSlots)
    if (s.list == list && s.index) return s.index.get();
  // The older slot makes way; the newer one moves to the front.
  g_pickSlots[1] = std::move(g_pickSlots[0]);
  g_pickSlots[0].list = list;
  g_pickSlots[0].index.reset(new (std::nothrow) CPickIndex(list, PickWalk::kEnum));
  return g_pickSlots[0].index.get();
}

// The last object of the list's enumerator that is visible, not skipped
// and hit: through the list's pick index, which answers exactly that.
IMObject* LastHitInList(IDbObject* list, IEntity* skip, IGeoProc* pick, const GPOINT3D& pt) {
  MSGS_EntHitTest r{pt, pick, nullptr};
  if (CPickIndex* index = PickIndexFor(list)) return static_cast<IMObject*>(index->HitTestVisible(&r, skip));
  MRef<IDbEnumObj> en(list->DbGetEnum());
  return LastHit(en.get(), skip, pick, pt);
}

}  // namespace

void CCmd::NewEntityAdded(IMObject* e, bool drop) {
  if (!e) return;
  if (pgp[hDynEnt] == e) pgp[hDynEnt] = nullptr;  // the document owns it now
  e->Msg(MSG_DbSetTemp, MpBool(false));
  if (m_pDoc) {
    // An entity its document already knows by an id (a box given its id
    // while it is typed into, or the copy that took a dragged one's place)
    // keeps it: a second id would leave the first slot of the index
    // pointing at it and the entity known under two ids.
    const uint32_t id = static_cast<IDbObject*>(e)->DbId();
    if (!id || m_pDoc->Msg(MSG_IdxGet, MpU32(id)) != e) m_pDoc->Msg(MSG_DocFileAssignId, MpPtr(e));
    m_pDoc->Msg(MSG_DocFileEraseCsr, MpBool(false));
  }
  e->Msg(MSG_DbDragFrameOff, 0);
  e->Msg(MSG_EntDataChanged, 0);
  if (drop) e->Msg(MSG_EntNewEntityDrop, 0);
  IMObject* redraw = e;
  e->Msg(MSG_EntChgDrawsObj, MpPtr(&redraw));
  if (!m_pDoc) return;
  if (redraw && !AsBool(redraw->Msg(MSG_DbAskIsSheet, 0))) {
    MSGS_DocFileRedrawEnt r{redraw, 1};
    m_pDoc->Msg(MSG_DocFileRedrawEnt, MpPtr(&r));
  } else {
    m_pDoc->Msg(MSG_DocFileInvalidate, 0);
  }
  m_pDoc->Msg(MSG_DocFileSetChanged, 0);
}

void* CCmd::OnEntOpHitTest(const MSGS_CmdHitTest* r) {
  auto* gdraw = static_cast<IGeoProc*>(pgp[hCsrGDraw]);
  const auto* raw = reinterpret_cast<const GPOINT3D*>(pgp[ppt3CsrRaw]);
  if (!gdraw || !raw) return nullptr;
  const GPOINT3D pt = *raw;
  IEntity* skip = r ? r->skip : nullptr;
  // The pick processor's aperture is the cursor's device point widened by 4 pixels.
  MRef<IGeoProc> pick(MakeGPick(gdraw, &pt));
  if (!pick) return nullptr;
  pick->Msg(MSG_GPSetPickMode, MpU32(static_cast<uint32_t>(r ? r->pickMode : 0)));
  IMObject* sheet = pgp[hCsrSheet];
  if (sheet && AsBool(gdraw->Msg(MSG_ViewGetObj, 0))) {
    MSGS_EntHitTest h{pt, pick.get(), nullptr};
    return sheet->Msg(MSG_EntHitTest, MpPtr(&h));
  }
  if (sheet) return LastHitInList(static_cast<IDbObject*>(sheet), skip, pick.get(), pt);
  IMObject* doc = pgp[hCsrDoc];
  if (!doc) return nullptr;
  // The document's enumerator walks its entity list.
  if (auto* list = static_cast<IDbObject*>(doc->Msg(MSG_DocFileGetEntList, 0)))
    return LastHitInList(list, skip, pick.get(), pt);
  MRef<IDbEnumObj> en(static_cast<IDbEnumObj*>(doc->Msg(MSG_DocFileGetEnum, 0)));
  return LastHit(en.get(), skip, pick.get(), pt);
}

void CCmd::DoHitTestSL(IMObject** inout, IEntity* skip) {
  auto* gdraw = static_cast<IGeoProc*>(pgp[hCsrGDraw]);
  const auto* raw = reinterpret_cast<const GPOINT3D*>(pgp[ppt3CsrRaw]);
  if (!inout || !*inout || !gdraw || !raw) return;
  const GPOINT3D pt = *raw;
  MRef<IGeoProc> pick(MakeGPick(gdraw, &pt));
  if (!pick) return;
  if (IMObject* hit = LastHitInList(static_cast<IDbObject*>(*inout), skip, pick.get(), pt)) *inout = hit;
}

void cmdpick::DropPickIndexes() {
  for (PickSlot& s : g_pickSlots) {
    s.index.reset();
    s.list = nullptr;
  }
}

uint32_t cmdpick::PickIndexBuilds() {
  uint32_t n = 0;
  for (const PickSlot& s : g_pickSlots)
    if (s.index) n += s.index->Builds();
  return n;
}

void* CCmd::OnEntTargetHitTest(IEntity* skip) {
  MSGS_CmdHitTest r{skip, 1, 0};
  if (!Msg(MSG_CmdEntOpHitTest, MpPtr(&r))) return pgp[hCsrSheet];
  return MsgSlot(hCsrDoc, MSG_DocFileGetInsertList);
}

bool CCmd::MBDynPan(const MOUSEPKT* p) {
  if (!p) return false;
  const SESSSETTINGS* s = Settings();
  const int32_t mode = s ? s->mbType : 0;
  auto* gdraw = static_cast<IGeoProc*>(pgp[hCsrGDraw]);
  switch (p->kind) {
    case kMidDown:
      MsgSlot(hCsrDoc, MSG_DocFileEraseCsr, MpBool(true));
      if (mode == 0)
        MsgSlot(hScriptMgr, MSG_ScriptRunText, MpPtr(u"DYNPAN\r"));
      else if (mode == 1)
        m_ptDragAnchor = POINT{p->x, p->y};
      return true;
    case kMidUp:
      Msg(MSG_CmdRestoreMouse, 0);
      return true;
    case kMidMove: {
      if (mode != 1) return false;
      MsgSlot(hCsrDoc, MSG_DocFileEraseCsr, MpBool(true));
      MSGS_GPPanDev d{m_ptDragAnchor.x - p->x, p->y - m_ptDragAnchor.y};
      if (gdraw)
        gdraw->Msg(MSG_GPPanDev, MpPtr(&d));
      else if (p->target)
        p->target->Msg(MSG_GPPanDev, MpPtr(&d));
      m_ptDragAnchor = POINT{p->x, p->y};
      if (p->target) p->target->Msg(MSG_CtlDraw, 0);
      return true;
    }
    case kWheel: {
      const double factor = p->extra > 0 ? 0.707 : 1.414;
      if (!gdraw) return false;
      auto* ctl = static_cast<IMObject*>(gdraw->Msg(MSG_GPGetCtl, 0));
      if (!ctl || ctl == reinterpret_cast<IMObject*>(UINTPTR_MAX)) return false;
      MsgSlot(hTooltip, MSG_CtlHideTooltip);
      MsgSlot(hCsrDoc, MSG_DocFileEraseCsr, MpBool(true));
      MOUSEPKT pkt = *p;
      gdraw->Msg(MSG_CtlMouse, MpPtr(&pkt));
      const POINT at{p->x, p->y};
      MSGS_GPZoomAt z{factor, &at};
      gdraw->Msg(MSG_GPZoomAt, MpPtr(&z));
      ctl->Msg(MSG_CtlDraw, 0);
      Msg(MSG_CmdRestoreMouse, 0);
      return true;
    }
    default:
      return false;
  }
}

bool CCmd::CmdDoAtch(IGeoProc* gp, IEntity* e, GPOINT3D* inout) {
  if (!e || !inout) return false;
  ResetNearestTest3();  // keeps an open nearest-test group as it is
  const GPOINT3D ref = *inout;
  const GPOINT3D* best = nullptr;
  for (int32_t i = 0; i < 65536; ++i) {
    GPOINT3D pt{};
    MSGS_EntGetPt q{i, &pt};
    if (!AsBool(e->Msg(MSG_EntGetKeyPt, MpPtr(&q)))) break;
    best = NearestTest3(&ref, &pt);
  }
  const bool any = best != nullptr;
  const double dx = any ? best->x - ref.x : 0, dy = any ? best->y - ref.y : 0, dz = any ? best->z - ref.z : 0;
  const double bestD2 = dx * dx + dy * dy + dz * dz;
  double pixel = 0.01;
  if (gp) gp->Msg(MSG_GPPixelSize, MpPtr(&pixel));
  const double reach = pixel * 4 * 2;
  if (any && bestD2 <= reach * reach) {
    *inout = *best;
    g_atch.onCurveSet = false;
    return true;
  }
  GPOINT3D onCurve{};
  MSGS_EntGetInfo near{EGI_NEAR_PT, inout, &onCurve};
  if (AsBool(e->Msg(MSG_EntGetInfo, MpPtr(&near)))) {
    g_atch.onCurveSet = true;
    g_atch.onCurve = onCurve;
    double param = -1.0;
    MSGS_EntGetInfo pq{EGI_T_OF_PT, &onCurve, &param};
    e->Msg(MSG_EntGetInfo, MpPtr(&pq));
    if (param >= 0.0 && param <= 1.0) {
      *inout = onCurve;
      return true;
    }
  }
  g_atch.onCurveSet = false;
  return false;
}

void CCmd::MarkAtchPts(IGeoProc* gp, IEntity* e, const GPOINT3D* /*pt*/) {
  if (!gp || !e || pgp[hReqMod] || pgp[hCurReqPick]) return;
  gp->Msg(MSG_GPSetFColor, 0x3FFF00FFu);
  gp->Msg(MSG_GPSetLColor, 0xFF7F007Fu);
  for (int32_t i = 0; i < 65536; ++i) {
    GPOINT3D pt{};
    MSGS_EntGetPt q{i, &pt};
    if (!AsBool(e->Msg(MSG_EntGetKeyPt, MpPtr(&q)))) break;
    GPOINT2D h{pt.x, pt.y};
    gp->Msg(MSG_GPDrawHandle, MpPtr(&h));
  }
  if (g_atch.onCurveSet) {
    gp->Msg(MSG_GPSetFColor, 0x3FEE673Bu);
    gp->Msg(MSG_GPSetLColor, 0xFFEE0000u);
    GPOINT2D h{g_atch.onCurve.x, g_atch.onCurve.y};
    gp->Msg(MSG_GPDrawHandle, MpPtr(&h));
  }
}

void CCmd::MarkLinkPts(IGeoProc* gp, IEntity* e) {
  if (!gp || !e) return;
  gp->Msg(MSG_GPSetFColor, 0x3F9EC52Du);
  gp->Msg(MSG_GPSetLColor, 0xFF7F007Fu);
  for (int32_t i = 0; i < 65536; ++i) {
    GPOINT3D pt{};
    MSGS_EntGetPt q{i, &pt};
    if (!AsBool(e->Msg(MSG_EntGetLinkPt, MpPtr(&q)))) break;
    GPOINT2D h{pt.x, pt.y};
    gp->Msg(MSG_GPDrawHandle, MpPtr(&h));
  }
}
