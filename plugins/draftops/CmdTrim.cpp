/*
 * Runs five interactive trim commands as small state machines: a constructor issues the first
 * request, and the answers arrive as messages that move m_state on. The shared base shows the
 * prompt for the state, hands a picked entity to OnPick and ends the command. A trim turns points
 * into parameters from 0 to 1 along the entity, copies the part to keep and then erases the
 * original. Mark has to come before the first change, because End rolls back an abort only when a
 * mark was set.
 */
#include <algorithm>
#include <new>

#include "CmdEdits.h"
#include "tarne/GetInfo.h"
#include "tarne/Intersect.h"

namespace draftops {

// ---------------------------------------------------------------------------
// What the trims share

CCmdTrimBase::CCmdTrimBase(IDocFile* doc, uint32_t prompt0, const char16_t* text0, uint32_t prompt1,
                           const char16_t* text1)
    : CCmd(CMDTYPE_NORMAL), m_doc(doc), m_prompt{prompt0, prompt1}, m_text{text0, text1} {
  fRepeatable = true;
}

// tp is the parameter of the pick and tc that of the cut; the side holding the pick survives. With
// tc at 0.3, a pick at 0.8 keeps 0.3 to 1 and a pick at 0.1 keeps 0 to 0.3. A pick exactly on the
// cut keeps the start side.
bool CCmdTrimBase::KeepSide(IMObject* e, double tp, double tc) {
  IMObject* copy = tp > tc ? CopyRange(e, tc, 1.0) : CopyRange(e, 0.0, tc);
  if (!copy) return false;
  // The original is erased only once its replacement exists, so a failed copy leaves the entity in
  // place.
  e->Msg(MSG_DbErase, MpBool(true));
  return true;
}

void CCmdTrimBase::Mark() {
  MarkUndo();
  ++m_marks;
}

void CCmdTrimBase::End(bool abort) {
  OnEnd();
  // Without a mark of its own the command has changed nothing, and a rollback would have no step
  // of this command to take back.
  if (abort && m_marks) RollbackUndo();
  Invalidate(m_doc);
  // This can destroy the command, so it stays last, and callers of End return without touching a
  // member again.
  Release();
}

void* CCmdTrimBase::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CmdRestore: {
      // There are two prompts, so any state above 1 shows the second and the index stays in range.
      const uint32_t s = std::min<uint32_t>(m_state, 1);
      ShowPrompt(RscTextOr(m_prompt[s], m_text[s]));
      return nullptr;
    }
    case MSG_CmdAbort:
      End(true);
      return RtnInt(1);
    // A break keeps the trims already made, unlike an abort.
    case MSG_CmdBreak:
      End(false);
      return RtnInt(1);
    case MSG_CmdDrawCsr:
      if (const auto* r = MPARMPTR(const MSGS_CmdDrawCsr*); r && r->gdraw && r->pt)
        r->gdraw->Msg(MSG_GPXHCsr2, MpPtr(r->pt));
      return nullptr;
    case MSG_CmdEnt:
      if (!mp) {
        // A pick without an entity ends the command.
        End(true);
        return RtnInt(1);
      }
      return OnPick(MPARMPTR(IMObject*));
    default:
      return CCmd::Msg(idMsg, mp);
  }
}

// ---------------------------------------------------------------------------
// To a point

CCmdTrim::CCmdTrim(IDocFile* doc) : CCmdTrimBase(doc, 544, u"Entity to trim:", 545, u"Trim to point:") {
  CmdMgrRunCmd(u"$REQPICK1");
}

void* CCmdTrim::OnPick(IMObject* e) {
  // A further pick while the point is awaited is swallowed, so m_ent and m_pick stay a pair.
  if (m_state != 0) return RtnInt(1);
  m_ent = e;
  m_pick = RawCursor();
  m_state = 1;
  CmdMgrRunCmd(u"$REQPT3");
  return RtnInt(1);
}

void* CCmdTrim::Msg(MSGDISPATCH) {
  if (idMsg != MSG_CmdGPoint3) return CCmdTrimBase::Msg(idMsg, mp);
  const auto* t = MPARMPTR(const GPOINT3D*);
  double tp = 0, tc = 0;
  // Both parameters are found before Mark, so a point that has none on the entity ends the command
  // without an undo step.
  if (t && m_ent && ParamOf(m_ent, m_pick, &tp) && ParamOf(m_ent, *t, &tc)) {
    Mark();
    KeepSide(m_ent, tp, tc);
    Invalidate(m_doc);
  }
  End(false);
  return RtnInt(1);
}

