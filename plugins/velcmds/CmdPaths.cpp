// Multi-node entities built point by point: arrows, 2-D splines and spline
// polygons (CCmdPath2) and 3-D paths, polygons, splines and spline polygons
// (CCmdPath3). The entity's own node list is filled in place; its last node
// follows the cursor. Undo takes the last node back and keeps it for redo;
// break commits the entity when it has enough nodes.
#include <new>
#include <type_traits>

#include "PointCmdImpl.h"
#include "ShapeCmdsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarnw/Dialog.h"

namespace velcmds {

namespace {

struct PathRow {
  uint32_t classCode;
  bool closed;
  bool startArrow;
  bool drawAsSpline;
  uint32_t curveKind;  // "smtype": 1 cubic, 2 parabolic
};

// Spline polygons are closed but keep no repeated first node, so the code that adds or counts a
// closing node leaves them out.
bool IsSplinePolygon(uint32_t code) { return code == veldb::kClassSPoly2 || code == veldb::kClassSPoly3; }

// A drawing file counts an entity's nodes in 16 signed bits: a node past
// that could never be saved.
constexpr int32_t kMaxPathNodes = static_cast<int32_t>(kEntMaxNodes);
constexpr const char16_t* kTooManyNodes = kEntTooManyNodesText;

}  // namespace

// While state is 1, nodes 0 to m_count - 1 are the placed points and node m_count is the moving
// one, which m_cur points to. A closed entity other than a spline polygon has one more node after
// it, a copy of the first point. Methods that insert or delete nodes must restore this before they
// return.
template <class P>
class CCmdPathT final : public CPointCmd<P> {
  static constexpr bool k3D = std::is_same_v<P, GPOINT3D>;

 public:
  CCmdPathT(const PathRow& row, IMObject* doc) : CPointCmd<P>(PassOn::Cmd), m_row(row), m_doc(doc) {
    if (k3D) {
      m_pDoc = static_cast<IDocFile*>(doc);
      // The 3-D commands mark their undo step at the start, the 2-D ones in OnFirstPoint once the
      // document has accepted the class.
      MarkUndo();
    }
  }
  ~CCmdPathT() override {
    if (m_redo) m_redo->Release();
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdBreak:
        return OnBreak();
      case MSG_CmdUndo:
        // Before the first point there is nothing to take back, so the base class gets the
        // message. Redo has no such test, because undoing the first point returns to state 0 with
        // that point kept.
        if (m_state == 0) break;
        return OnUndo();
      case MSG_CmdRedo:
        return OnRedo();
    }
    return CPointCmd<P>::Msg(idMsg, mp);
  }

 private:
  using Base = CPointCmd<P>;
  using Base::kPointMsg;
  using Base::m_pDoc;
  using Base::m_state;
  using Base::NewEntityAdded;
  using Base::Release;
  int32_t Prompt() const override { return m_state == 0 ? 1 : 2; }
  static constexpr const char16_t* kRequest = k3D ? u"$REQPT3" : u"$REQPT2";

  static GPOINT3D To3(const P& p) {
    if constexpr (k3D)
      return p;
    else
      return GPOINT3D{p.x, p.y, 0};
  }
  static P FromCursor(const GPOINT3D& c) {
    if constexpr (k3D)
      return c;
    else
      return P{c.x, c.y};
  }
  // Points into the array's own storage, so the result must be fetched again after an insertion.
  P* Node(int32_t i) { return static_cast<P*>(m_nodes->ArAt(static_cast<uint32_t>(i))); }
  void NextPoint() {
    RunRequest(kRequest);
    SetOrthoOk();
  }
  void SetEndParm(IMObject* e) {
    // Open entities end at the index of their last node, closed ones one further for the closing
    // segment: with m_count 2 that is 2.0 or 3.0.
    SetDouble(e, u"endparm", m_count + (m_row.closed ? 1.0 : 0.0), ENTDATA_DBL);
  }
  // The kept points form a stack, the newest at the end. If the array cannot be made, the point is
  // simply not kept.
  void KeepForRedo(const P& p) {
    if (!m_redo) m_redo = k3D ? MakeArray(sizeof(GPOINT3D), 16, 24) : MakeArray(sizeof(GPOINT2D), 16, 16);
    if (m_redo) m_redo->ArAppend(&p, 1);
  }

