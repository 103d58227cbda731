/*
 * Dimensions the radius or diameter of a picked circle. In at-pick mode each accepted circle
 * commits a dimension at once and a fresh one is made for the next pick; otherwise the user also
 * gives a bend point and a leader end. NewDim sets an undo mark and makes a temporary entity,
 * which then goes either to Commit, which hands it over, or to Discard, which drops it and rolls
 * back. During the bend and leader steps the command installs itself as point modifier and forces
 * points onto m_line.
 */
#include <algorithm>
#include <cstring>
#include <new>

#include "CmdDims.h"
#include "tarne/GetInfo.h"

namespace draftops {

namespace {

// The dimension-style field of a dimension: the 56-byte style record and
// the text of its template, which stays the entity's.
struct DimStyleField {
  uint8_t rec[56];
  IStr* fmttext;
};
// GetField fills this struct through a bare pointer, so its layout has to match the stored field:
// 56 bytes of style and an 8-byte pointer make 64.
static_assert(sizeof(DimStyleField) == 64 && offsetof(DimStyleField, fmttext) == 56);
constexpr int32_t kDataDimStyle = 203;
// The 32-bit float of the style record that gives the leader shoulder.
constexpr size_t kShoulderAt = 20;

double ShoulderOf(IMObject* dim) {
  DimStyleField st{};
  // Without a style the shoulder is 0, and Bend then puts the leader end on the bend itself.
  if (!GetField(dim, u"dimstyle", &st, kDataDimStyle)) return 0;
  float len = 0;
  // The record is plain bytes, so the four from offset 20 are copied into a float rather than read
  // through a cast pointer.
  std::memcpy(&len, st.rec + kShoulderAt, sizeof len);
  return len;
}

}  // namespace

CCmdCDim2::CCmdCDim2(IDocFile* doc, uint8_t diameter, uint8_t atPick)
    : CCmd(CMDTYPE_NORMAL), m_doc(doc), m_diameter(diameter), m_atPick(atPick) {
  fRepeatable = true;
  // With no dimension no request is started; StartCDim sees this through Refused and releases the
  // command.
  if (!NewDim()) return;
  CmdMgrRunCmd(u"$REQPICK1");
}

CCmdCDim2::~CCmdCDim2() {
  // The modifier is touched only once a circle has been taken outside at-pick mode. Before that
  // m_savedMod holds nothing to restore.
  if (m_modInstalled) pgp[hReqMod] = m_savedMod;
}

bool CCmdCDim2::NewDim() {
  // The mark comes before the entity is made, so a failed attempt can be rolled back and each
  // dimension of an at-pick run has a mark of its own.
  MarkUndo();
  m_dim = MakeEntity(AsObj(m_doc), veldb::kClassCDim2);
  if (!m_dim) {
    RollbackUndo();
    return false;
  }
  pgp[hDynEnt] = m_dim;
  m_dim->Msg(MSG_DbSetTemp, MpBool(true));
  uint32_t flags = 0;
  GetField(m_dim, u"flags", &flags, ENTDATA_UINT);
  // Bit 0 stands for a diameter and bit 1 for a radius.
  flags |= m_diameter ? 1u : 2u;
  SetField(m_dim, u"flags", &flags, ENTDATA_UINT);
  return true;
}

void CCmdCDim2::Discard() {
  // Commit clears m_dim, so a later Discard cannot roll back a dimension already handed over.
  if (!m_dim) return;
  DropEntity(m_dim);
  m_dim = nullptr;
  RollbackUndo();
}

void CCmdCDim2::Commit() {
  IMObject* dim = m_dim;
  m_dim = nullptr;
  NewEntityAdded(dim, true);
  Invalidate(m_doc);
}

bool CCmdCDim2::CircleRule(IMObject* e, const GPOINT3D& q, GPOINT2D* centre, GPOINT2D* arrow) {
  double radius = 0;
  // The radius value is not needed further; reading it rejects entities that have none. This
  // matters for the preview, which passes whatever entity is under the cursor without checking its
  // class.
  if (!GetField(e, u"center", centre, ENTDATA_GPOINT2D) || !GetField(e, u"radius", &radius, ENTDATA_DBL))
    return false;
  GPOINT3D a{};
  // When the entity gives no nearest point, the point is found by way of its parameter instead.
  if (!Query(e, EGI_NEAR_PT, &q, &a)) {
    double t = 0;
    if (!Query(e, EGI_T_OF_PT, &q, &t) || !Query(e, EGI_PT_AT_T, &t, &a)) return false;
  }
  *arrow = {a.x, a.y};
  return true;
}

void CCmdCDim2::Bend(const GPOINT2D& b, bool reply) {
  SetField(m_dim, u"bendorg", &b, ENTDATA_GPOINT2D);
  const double len = ShoulderOf(m_dim);
  GPOINT2D a{};
  GetField(m_dim, u"arworg", &a, ENTDATA_GPOINT2D);
  // The shoulder runs level from the bend, away from the arrow. With the arrow at x 5 and a
  // shoulder of 0.5, a bend at x 8 ends at 8.5 and one at x 3 ends at 2.5; equal x goes left.
  const GPOINT2D end{b.x <= a.x ? b.x - len : b.x + len, b.y};
  SetField(m_dim, u"ldrorg", &end, ENTDATA_GPOINT2D);
  uint32_t flags = 0;
  GetField(m_dim, u"flags", &flags, ENTDATA_UINT);
  flags |= 8;
  SetField(m_dim, u"flags", &flags, ENTDATA_UINT);
  // Only an answered bend moves the guide line onto the shoulder, where it holds the leader end. A
  // preview leaves it on the line from centre to arrow, which still guides the bend point.
  if (reply) m_line = {{b.x, b.y, 0}, {end.x, end.y, 0}};
}

void* CCmdCDim2::OnPick(IMObject* e) {
  if (m_state != 0) return RtnInt(1);
  // A null pick gives type 0 and so falls into the same error as an entity of the wrong class.
  const uint32_t type = e ? AsU32(e->Msg(MSG_DbOType, 0)) : 0;
  if (type != veldb::kClassCir2 && type != veldb::kClassCir3) {
    Msg(MSG_CmdError, MpPtr(RscTextOr(2002, u"You must pick a circle for this command")));
    return RtnInt(1);
  }
  GPOINT2D c{}, a{};
  if (CircleRule(e, RawCursor(), &c, &a)) {
    SetField(m_dim, u"origin", &c, ENTDATA_GPOINT2D);
    SetField(m_dim, u"arworg", &a, ENTDATA_GPOINT2D);
    m_line = {{c.x, c.y, 0}, {a.x, a.y, 0}};
    if (m_atPick) {
      Commit();
      if (!NewDim()) {
        // The document makes no further dimension: the command ends.
        Release();
        return RtnU32(kRefused);
      }
    } else {
      // Saved only the first time, so the command can never store itself as the modifier to
      // restore.
      if (!m_modInstalled) m_savedMod = pgp[hReqMod];
      pgp[hReqMod] = this;
      m_modInstalled = 1;
      m_state = 1;
    }
  }
  // State 0 here means at-pick mode or a circle that gave no usable points; both ask for another
  // pick.
  CmdMgrRunCmd(m_state == 0 ? u"$REQPICK1" : u"$REQPT2");
  return RtnInt(1);
}

void* CCmdCDim2::OnPoint(const GPOINT2D* p) {
  if (!p) return RtnInt(1);
  if (m_state == 1) {
    Bend(*p, true);
    m_state = 2;
    CmdMgrRunCmd(u"$REQPT2");
  } else if (m_state == 2) {
    SetField(m_dim, u"ldrorg", p, ENTDATA_GPOINT2D);
    Commit();
    Release();
  }
  return RtnInt(1);
}

void* CCmdCDim2::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_CmdRestore:
      ShowPrompt(PromptText(22 + std::min<uint32_t>(m_state, 2)));
      return nullptr;
    case MSG_CmdAbort:
      Discard();
      Release();
      return RtnInt(1);
    case MSG_CmdBreak:
      // Enter after the bend keeps the dimension with the leader end it last had; at an earlier
      // step the dimension is thrown away.
      if (m_state == 2 && m_dim) {
        Commit();
      } else {
        Discard();
      }
      Release();
      return RtnInt(1);
    case MSG_CmdDrawCsr: {
      const auto* r = MPARMPTR(const MSGS_CmdDrawCsr*);
      if (!r || !r->pt || !m_dim) return nullptr;
      const GPOINT2D p{r->pt->x, r->pt->y};
      if (m_state == 0) {
        IMObject* e = pgp[hCsrEnt];
        GPOINT2D c{}, a{};
        if (!m_atPick || !e || !CircleRule(e, *r->pt, &c, &a)) return nullptr;
        SetField(m_dim, u"origin", &c, ENTDATA_GPOINT2D);
        SetField(m_dim, u"arworg", &a, ENTDATA_GPOINT2D);
      } else if (m_state == 1) {
        Bend(p, false);
      } else {
        SetField(m_dim, u"ldrorg", &p, ENTDATA_GPOINT2D);
      }
      RedrawEnt(r->view, m_dim, false);
      return nullptr;
    }
    case MSG_CmdGetDynEnt:
      return pgp[hDynEnt];
    case MSG_CmdGPoint2:
      return OnPoint(MPARMPTR(const GPOINT2D*));
    case MSG_CmdEnt:
      return OnPick(MPARMPTR(IMObject*));
    case MSG_CmdModifyPt:
      // Projects the point onto the guide line in place, so the sender gets the corrected point
      // back.
      if (auto* pt = MPARMPTR(GPOINT3D*)) {
        GPOINT3D n{};
        NPOnL3(&m_line, pt, &n);
        *pt = n;
      }
      return RtnInt(1);
    default:
      return CCmd::Msg(idMsg, mp);
  }
}

namespace {

IMObject* StartCDim(uint8_t diameter, uint8_t atPick) {
  IDocFile* doc = CurCanvasDoc();
  if (!CanMake(AsObj(doc), veldb::kClassCDim2)) return reinterpret_cast<IMObject*>(CMDRUN_REFUSED);
  auto* cmd = new (std::nothrow) CCmdCDim2(doc, diameter, atPick);
  if (cmd && cmd->Refused()) {
    // The document said it makes the class and then made none.
    cmd->Release();
    return reinterpret_cast<IMObject*>(CMDRUN_REFUSED);
  }
  return cmd;
}

}  // namespace

IMObject* StartCmdDimRI() { return StartCDim(0, 1); }
IMObject* StartCmdDimDI() { return StartCDim(1, 1); }
IMObject* StartCmdDimR() { return StartCDim(0, 0); }
IMObject* StartCmdDimD() { return StartCDim(1, 0); }

}  // namespace draftops