// ---------------------------------------------------------------------------
// To a boundary

CCmdTrimTo::CCmdTrimTo(IDocFile* doc)
    : CCmdTrimBase(doc, 543, u"Entity to trim to:", 544, u"Entity to trim:") {
  CmdMgrRunCmd(u"$REQPICK1");
}

// The first pick sets the boundary; each later one trims against it under its own undo mark. The
// state stays at 1 and another pick is requested, so the command runs until it is broken or
// aborted.
void* CCmdTrimTo::OnPick(IMObject* e) {
  if (m_state == 0) {
    m_bound = e;
    m_state = 1;
  } else {
    const GPOINT3D p = RawCursor();
    GPOINT3D x{};
    double tc = 0, tp = 0;
    if (CalcInt2Enties(AsEntity(e), AsEntity(m_bound), &p, &x) && ParamOf(e, x, &tc) && ParamOf(e, p, &tp)) {
      Mark();
      KeepSide(e, tp, tc);
      Invalidate(m_doc);
    }
  }
  CmdMgrRunCmd(u"$REQPICK1");
  return RtnInt(1);
}

// ---------------------------------------------------------------------------
// Two entities to their intersection

CCmdTrimInt::CCmdTrimInt(IDocFile* doc)
    : CCmdTrimBase(doc, 546, u"Trim to Int of:", 547, u"Trim to Int with:") {
  CmdMgrRunCmd(u"$REQPICK1");
}

void* CCmdTrimInt::OnPick(IMObject* e) {
  if (m_state == 0) {
    m_first = e;
    // The cursor is saved now because the second pick will move it, and this point later decides
    // which side of the first entity stays.
    m_pick = RawCursor();
    m_state = 1;
    CmdMgrRunCmd(u"$REQPICK1");
    return RtnInt(1);
  }
  const GPOINT3D p2 = RawCursor();
  GPOINT3D x{};
  if (CalcInt2Enties(AsEntity(m_first), AsEntity(e), &m_pick, &x)) {
    // One mark covers both entities, so the pair forms a single undo step.
    Mark();
    double tp = 0, tc = 0;
    if (ParamOf(m_first, m_pick, &tp) && ParamOf(m_first, x, &tc)) KeepSide(m_first, tp, tc);
    // When the same entity was picked twice, the first KeepSide may already have erased it, so it
    // is not trimmed again.
    if (e != m_first && ParamOf(e, p2, &tp) && ParamOf(e, x, &tc)) KeepSide(e, tp, tc);
    Invalidate(m_doc);
  }
  End(false);
  return RtnInt(1);
}

// ---------------------------------------------------------------------------
// To a length

CCmdTrimLen::CCmdTrimLen(IDocFile* doc)
    : CCmdTrimBase(doc, 548, u"Trim to length:", 544, u"Entity to trim:") {
  CmdMgrRunCmd(u"$REQDIST");
}

void* CCmdTrimLen::Msg(MSGDISPATCH) {
  if (idMsg != MSG_CmdDist) return CCmdTrimBase::Msg(idMsg, mp);
  // Only the first distance is taken, with null read as 0; later ones are ignored because the
  // length is then settled.
  if (m_state == 0) {
    const auto* d = MPARMPTR(const double*);
    m_len = d ? *d : 0;
    m_state = 1;
    CmdMgrRunCmd(u"$REQPICK1");
  }
  return RtnInt(1);
}

void* CCmdTrimLen::OnPick(IMObject* e) {
  if (m_state != 1) return RtnInt(1);
  Mark();
  const GPOINT3D p = RawCursor();
  double tp = 0, tc = 0;
  GPOINT3D x{};
  if (ParamOf(e, p, &tp) && Query(e, tp <= 0.5 ? EGI_PT_AT_DIST : EGI_PT_AT_DIST_END, &m_len, &x) &&
      ParamOf(e, x, &tc))
    KeepSide(e, tp, tc);
  End(false);
  return RtnInt(1);
}

// ---------------------------------------------------------------------------
// To a set of bounds

CCmdTrimBounds::CCmdTrimBounds(IDocFile* doc)
    : CCmdTrimBase(doc, 549, u"Pick bounding entity (%1 selected):", 550, u"Entity to trim:") {
  CmdMgrRunCmd(u"$REQPICKSS");
}