  void* OnPoint(const P& p) override {
    if (m_state == 0) return OnFirstPoint(p);
    // The nodes the entity would hold when ended after this point.
    const int32_t closing = m_row.closed && !IsSplinePolygon(m_row.classCode) ? 1 : 0;
    // Counts m_count + 1 placed points and the closing node: a polygon with m_count 3 would end
    // with 5. At the limit the entity stays as it is and can still be ended with a break.
    if (m_count + 1 + closing > kMaxPathNodes) {
      MakeDlgAlert(RscTextOr(2000, u"Unable to complete command:"), kTooManyNodes, nullptr);
      NextPoint();
      return IM_RTN_NOTHING;
    }
    IMObject* e = pgp[hDynEnt];
    *m_cur = p;
    // The clicked point stays where it is and a new moving node goes in behind it, before any
    // closing node. For a polygon, [A, moving, A] with m_count 1 becomes [A, B, moving, A] with
    // m_count 2.
    ++m_count;
    // The copy is made from a value of our own: inserting may move the
    // array's elements.
    m_nodes->ArInsert(&p, 1, static_cast<uint32_t>(m_count));
    m_cur = Node(m_count);
    SetEndParm(e);
    DataChanged(e);
    Msg(MSG_CmdRestoreCsr, 0);
    // OnRedo reads the newest kept point and sends it through here without removing it, so it is
    // dropped once it has been placed.
    if (m_redo && m_redo->ArCount() > 0) m_redo->ArDelete(1, m_redo->ArCount() - 1);
    NextPoint();
    return IM_RTN_NOTHING;
  }

  void* OnFirstPoint(const P& p) {
    IMObject* e = nullptr;
    if constexpr (k3D) {
      EraseCsr(m_doc);
      e = MakeEntityIn(m_doc, m_row.classCode);
      if (!e) return RefuseNoEntity(this);
      pgp[hDynEnt] = e;
      e->Msg(MSG_DbSetTemp, MpBool(true));
    } else {
      if (DocRefuses(this, m_row.classCode)) return IM_RTN_NOTHING;
      MarkUndo();
      e = MakeTempEntity(m_row.classCode);
      if (!e) return RefuseNoEntity(this);
      pgp[hDynEnt] = e;
    }
    m_nodes = NodeList(e, k3D ? u"nodelist3" : u"nodelist2", k3D ? ENTDATA_NLIST3 : ENTDATA_NLIST2);
    if (!m_nodes) return RefuseNoEntity(this);
    if constexpr (!k3D) {
      SetBool(e, u"hasStartArrow", m_row.startArrow);
      SetBool(e, u"DrawAsSpline", m_row.drawAsSpline);
    }
    SetUInt(e, u"smtype", m_row.curveKind);
    m_nodes->ArClear();
    // The point goes in twice, as the fixed node 0 and as the moving node 1. A polygon gets it a
    // third time as its closing node.
    m_nodes->ArAppend(&p, 1);
    m_nodes->ArAppend(&p, 1);
    if (m_row.closed && !IsSplinePolygon(m_row.classCode)) m_nodes->ArAppend(&p, 1);
    m_count = 1;
    m_cur = Node(1);
    if (!m_cur) return RefuseNoEntity(this);
    DataChanged(e);
    // Set only after the steps that can fail, so a refusal leaves the command in state 0.
    m_state = 1;
    NextPoint();
    return IM_RTN_NOTHING;
  }

  void DrawCsr(const MSGS_CmdDrawCsr* r) override {
    if (!k3D || m_state == 0) (k3D ? CrossHair3 : CrossHair2)(r);
    IMObject* e = pgp[hDynEnt];
    // Writes the cursor straight into the entity's node list. The moving node therefore holds the
    // last cursor position, and OnPoint has to overwrite it with the real point.
    if (m_state == 1 && e && m_cur) {
      *m_cur = FromCursor(*r->pt);
      RedrawEnt(r->view, e, true);
    }
  }

  void* OnBreak() {
    IMObject* e = pgp[hDynEnt];
    // m_count is also the number of placed points, so an open entity needs two and a closed one
    // three. With fewer, nothing is committed and the command just ends.
    if (m_state == 1 && e && m_count >= (m_row.closed ? 3 : 2)) {
      // Removes the moving node and leaves the closing one: [A, B, C, moving, A] becomes [A, B, C,
      // A], m_count drops from 3 to 2 and the end parameter is 3.
      m_nodes->ArDelete(1, static_cast<uint32_t>(m_count));
      --m_count;
      m_cur = nullptr;
      SetEndParm(e);
      NewEntityAdded(e, true);
    }
    Release();
    return IM_RTN_NOTHING;
  }

