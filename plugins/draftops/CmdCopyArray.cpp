/*
 * Repeats a selection, or the contents of a part file, in a grid or in rings around a centre. Msg
 * passes each answer to a handler that stores it, moves m_state on and calls Step for the next
 * request. A selection starts at state 0, a part at 13 and then 12 for its placement; grids go on
 * through states 1 to 4, rings through 5 to 11. Finish then runs over the copy numbers, CopyMatrix
 * turns each into a transform, and the set calls back into OnCopyEnt for the entities. The preview
 * uses the same CopyMatrix.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "CmdEdits.h"

namespace draftops {

namespace {

// The message this command asks the set to send back for its entities; Msg routes it to OnCopyEnt.
enum : MSGID { MSG_CopyArrayEnt = MSG_SSEachItem };

constexpr double kFullTurn = 6.283185307;
constexpr double kPi = 3.141592654;

}  // namespace

ArrayDefaults& CCmdCopyArray::Defaults() {
  // One object shared by all runs, so counts, centre and file chosen in one array are offered in
  // the next. Answers are written here at once, so they remain even when the command is aborted.
  static ArrayDefaults d;
  return d;
}

CCmdCopyArray::CCmdCopyArray(IDocFile* doc, uint8_t part, uint8_t circular, uint8_t multiRing)
    : CCmd(CMDTYPE_NORMAL), m_doc(doc), m_part(part), m_circular(circular), m_multiRing(multiRing) {
  fRepeatable = true;
  TMIdentity(&m_m);
  TMIdentity(&m_place);
  m_text = MakeStr();
  MarkUndo();
  m_state = part ? 13 : 0;
  Step();
}

CCmdCopyArray::~CCmdCopyArray() {
  if (m_text) m_text->Release();
  // The set may refer to entities of the part document, so it is released before that document
  // goes.
  if (m_set) m_set->Release();
  if (m_partDoc) {
    m_partDoc->Msg(MSG_DbRemove, 0);
    m_partDoc->Release();
  }
  if (m_trak) m_trak->Release();
  if (m_dlg) {
    // The owner is cleared before the dialog is asked to end, so that it does not report to a
    // command being destroyed.
    m_dlg->Msg(MSG_DlgSetOwner, 0);
    m_dlg->Msg(MSG_CtlReqDlgEnd, 0);
  }
}

// Starts the request that fits the current state. Handlers also call it without changing the
// state, which asks the same question again. States 7 to 11 use the default, a 2D point.
void CCmdCopyArray::Step() {
  switch (m_state) {
    case 0:
      CmdMgrRunCmd(u"$REQPICKSS");
      break;
    case 1:
    case 2:
    case 5:
    case 6:
      CmdMgrRunCmd(u"$REQINT");
      break;
    case 3:
    case 4:
      CmdMgrRunCmd(u"$REQPT3");
      break;
    case 12:
      if (!m_trak) m_trak = MakeDynTrak(this);
      CmdMgrRunCmd(u"$REQPT3");
      // The tracker is attached after the request has started, because only then is hCurCmd that
      // request. Its transforms come back as MSG_DTTransform.
      if (m_trak) {
        m_trak->Msg(MSG_DTSetBase, 0);
        if (IMObject* req = pgp[hCurCmd]) req->Msg(MSG_CmdSetNotify, MpPtr(m_trak));
      }
      break;
    case 13:
      m_dlg = OpenPartDialog(this, m_doc, &Defaults().file, m_path);
      break;
    default:
      CmdMgrRunCmd(u"$REQPT2");
      break;
  }
}

void CCmdCopyArray::Prompt() {
  const ArrayDefaults& d = Defaults();
  auto count = [this](uint32_t n, int32_t v) {
    StrFormat(m_text, u"i", PromptText(n), v);
    ShowPrompt(m_text->StrPtr());
  };
  switch (m_state) {
    case 1:
      return count(3, d.cols);
    case 2:
      return count(4, d.rows);
    case 5:
      return count(7, d.perRing);
    case 6:
      return count(8, d.rings);
    case 7: {
      const GPOINT2D c{d.centre.x, d.centre.y};
      StrFormat(m_text, u"p", PromptText(9), &c);
      return ShowPrompt(m_text->StrPtr());
    }
    case 8:
      // The offered step spreads the copies evenly: 6 per ring gives a sixth of a turn, 60
      // degrees.
      StrFormat(m_text, u"a", PromptText(11), kFullTurn / d.perRing);
      return ShowPrompt(m_text->StrPtr());
    default: {
      // Indexed by state. The text numbers skip 10 and 16, so they cannot be had by adding a
      // constant.
      static constexpr uint32_t kIds[14] = {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 17};
      return ShowPrompt(PromptText(kIds[std::min<uint32_t>(m_state, 13)]));
    }
  }
}

void CCmdCopyArray::Abort() {
  if (m_set) {
    m_set->SSRestart();
    while (IMObject* e = m_set->SSNext()) e->Msg(MSG_DbSetSelected, MpBool(false));
  }
  RollbackUndo();
  Invalidate(m_doc);
  Release();
}

int64_t CCmdCopyArray::CopyCount() const {
  const ArrayDefaults& d = Defaults();
  // The product is formed in 64 bits so that two large counts cannot overflow. In a grid of 4 by 3
  // the selection already fills one of the 12 places, leaving 11 copies; a part needs all 12.
  const int64_t n = m_circular ? int64_t{d.perRing} * d.rings : int64_t{d.cols} * d.rows;
  return m_part ? n : n - 1;
}

bool CCmdCopyArray::CountsFit() const {
  const ArrayDefaults& d = Defaults();
  // The limit applies to the places in the array, including the one the original selection fills.
  return (m_circular ? int64_t{d.perRing} * d.rings : int64_t{d.cols} * d.rows) <= kMaxCopies;
}

void CCmdCopyArray::CopyMatrix(int64_t k, TMATD* m) const {
  const ArrayDefaults& d = Defaults();
  // A part starts from its tracked placement and uses place 0. A selection already stands in place
  // 0, so its copy numbers move up by one.
  if (m_part) {
    *m = m_place;
  } else {
    TMIdentity(m);
    ++k;
  }
  if (!m_circular) {
    // Places fill row by row: with 4 columns, place 5 is column 1, row 1. The height grows with
    // the larger of the two indices, so column 1, row 3 rises by three steps.
    const int64_t c = k % d.cols, r = k / d.cols;
    TMTran(m, double(c) * m_dx, double(r) * m_dy, double(std::max(c, r)) * m_dz);
    return;
  }
  // With 6 per ring, place 7 is position 1 on ring 1.
  const int64_t j = k % d.perRing, q = k / d.perRing;
  TMTran(m, -d.centre.x, -d.centre.y, 0);
  // The outward shift comes before the turn, so one ring direction serves for all positions: the
  // turn about the centre swings the shifted copy onto its own spoke.
  TMTran(m, double(q) * m_ringStep * m_ringCos, double(q) * m_ringStep * m_ringSin, 0);
  TMRotXY(m, double(j) * m_angleStep);
  TMTran(m, d.centre.x, d.centre.y, 0);
}

void CCmdCopyArray::MakeCopies() {
  IMObject* doc = AsObj(m_doc);
  EraseCsr(doc, false);
  const int64_t n = CopyCount();
  for (int64_t k = 0; k < n && m_set; ++k) {
    if (m_part) {
      // Each copy of a part gets its own group, which OnCopyEnt reads from m_group while the set
      // is being applied.
      m_group = MakeGroup(doc);
      if (!m_group) {
        // The document makes no group: nothing of the array stays.
        m_refused = true;
        return;
      }
    }
    // m_m has to be ready before the set is applied, since OnCopyEnt transforms each copy by it.
    CopyMatrix(k, &m_m);
    MSGS_SSApply a{this, MSG_CopyArrayEnt};
    m_set->Msg(MSG_SSApply, MpPtr(&a));
    if (m_group) m_group->Msg(MSG_EntDataChanged, 0);
    m_group = nullptr;
  }
  Invalidate(doc);
}

void* CCmdCopyArray::OnCopyEnt(IMObject* e) {
  if (!e) return nullptr;
  IMObject* doc = AsObj(m_doc);
  IMObject* copy = nullptr;
  // A selected entity is deselected and copied within its document; a part's entity comes from
  // another document and is imported into the current group.
  if (!m_part) {
    e->Msg(MSG_DbSetSelected, MpBool(false));
    MSGS_EntCopy c{0, nullptr};
    copy = static_cast<IMObject*>(e->Msg(MSG_EntCopy, MpPtr(&c)));
    RedrawEnt(doc, e, false);
  } else if (doc) {
    copy = ImportInto(doc, e, m_group);
  }
  if (!copy) return nullptr;
  copy->Msg(MSG_EntTransform, MpPtr(&m_m));
  RedrawEnt(doc, copy, false);
  return nullptr;
}

// Makes the array and ends; a document that makes no group is a refusal.
void* CCmdCopyArray::Finish() {
  MakeCopies();
  if (m_refused) {
    Abort();
    return RtnU32(CMDRUN_REFUSED);
  }
  Release();
  return RtnInt(1);
}

void* CCmdCopyArray::OnCount(int32_t n) {
  ArrayDefaults& d = Defaults();
  // Zero and negative answers count as 1, which also keeps the divisions by these counts valid.
  const int32_t v = std::max(n, 1);
  int32_t* slot = m_state == 1   ? &d.cols
                  : m_state == 2 ? &d.rows
                  : m_state == 5 ? &d.perRing
                  : m_state == 6 ? &d.rings
                                 : nullptr;
  if (!slot) {
    Step();
    return RtnInt(1);
  }
  // The new count is stored before the test because CountsFit reads the shared defaults; the old
  // value is kept to put back.
  const int32_t old = *slot;
  *slot = v;
  if (!CountsFit()) {
    // More copies than an array may hold: the count is asked again.
    *slot = old;
    Step();
    return RtnInt(1);
  }
  switch (m_state) {
    case 1:
      m_state = 2;
      break;
    case 2:
      // A part already has its base point from the placement, so only the spacing point remains to
      // be asked.
      m_state = m_part ? 4 : 3;
      break;
    case 5:
      m_state = 6;
      break;
    default:
      m_state = 7;
      break;
  }
  Step();
  return RtnInt(1);
}

void CCmdCopyArray::AfterAngle() {
  const ArrayDefaults& d = Defaults();
  // A single ring needs no spacing, unless the command was started as multi-ring.
  if (d.rings <= 1 && !m_multiRing) {
    m_state = 100;  // making the copies
    return;
  }
  if (m_part) {
    // The placed part itself gives the direction in which rings grow, so state 10 is skipped.
    m_r2 = {m_p1.x, m_p1.y};
    const GPOINT2D c{d.centre.x, d.centre.y};
    AngCS2Pts(&c, &m_r2, &m_ringCos, &m_ringSin);
    m_state = 11;
  } else {
    m_state = 10;
  }
  Step();
}

// Enter accepts the remembered count or centre, or the even angle. At a step with nothing to fall
// back on it aborts.
void* CCmdCopyArray::OnBreak() {
  ArrayDefaults& d = Defaults();
  switch (m_state) {
    case 1:
      return OnCount(d.cols);
    case 2:
      return OnCount(d.rows);
    case 5:
      return OnCount(d.perRing);
    case 6:
      return OnCount(d.rings);
    case 7:
      m_angleStep = m_defAngle = kFullTurn / d.perRing;
      m_state = 8;
      Step();
      return RtnInt(1);
    case 8:
      m_angleStep = kFullTurn / d.perRing;
      AfterAngle();
      // State 100 means that no question is left. Finish may destroy the command, so its result is
      // returned directly.
      if (m_state == 100) return Finish();
      return RtnInt(1);
    default:
      Abort();
      return RtnInt(1);
  }
}

void* CCmdCopyArray::OnUndo() {
  // The step before each state. The first count of either layout, 1 or 5, leads back to itself, so
  // the selection is not asked for again.
  static constexpr uint32_t kBack[14] = {0, 1, 1, 2, 3, 5, 5, 6, 7, 8, 9, 10, 12, 13};
  if (m_state == 0 || m_state == 12) return CCmd::Msg(MSG_CmdUndo, 0);
  // A part never passed through state 3, so from 4 it goes back to the row count.
  if (m_state < 14) m_state = m_state == 4 && m_part ? 2 : kBack[m_state];
  Step();
  return RtnInt(1);
}

void* CCmdCopyArray::OnPoint3(const GPOINT3D* p) {
  if (!p) return RtnInt(1);
  switch (m_state) {
    case 3:
      m_p1 = *p;
      m_state = 4;
      Step();
      return RtnInt(1);
    case 4:
      // The offset from the base point is the spacing of neighbours: from (1,1) to (4,3) columns
      // lie 3 apart and rows 2.
      m_dx = p->x - m_p1.x;
      m_dy = p->y - m_p1.y;
      m_dz = p->z - m_p1.z;
      return Finish();
    case 12:
      if (m_trak) {
        // The tracker gets the final point before it is released.
        m_trak->Msg(MSG_DTSetCursor, MpPtr(p));
        m_trak->Release();
        m_trak = nullptr;
      }
      m_state = m_circular ? 5 : 1;
      Step();
      return RtnInt(1);
    default:
      Step();
      return RtnInt(1);
  }
}

void* CCmdCopyArray::OnPoint2(const GPOINT2D* p) {
  if (!p) return RtnInt(1);
  ArrayDefaults& d = Defaults();
  const GPOINT2D c{d.centre.x, d.centre.y};
  switch (m_state) {
    case 7:
      d.centre = {p->x, p->y, 0};
      m_defAngle = kFullTurn / d.perRing;
      m_state = 8;
      break;
    case 8:
      m_r1 = *p;
      m_state = 9;
      break;
    case 9:
      // The step is the angle between the reference point and this one, seen from the centre.
      m_angleStep = ANorm(Ang2Pts(&c, p) - Ang2Pts(&c, &m_r1));
      AfterAngle();
      if (m_state == 100) return Finish();
      return RtnInt(1);
    case 10:
      m_r2 = *p;
      AngCS2Pts(&c, &m_r2, &m_ringCos, &m_ringSin);
      m_state = 11;
      break;
    case 11:
      // Spacing is the difference of the two distances from the centre: 10 and 14 give 4. A point
      // nearer than the reference gives a negative step, and the rings go inward.
      m_ringStep = Dist2Pts(&c, p) - Dist2Pts(&c, &m_r2);
      return Finish();
    default:
      break;
  }
  Step();
  return RtnInt(1);
}

void* CCmdCopyArray::OnNumber(const double* v) {
  if (!v) return RtnInt(1);
  if (m_state == 8) {
    // A typed angle is in degrees: 45 becomes about 0.785 radians. At state 11 the number is taken
    // as a distance, unchanged.
    m_angleStep = *v * kPi / 180;
    AfterAngle();
    if (m_state == 100) return Finish();
    return RtnInt(1);
  }
  if (m_state == 11) {
    m_ringStep = *v;
    return Finish();
  }
  Step();
  return RtnInt(1);
}

void* CCmdCopyArray::OnSelSet(ISelSet* set) {
  if (m_state != 0 || !set) {
    if (set) set->Release();
    return RtnInt(1);
  }
  m_set = set;
  m_state = m_circular ? 5 : 1;
  Step();
  return RtnInt(1);
}

void* CCmdCopyArray::OnChosen(const MSGS_DlgFileChosen* r) {
  // The dialog has given its answer, so it is forgotten first; otherwise the destructor would ask
  // it to end again.
  m_dlg = nullptr;
  if (TakeChosenPath(r, &Defaults().file)) m_partDoc = LoadPart(Defaults().file.path, &m_partList);
  if (m_partDoc) {
    m_set = MakeSelSet(reinterpret_cast<IDocFile*>(m_partDoc));
    if (m_set) {
      if (auto* en = static_cast<IDbEnumObj*>(m_partList->Msg(MSG_DbGetEnum, 0))) {
        // Only live objects of the part's list go into the set, so erased ones are not repeated.
        while (IDbObject* o = en->DbEnumNext())
          if (!o->DbIsErased()) m_set->SSAdd(o);
        en->Release();
      }
    }
  }
  if (!m_set) {
    // A part file that does not load, or holds no drawing, ends the array.
    Abort();
    return RtnInt(1);
  }
  m_state = 12;
  Step();
  return RtnInt(1);
}

void CCmdCopyArray::PreviewCopies(IGeoProc* gp, bool single) {
  // Single is used for parts only. Their place 0 has no shift or turn beyond the placement, so it
  // can be drawn before any spacing is known.
  const int64_t n = single ? 1 : CopyCount();
  TMATD m{};
  for (int64_t k = 0; k < n; ++k) {
    CopyMatrix(k, &m);
    DrawUnder(gp, m, m_set, nullptr);
  }
}

void CCmdCopyArray::Preview(const MSGS_CmdDrawCsr* r) {
  if (!r || !r->gdraw || !r->pt) return;
  IGeoProc* gp = r->gdraw;
  const GPOINT3D pt = *r->pt;
  ArrayDefaults& d = Defaults();
  const GPOINT3D centre{d.centre.x, d.centre.y, 0};
  auto band = [gp](const GPOINT3D& a, const GPOINT3D& b) {
    MSGS_GPLineCsr l{&a, &b};
    gp->Msg(MSG_GPLineCsr, MpPtr(&l));
  };
  switch (m_state) {
    case 3:
      gp->Msg(MSG_GPXHCsr3, MpPtr(&pt));
      break;
    case 4: {
      band(m_p1, pt);
      // CopyMatrix reads the spacing from members, so the cursor's values are lent to them for the
      // drawing and then taken back. Only an answered point changes them for good.
      const double sx = m_dx, sy = m_dy, sz = m_dz;
      m_dx = pt.x - m_p1.x;
      m_dy = pt.y - m_p1.y;
      m_dz = pt.z - m_p1.z;
      PreviewCopies(gp, false);
      m_dx = sx;
      m_dy = sy;
      m_dz = sz;
      break;
    }
    case 7:
      gp->Msg(MSG_GPXHCsr3, MpPtr(&pt));
      if (m_part) PreviewCopies(gp, true);
      break;
    case 8:
    case 10:
      band(centre, pt);
      if (m_state == 8 && m_part) PreviewCopies(gp, true);
      break;
    case 9: {
      band(centre, pt);
      const GPOINT2D c{centre.x, centre.y}, q{pt.x, pt.y};
      const double step = m_angleStep;
      const int32_t rings = d.rings;
      m_angleStep = ANorm(Ang2Pts(&c, &q) - Ang2Pts(&c, &m_r1));
      // The ring spacing is still unknown here, so one ring is drawn. The count is in the shared
      // defaults and has to be restored at once.
      d.rings = 1;
      PreviewCopies(gp, false);
      d.rings = rings;
      m_angleStep = step;
      break;
    }
    case 11: {
      const GPOINT2D c{centre.x, centre.y}, q{pt.x, pt.y};
      const double ring = m_ringStep;
      m_ringStep = Dist2Pts(&c, &q) - Dist2Pts(&c, &m_r2);
      PreviewCopies(gp, false);
      m_ringStep = ring;
      break;
    }
    case 12:
      PreviewCopies(gp, true);
      break;
    default:
      break;
  }
}

void* CCmdCopyArray::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CmdRestore:
      Prompt();
      return nullptr;
    case MSG_CmdAbort:
      Abort();
      return RtnInt(1);
    case MSG_CmdBreak:
      return OnBreak();
    case MSG_CmdDrawCsr:
      Preview(MPARMPTR(const MSGS_CmdDrawCsr*));
      return nullptr;
    case MSG_CmdUndo:
      return OnUndo();
    case MSG_CmdRedo:
      return RtnInt(0);
    case MSG_CmdGPoint2:
      // Outside the states that expect a 2D point the answer is dropped and the current question
      // repeated.
      if (m_state >= 7 && m_state <= 11) return OnPoint2(MPARMPTR(const GPOINT2D*));
      Step();
      return RtnInt(1);
    case MSG_CmdGPoint3:
      return OnPoint3(MPARMPTR(const GPOINT3D*));
    case MSG_CmdSelSet:
      return OnSelSet(MPARMPTR(ISelSet*));
    case MSG_CmdInt:
      return OnCount(MPARMINT);
    case MSG_CmdDbl:
      return OnNumber(MPARMPTR(const double*));
    case MSG_CopyArrayEnt:
      return OnCopyEnt(MPARMPTR(IMObject*));
    case MSG_DTTransform:
      if (const auto* m = MPARMPTR(const TMATD*)) {
        m_place = *m;
        // The translation row of the matrix is where the part stands. It becomes the base point
        // for the grid spacing and the reference for the ring direction.
        m_p1 = {m->m[3][0], m->m[3][1], m->m[3][2]};
      }
      return nullptr;
    case MSG_DlgFileChosen:
      return OnChosen(MPARMPTR(const MSGS_DlgFileChosen*));
    case MSG_DlgFileCancelled:
      m_dlg = nullptr;
      Abort();
      return RtnInt(1);
    default:
      if ((idMsg & MSGC_MASK) == MSGC_DBOBJ) return CDbObject::Msg(idMsg, mp);
      if ((idMsg & MSGC_MASK) == MSGC_CMD) return CCmd::Msg(idMsg, mp);
      return nullptr;
  }
}

namespace {

// The flags choose the route: part opens the file dialog first, circular asks for ring counts
// instead of columns and rows, and multiRing asks for the ring spacing even when the count is 1.
IMObject* StartArray(uint8_t part, uint8_t circular, uint8_t multiRing) {
  IDocFile* doc = CurCanvasDoc();
  return new (std::nothrow) CCmdCopyArray(doc, part, circular, multiRing);
}

}  // namespace

IMObject* StartCmdRepeat() { return StartArray(0, 0, 0); }
IMObject* StartCmdCAry() { return StartArray(0, 1, 0); }
IMObject* StartCmdCAryM() { return StartArray(0, 1, 1); }
IMObject* StartCmdPAry() { return StartArray(1, 0, 0); }
IMObject* StartCmdCPAry() { return StartArray(1, 1, 0); }
IMObject* StartCmdCPAryM() { return StartArray(1, 1, 1); }

}  // namespace draftops