CCmdTrimBounds::~CCmdTrimBounds() {
  if (m_bounds) m_bounds->Release();
}

// Takes the highlight off the bounds when End runs; the set itself is released by the destructor.
// The restart is needed because earlier loops leave the set's iteration at its end.
void CCmdTrimBounds::OnEnd() {
  if (!m_bounds) return;
  m_bounds->SSRestart();
  while (IMObject* b = m_bounds->SSNext()) SetSelected(b, false);
}

// Cuts e at its crossings with the bounds and keeps alternate spans, starting from the parity of
// the one picked. Returns true if at least one piece replaced e.
bool CCmdTrimBounds::TrimAgainst(IMObject* e, double tp, ISelSet* bounds) {
  IArray* ts = MakeArray(sizeof(double), 16, alignof(double));
  if (!ts) return false;
  bounds->SSRestart();
  while (IMObject* b = bounds->SSNext())
    if (b != e) CalcAllIntsT(AsEntity(e), AsEntity(b), ts);
  std::vector<double> cuts(ts->ArCount());
  if (!cuts.empty()) std::copy_n(static_cast<const double*>(ts->ArData()), cuts.size(), cuts.data());
  ts->Release();
  // Each bound adds its own sorted run; the spans need one order.
  std::sort(cuts.begin(), cuts.end());
  // The count of cuts below the pick is the index of its span once 0 and 1 are added. With cuts
  // 0.3 and 0.7, a pick at 0.5 gives 1 and keeps 0.3 to 0.7; a pick at 0.1 gives 0 and keeps 0 to
  // 0.3 and 0.7 to 1.
  const size_t below =
      static_cast<size_t>(std::count_if(cuts.begin(), cuts.end(), [tp](double t) { return t < tp; }));
  cuts.insert(cuts.begin(), 0.0);
  cuts.push_back(1.0);
  int made = 0;
  for (size_t j = below % 2; j + 1 < cuts.size(); j += 2) {
    IMObject* copy = CopyRange(e, cuts[j], cuts[j + 1]);
    if (!copy) continue;
    // Pieces are placed relative to e, so this must happen before e is erased below.
    copy->Msg(MSG_DbInsBefore, MpPtr(e));
    ++made;
  }
  if (made) e->Msg(MSG_DbErase, MpBool(true));
  return made > 0;
}

void* CCmdTrimBounds::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CmdSelSet: {
      auto* set = MPARMPTR(ISelSet*);
      // The set arrives with a reference that this command must drop: at once when it is refused,
      // otherwise in the destructor.
      if (m_state != 0 || !set) {
        if (set) set->Release();
        return RtnInt(1);
      }
      m_bounds = set;
      set->SSRestart();
      while (IMObject* b = set->SSNext()) SetSelected(b, true);
      m_state = 1;
      CmdMgrRunCmd(u"$REQPICK1");
      return RtnInt(1);
    }
    case MSG_CmdGetPickPrompt:
      return RtnU32(549);
    default:
      return CCmdTrimBase::Msg(idMsg, mp);
  }
}

// Every pick is a separate undo step against the same bounds, and the command then asks for
// another.
void* CCmdTrimBounds::OnPick(IMObject* e) {
  if (m_state != 1 || !m_bounds) return RtnInt(1);
  Mark();
  double tp = 0;
  if (ParamOf(e, RawCursor(), &tp)) TrimAgainst(e, tp, m_bounds);
  Invalidate(m_doc);
  CmdMgrRunCmd(u"$REQPICK1");
  return RtnInt(1);
}

}  // namespace draftops

// ---------------------------------------------------------------------------
// Starters

namespace {

// Gives null when memory runs out. The document may be null too, which Invalidate accepts.
template <class C>
IMObject* StartTrim() {
  IDocFile* doc = draftops::CurCanvasDoc();
  return new (std::nothrow) C(doc);
}

}  // namespace

IMObject* StartCmdTrim() { return StartTrim<draftops::CCmdTrim>(); }
IMObject* StartCmdTrimTo() { return StartTrim<draftops::CCmdTrimTo>(); }
IMObject* StartCmdTrimInt() { return StartTrim<draftops::CCmdTrimInt>(); }
IMObject* StartCmdTrimLength() { return StartTrim<draftops::CCmdTrimLen>(); }
IMObject* StartCmdTrimBounds() { return StartTrim<draftops::CCmdTrimBounds>(); }