  void* OnUndo() {
    IMObject* e = pgp[hDynEnt];
    // Only the first point is placed, so the whole entity goes and the command is back in state 0.
    // The slot is emptied before the release so that it never holds a released entity.
    if (m_count < 2) {
      if (m_nodes && m_nodes->ArCount() > 0) KeepForRedo(*Node(0));
      pgp[hDynEnt] = nullptr;
      if (e) e->Release();
      m_nodes = nullptr;
      m_cur = nullptr;
      m_count = 0;
      m_state = 0;
    } else {
      // The moving node is removed and the last placed point takes its role. From [A, B, C,
      // moving], C is kept for redo and starts to move, and B becomes the last point.
      m_nodes->ArDelete(1, static_cast<uint32_t>(m_count));
      --m_count;
      m_cur = Node(m_count);
      // Must come before the cursor is restored, since drawing it may overwrite this node.
      KeepForRedo(*m_cur);
      const GPOINT3D last = To3(*Node(m_count - 1));
      if (IMObject* mgr = pgp[hCmdMgr]) mgr->Msg(MSG_CmdMgrSetLastPt, MpPtr(&last));
      SetEndParm(e);
      DataChanged(e);
    }
    Msg(MSG_CmdRestoreCsr, 0);
    NextPoint();
    return IM_RTN_NOTHING;
  }

  void* OnRedo() {
    const uint32_t n = m_redo ? m_redo->ArCount() : 0;
    if (n == 0) {
      Msg(MSG_CmdRestoreCsr, 0);
      NextPoint();
      return IM_RTN_NOTHING;
    }
    // Copied out of the array, because handling the point may delete the element. It is then sent
    // as an ordinary point message, so the node limit applies to it too.
    const P p = *static_cast<const P*>(m_redo->ArAt(n - 1));
    const GPOINT3D last = To3(p);
    if (IMObject* mgr = pgp[hCmdMgr]) mgr->Msg(MSG_CmdMgrSetLastPt, MpPtr(&last));
    return Msg(kPointMsg, MpPtr(&p));
  }

  PathRow m_row;
  IMObject* m_doc;            // the 3-D commands' document, taken when they start
  IArray* m_nodes = nullptr;  // the entity's
  IArray* m_redo = nullptr;   // owned
  P* m_cur = nullptr;         // the moving node
  int32_t m_count = 0;        // the index of the moving node
};

using CCmdPath2 = CCmdPathT<GPOINT2D>;
using CCmdPath3 = CCmdPathT<GPOINT3D>;

namespace {

// Asks nothing of the document; OnFirstPoint does that for the 2-D commands.
IMObject* RunPath2(const PathRow& row) {
  auto* c = new (std::nothrow) CCmdPath2(row, nullptr);
  if (!c) return nullptr;
  RunRequest(u"$REQPT2");
  return c;
}

// The document is chosen and asked before the command exists. A refusal comes back as a code cast
// to a pointer, which must not be dereferenced.
IMObject* RunPath3(const PathRow& row) {
  IMObject* doc = CanvasDoc();
  if (!AsBool(MsgTo(doc, MSG_DocFileCanMake, MpU32(row.classCode))))
    return reinterpret_cast<IMObject*>(uintptr_t{CMDRUN_REFUSED});
  auto* c = new (std::nothrow) CCmdPath3(row, doc);
  if (!c) return nullptr;
  RunRequest(u"$REQPT3");
  return c;
}

}  // namespace

IMObject* StartArrow() { return RunPath2({veldb::kClassArrow, false, false, false, 1}); }
IMObject* StartDArrow() { return RunPath2({veldb::kClassArrow, false, true, false, 1}); }
IMObject* StartSArrow() { return RunPath2({veldb::kClassArrow, false, false, true, 1}); }
IMObject* StartSDArrow() { return RunPath2({veldb::kClassArrow, false, true, true, 1}); }
IMObject* StartSpline2() { return RunPath2({veldb::kClassSpline2, false, false, false, 1}); }
IMObject* StartSPoly2() { return RunPath2({veldb::kClassSPoly2, true, false, false, 1}); }
IMObject* StartPSpline() { return RunPath2({veldb::kClassSpline2, false, false, false, 2}); }
IMObject* StartPSPoly() { return RunPath2({veldb::kClassSPoly2, true, false, false, 2}); }
// The two arrow flags have no effect in the 3-D rows, since OnFirstPoint sets them on 2-D entities
// only.
IMObject* StartPath3() { return RunPath3({veldb::kClassPath3, false, false, false, 1}); }
IMObject* StartPoly3() { return RunPath3({veldb::kClassPoly3, true, false, false, 1}); }
IMObject* StartSpline3() { return RunPath3({veldb::kClassSpline3, false, false, false, 1}); }
IMObject* StartSPoly3() { return RunPath3({veldb::kClassSPoly3, true, false, false, 1}); }
IMObject* StartPSpline3() { return RunPath3({veldb::kClassSpline3, false, false, false, 2}); }
IMObject* StartPSPoly3() { return RunPath3({veldb::kClassSPoly3, true, false, false, 2}); }

}  // namespace velcmds
