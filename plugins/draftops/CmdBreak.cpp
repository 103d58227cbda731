/*
 * Holds two editing commands: one removes the stretch of an entity between two points, or keeps
 * only that stretch, and the other cuts an entity in two at one point. The break keeps its two
 * points as parameters on the picked entity and passes itself to a selection set, both for the
 * cursor preview and for the final change. Replace answers MSG_SSTransformEnt by adding the
 * surviving pieces to the set it is given. The split works directly: it cuts, erases the original
 * and ends.
 */
#include <algorithm>
#include <new>

#include "CmdEdits.h"
#include "tarne/GetInfo.h"

namespace draftops {

namespace {

// The two pieces of an entity split at a parameter; false when it cannot be
// split there.
bool SplitAt(IMObject* e, double t, IMObject** before, IMObject** after) {
  auto** pieces = e ? static_cast<IMObject**>(e->Msg(MSG_EntSplitAt, MpPtr(&t))) : nullptr;
  // The outputs are written only when both pieces exist, so on failure the caller's pointers keep
  // their earlier values.
  if (!pieces || !pieces[0] || !pieces[1]) return false;
  *before = pieces[0];
  *after = pieces[1];
  return true;
}

IMObject* CopyOf(IMObject* e, bool replace) {
  MSGS_EntCopy c{replace ? 1u : 0u, nullptr};
  return static_cast<IMObject*>(e->Msg(MSG_EntCopy, MpPtr(&c)));
}

// The parameter of the point of e nearest p (p itself when e gives none).
bool NearParam(IMObject* e, const GPOINT3D& p, double* t) {
  GPOINT3D n = p;
  // A failed query may have touched n, so p is put back before the parameter is taken.
  if (!Query(e, EGI_NEAR_PT, &p, &n)) n = p;
  return ParamOf(e, n, t);
}

// Accepts a null entity, so a copy that could not be made simply adds nothing.
void Keep(ISelSet* s, IMObject* e) {
  if (s && e) s->SSAdd(e);
}

}  // namespace

// ---------------------------------------------------------------------------
// Break

CCmdBreak::CCmdBreak(IDocFile* doc) : CCmd(CMDTYPE_NORMAL), m_doc(doc) {
  fRepeatable = true;
  // Remembers the previous holder of the capture; the destructor hands it back.
  if (IMObject* wm = GPObj(hWinMgr))
    m_capture = static_cast<IMObject*>(wm->Msg(MSG_WMgrSetCapture, MpPtr(this)));
  MarkUndo();
  CmdMgrRunCmd(u"$REQPICK1");
}

CCmdBreak::~CCmdBreak() {
  if (m_set) m_set->Release();
  if (IMObject* wm = GPObj(hWinMgr)) wm->Msg(MSG_WMgrSetCapture, MpPtr(m_capture));
}

void CCmdBreak::Abort() {
  RollbackUndo();
  Invalidate(m_doc);
  Release();
}

bool CCmdBreak::ParamAt(const GPOINT3D& p, double* t) { return NearParam(m_ent, p, t); }

void* CCmdBreak::OnPick(IMObject* e) {
  if (m_state != 0) return RtnInt(1);
  if (!e) {
    Abort();
    return RtnInt(1);
  }
  m_ent = e;
  // The pick point serves twice: as the first break point when the user presses Enter, and in
  // Replace to tell which side of a single cut was picked.
  m_pick = RawCursor();
  m_set = MakeSelSetEx(m_doc, nullptr);
  // States 1 and 2 are reached only with a set in hand, which is why later steps use m_set without
  // a test.
  if (!m_set) {
    Abort();
    return RtnInt(1);
  }
  m_set->Msg(MSG_SSAdd, MpPtr(e));
  m_state = 1;
  CmdMgrRunCmd(u"$REQPT3");
  return RtnInt(1);
}

void* CCmdBreak::OnPoint(const GPOINT3D* p) {
  if (!p) return RtnInt(1);
  if (m_state == 1) {
    if (!ParamAt(*p, &m_t1)) {
      Abort();
      return RtnInt(1);
    }
    m_set->Msg(MSG_SSEraseAll, 0);
    m_state = 2;
    CmdMgrRunCmd(u"$REQPT3");
    return RtnInt(1);
  }
  if (m_state == 2) {
    // The preview also writes m_t2 as the cursor moves, so the value is taken afresh from the
    // answered point before the change is applied.
    if (!ParamAt(*p, &m_t2)) {
      Abort();
      return RtnInt(1);
    }
    MSGS_SSApplyCopies a{this, 1, 0};
    m_set->Msg(MSG_SSApplyCopies, MpPtr(&a));
    Invalidate(m_doc);
    Release();
  }
  return RtnInt(1);
}

// The replacement of the entity: the pieces outside the two break points, or
// the one between them with keep-middle.
void CCmdBreak::Replace(const MSGS_SSTransformEnt* r) {
  if (!r || !r->entity || !r->copies) return;
  IMObject* e = r->entity;
  ISelSet* s = r->copies;
  // The points may come in either order: 0.7 then 0.2 gives lo 0.2 and hi 0.7.
  const double lo = std::min(m_t1, m_t2), hi = std::max(m_t1, m_t2);
  const bool keepMiddle = m_keepMiddle != 0;
  // The fallback when the cuts cannot be worked out: loose pieces are dropped and an unbroken copy
  // stands in for the entity, so it is not lost.
  auto whole = [&](IMObject* a, IMObject* b) {
    DropEntity(a);
    DropEntity(b);
    Keep(s, CopyOf(e, true));
  };
  IMObject *a = nullptr, *b = nullptr;
  // When the low cut fails, a becomes a full copy and b stays null. The null b is what later tells
  // the branches that only the high cut can exist.
  if (!SplitAt(e, lo, &a, &b)) {
    a = CopyOf(e, false);
    b = nullptr;
    if (!a) return;
  }
  // hi belongs to the uncut entity, but the piece left after the low cut has parameters of its
  // own, so the position is carried over as a point. On a line of length 10 with parameters
  // running evenly from 0 to 1, lo 0.2 and hi 0.7 put the point at 7; on the piece from 2 to 10
  // that is 5/8, or 0.625.
  GPOINT3D ph{};
  double hiCopy = hi;
  if (!Query(e, EGI_PT_AT_T, &hiCopy, &ph)) return whole(a, b);
  IMObject* c = b ? b : a;
  double th = 0;
  if (!ParamOf(c, ph, &th)) return whole(a, b);
  IMObject *d = nullptr, *f = nullptr;
  const bool split = SplitAt(c, th, &d, &f);
  // Both cuts worked, leaving a, d and f in order; b has been replaced by d and f. In the line of
  // length 10, a is 0 to 2, d is 2 to 7 and f is 7 to 10, so the default keeps a and f, and
  // keep-middle keeps d.
  if (split && b) {
    DropEntity(b);
    if (!keepMiddle) {
      DropEntity(d);
      Keep(s, a);
      Keep(s, f);
    } else {
      DropEntity(a);
      DropEntity(f);
      Keep(s, d);
    }
  } else if (split) {
    DropEntity(a);
    double tPick = 0;
    // With a single cut there is no middle, so the pick decides. The pick lies on d when its
    // parameter there is within 0 to 1.
    const bool onD = NearParam(d, m_pick, &tPick) && tPick >= 0.0 && tPick <= 1.0;
    // By default the picked side stays, and keep-middle turns the choice round: a pick on d keeps
    // d normally and f with keep-middle.
    IMObject* kept = onD != keepMiddle ? d : f;
    DropEntity(kept == d ? f : d);
    Keep(s, kept);
  } else if (b) {
    if (!keepMiddle) {
      Keep(s, a);
      DropEntity(b);
    } else {
      DropEntity(a);
      Keep(s, b);
    }
  } else {
    whole(a, nullptr);
  }
}

void CCmdBreak::DrawCsr(const MSGS_CmdDrawCsr* r) {
  if (!r || !r->pt) return;
  if (r->gdraw) r->gdraw->Msg(MSG_GPXHCsr2, MpPtr(r->pt));
  // Before the second point is asked for there is only the crosshair. From then on the cursor's
  // parameter becomes m_t2, so the preview shows the break as it would be made there.
  if (m_state != 2 || !ParamAt(*r->pt, &m_t2)) return;
  MSGS_SSDrawPreview pv{this, r->view};
  m_set->Msg(MSG_SSDrawPreview, MpPtr(&pv));
  // The guide line and handle appear only while the current command is a request whose parent is
  // this one.
  IMObject* cur = pgp[hCurCmd];
  if (!r->gdraw || !cur || cur->Msg(MSG_CmdGetParent, 0) != static_cast<IMObject*>(this)) return;
  GPOINT3D at{};
  double t2 = m_t2;
  if (!Query(m_ent, EGI_PT_AT_T, &t2, &at)) return;
  r->gdraw->Msg(MSG_DrawSetDotted, MpBool(true));
  // The dotted line joins the cursor to the place on the entity where the break would fall, since
  // the cursor itself may lie off it.
  GLINE3D l{*r->pt, at};
  r->gdraw->Msg(MSG_GPLine3, MpPtr(&l));
  r->gdraw->Msg(MSG_DrawSetDotted, MpBool(false));
  r->gdraw->Msg(MSG_GPSetLColor, MpU32(0xFFEE0000));
  r->gdraw->Msg(MSG_GPSetFColor, MpU32(0x80EE673B));
  const GPOINT2D h{at.x, at.y};
  r->gdraw->Msg(MSG_GPDrawHandle, MpPtr(&h));
}

void* CCmdBreak::Msg(MSGDISPATCH) {
  static constexpr const char16_t* kTexts[] = {u"Entity to break:", u"Break from point[pick pt]:",
                                               u"Break to point:"};
  switch (idMsg) {
    case MSG_CmdRestore: {
      const uint32_t s = std::min<uint32_t>(m_state, 2);
      ShowPrompt(RscTextOr(496 + s, kTexts[s]));
      return nullptr;
    }
    case MSG_CmdAbort:
      Abort();
      return RtnInt(1);
    case MSG_CmdBreak:
      // Enter at the first point breaks from the pick point.
      if (m_state == 1) return OnPoint(&m_pick);
      Abort();
      return RtnInt(1);
    case MSG_CmdDrawCsr:
      DrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
      return nullptr;
    case MSG_CmdGPoint3:
      return OnPoint(MPARMPTR(const GPOINT3D*));
    case MSG_CmdEnt:
      return OnPick(MPARMPTR(IMObject*));
    case MSG_SSTransformEnt:
      Replace(MPARMPTR(const MSGS_SSTransformEnt*));
      return nullptr;
    case MSG_CtlKey:
      // Insert switches between removing and keeping the middle, then refreshes the cursor so the
      // preview shows the new choice at once. Other keys get a zero reply.
      if ((mp & 0xFFFF) != KEY_INSERT) return RtnInt(0);
      m_keepMiddle ^= 1;
      Msg(MSG_CmdRestoreCsr, 0);
      return RtnInt(1);
    default:
      return CCmd::Msg(idMsg, mp);
  }
}

// ---------------------------------------------------------------------------
// Split

CCmdSplit::CCmdSplit() : CCmd(CMDTYPE_NORMAL) {
  fRepeatable = true;
  MarkUndo();
  CmdMgrRunCmd(u"$REQPICK1");
}

// One point ends the command whether or not the cut succeeds; on failure the entity is left as it
// was.
void* CCmdSplit::OnPoint(const GPOINT3D* p) {
  double t = 0;
  IMObject *a = nullptr, *b = nullptr;
  if (p && m_ent && ParamOf(m_ent, *p, &t) && SplitAt(m_ent, t, &a, &b)) {
    m_ent->Msg(MSG_DbSetEdited, MpBool(false));
    // The original is marked erased rather than dropped, and is redrawn along with the two pieces
    // so that the view reflects the change.
    m_ent->Msg(MSG_DbErase, MpBool(true));
    IMObject* doc = DocOf(m_ent);
    RedrawEnt(doc, m_ent, false);
    RedrawEnt(doc, a, false);
    RedrawEnt(doc, b, false);
    if (doc) doc->Msg(MSG_DocFileRedraw, 0);
  }
  Release();
  return RtnInt(1);
}

void* CCmdSplit::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CmdRestore:
      ShowPrompt(m_state == 0 ? RscTextOr(494, u"Entity to split:")
                              : RscTextOr(495, u"Split at point[pick pt]:"));
      return nullptr;
    case MSG_CmdBreak:
      if (m_state == 1) return OnPoint(&m_pick);
      return CCmd::Msg(idMsg, mp);
    case MSG_CmdDrawCsr:
      if (const auto* r = MPARMPTR(const MSGS_CmdDrawCsr*); r && r->gdraw && r->pt)
        r->gdraw->Msg(MSG_GPXHCsr2, MpPtr(r->pt));
      return nullptr;
    case MSG_CmdGPoint3:
      if (m_state == 1) return OnPoint(MPARMPTR(const GPOINT3D*));
      return RtnInt(1);
    case MSG_CmdEnt:
      if (m_state != 0) return RtnInt(1);
      // An empty pick sends the command its own abort message, after which no member may be read.
      if (!mp) {
        Msg(MSG_CmdAbort, 0);
        return RtnInt(1);
      }
      m_ent = MPARMPTR(IMObject*);
      m_pick = RawCursor();
      m_state = 1;
      CmdMgrRunCmd(u"$REQPT3");
      return RtnInt(1);
    default:
      return CCmd::Msg(idMsg, mp);
  }
}

}  // namespace draftops

IMObject* StartCmdBreak() {
  IDocFile* doc = draftops::CurCanvasDoc();
  return new (std::nothrow) draftops::CCmdBreak(doc);
}

IMObject* StartCmdSplit() { return new (std::nothrow) draftops::CCmdSplit(); }
