// The node editor of 2-D paths and polygons ("$DEPATH2"), which also draws
// new ones ("PATH2", "POLY2"). Invariants:
// - The committed entity stands in the drawing; a dynamic copy of it (in
//   hDynEnt, temporary) holds the live change and the node list edited.
// - A polygon's last node repeats its first: while node 0 is current the
//   closing node follows it.
// - history[0, position) are the steps applied; each step turns itself
//   round when applied, so undo and redo are the same operation.
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "commands/edit/EditHelpersImpl.h"
#include "commands/edit/EditImpl.h"
#include "commands/requests/RequestsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/ClassCodes.h"
#include "tarne/DbEntity.h"
#include "tarne/GeoProc.h"
#include "tarne/GetInfo.h"

using namespace editpeer;

namespace {

using classcodes::kClassPath2;
using classcodes::kClassPoly2;

// The values are chosen so that negating a kind gives its opposite: inserted (1) becomes deleted
// (-1) and back, while moved (0) stays moved. Apply relies on this, so a new kind must keep that
// symmetry.
enum : int32_t { kStepDeleted = -1, kStepMoved = 0, kStepInserted = 1 };
constexpr uint32_t kPathHandleLine = 0xffee0000;
constexpr uint32_t kPathHandleFill = 0x80ee673b;

// One entry of the history. Besides the node's position and index it keeps the insert and after
// modes in force at the click, so that undo and redo also bring back the way the user was editing.
struct PathStep {
  int32_t kind;  // kStep...
  int32_t pad;
  GPOINT2D point;  // inserted position, position before the move, or the deleted node
  int32_t index;
  int32_t prevIndex;
  uint8_t insert;
  uint8_t after;
  uint8_t pad2[6];
};
// Pins the layout: kind and pad fill bytes 0 to 7, point 8 to 23, the two indices 24 to 31, and
// the flags with their padding 32 to 39.
static_assert(sizeof(PathStep) == 40 && offsetof(PathStep, point) == 8 && offsetof(PathStep, index) == 24 &&
              offsetof(PathStep, insert) == 32 && offsetof(PathStep, after) == 33);

// Callers change the returned list in place and do not release it. Null when there is no entity,
// no metadata manager, or the entity gives no such list.
IArray* NodeList(IMObject* entity) {
  IArray* nodes = nullptr;
  auto* md = GPObj<IMetadata>(hMetadata);
  if (!entity || !md || !md->MDMObjGetData(entity, u"nodelist2", &nodes, ENTDATA_NLIST2)) return nullptr;
  return nodes;
}

// Any index outside the list gives null, so -1 can stand for "no such node" and callers pass it
// without a test of their own.
GPOINT2D* Node(IArray* a, int32_t i) {
  if (!a || i < 0 || static_cast<uint32_t>(i) >= a->ArCount()) return nullptr;
  return static_cast<GPOINT2D*>(a->ArAt(static_cast<uint32_t>(i)));
}

// Works in a cycle: Refresh makes the dynamic copy and Prepare picks or inserts the current node
// in it, OnDrawCsr keeps that node under the cursor, and a click makes Commit turn the copy into
// the committed entity and record a step. The next Refresh then starts from that entity with a
// fresh copy. Keys move the current node within the same copy, except that deleting a node commits
// at once.
class CCmdDynEditPath2 final : public CCmd {
 public:
  // A class code means a new entity of that class, starting at its first point. Zero means an
  // existing entity, which arrives later with MSG_CmdDynEditStart, so the stage is already 2 while
  // m_pEnt is still null.
  explicit CCmdDynEditPath2(uint32_t classCode) : CCmd(CMDTYPE_NORMAL), m_classCode(classCode) {
    fRepeatable = true;
    m_pPrevInput = static_cast<IMObject*>(MsgSlot(hWinMgr, MSG_WMgrSetCapture, MpPtr(this)));
    m_stage = classCode ? 0 : 2;
  }
  // Input goes back to whoever held it before the constructor took it, and a dynamic copy still
  // alive is dropped with the command.
  ~CCmdDynEditPath2() override {
    MsgSlot(hWinMgr, MSG_WMgrSetCapture, MpPtr(m_pPrevInput));
    DropDyn();
  }

  void* Msg(MSGDISPATCH) override {
    if (idMsg >= 256 && idMsg <= 511) return CDbObject::Msg(idMsg, mp);
    switch (idMsg) {
      case MSG_CmdRestore:
        return OnRestore();
      case MSG_CmdAbort:
        DropDyn();
        RollbackOwnStep();
        MsgSlot(hCmdDoc, MSG_DocFileInvalidate);
        Release();
        return IM_RTN_NOTHING;
      case MSG_CmdBreak:
        return OnBreak();
      case MSG_CmdDrawCsr:
        return OnDrawCsr(MPARMPTR(const MSGS_CmdDrawCsr*));
      case MSG_CmdUndo:
        return OnUndo();
      case MSG_CmdRedo:
        return OnRedo();
      case MSG_CmdGPoint2:
        return OnPoint(MPARMPTR(const GPOINT2D*));
      case MSG_CmdDynEditStart:
        return OnStart(MPARMPTR(const MSGS_CmdDynEditStart*));
      case MSG_CtlKey:
        return OnKey(static_cast<uint32_t>(mp) & 0xFFFF);
    }
    return CCmd::Msg(idMsg, mp);
  }

 private:
  void* OnRestore() {
    if (m_stage == 0)
      ReqPrompt(RscTextOr(504, u"Starting point: "));
    else if (m_stage == 1)
      ReqPrompt(RscTextOr(505, u"Next point: "));
    else if (m_bInsert)
      ReqPrompt(RscTextOr(503, u"Add node to path (use LEFT / RIGHT / INS):"));
    else
      ReqPrompt(RscTextOr(502, u"Move path node (use LEFT / RIGHT / DEL / INS):"));
    return IM_RTN_NOTHING;
  }

  void* OnBreak() {
    // Enter keeps the committed steps only; the change under the cursor that was not clicked goes
    // with the dynamic copy. Before stage 2 there is no entity to keep.
    if (m_stage == 2) {
      DropDyn();
      if (m_pEnt) {
        Db(m_pEnt)->DbErase(false);
        m_pEnt->Msg(MSG_EntDataChanged, 0);
      }
      MsgSlot(hCmdDoc, MSG_DocFileInvalidate);
    } else {
      RollbackOwnStep();
    }
    Release();
    return IM_RTN_NOTHING;
  }

  // Only a step this command opened is rolled back: before its first
  // entity a new path has none, and the step before it is the user's.
  void RollbackOwnStep() {
    if (m_bMarked) RollbackUndo();
    // Cleared so that a second call cannot roll back one step more.
    m_bMarked = false;
  }
  void Mark() {
    MarkUndo();
    m_bMarked = true;
  }

  void DropDyn() {
    if (!m_pDyn) return;
    // The copy gives up its id before the release, since EntCopy(true) made it under the id of the
    // committed entity.
    Db(m_pDyn)->DbSetId(0);
    m_pDyn->Release();
    if (pgp[hDynEnt] == m_pDyn) pgp[hDynEnt] = nullptr;
    m_pDyn = nullptr;
    // The list belongs to the copy just released, so the pointer must not outlive it.
    m_pNodes = nullptr;
  }

  int32_t Count() const { return m_pNodes ? static_cast<int32_t>(m_pNodes->ArCount()) : 0; }
  // The last node that is not a polygon's closing node.
  int32_t LastReal() const { return Count() - (m_bClosed ? 2 : 1); }

  void* OnStart(const MSGS_CmdDynEditStart* r) {
    if (!r || !r->entity || !r->point) return IM_RTN_NOTHING;
    m_bClosed = AsU32(r->entity->Msg(MSG_DbOType, 0)) == kClassPoly2;
    double u = 0;
    // An entity that cannot place the pick ends the command before Mark, so no undo step has been
    // opened for it.
    if (!AsEntity(r->entity)->EntGetInfo(EGI_U_OF_PT, r->point, &u)) {
      Release();
      return IM_RTN_NOTHING;
    }
    // The rounded u value serves as the node index: 2.2 makes node 2 current.
    m_index = static_cast<int32_t>(SignedRound(u, 1));
    Mark();
    m_pEnt = static_cast<IMObject*>(AsEntity(r->entity)->EntCopy(true, nullptr));
    if (!m_pEnt) {
      Release();
      return IM_RTN_NOTHING;
    }
    Refresh(false);
    return IM_RTN_NOTHING;
  }

  // Steps of a new path: the first point, then the second, which makes it.
  void* NewPathPoint(const GPOINT2D& pt) {
    if (m_stage == 0) {
      m_first = GPOINT3D{pt.x, pt.y, 0};
      m_stage = 1;
      Refresh(false);
      return IM_RTN_NOTHING;
    }
    m_second = GPOINT3D{pt.x, pt.y, 0};
    MSGS_CmdDocInvalid q{static_cast<IDocFile*>(pgp[hCsrDoc]), static_cast<int32_t>(m_classCode), 0,
                         RscTextOr(2001, u"Unable to create entity in this type of document")};
    // The command may already be destroyed here, so no member may be touched on this way out.
    if (AsInt(Msg(MSG_CmdDocInvalid, MpPtr(&q)))) return IM_RTN_NOTHING;  // the alert ended this command
    Mark();
    MSGS_DocFileMakeEntity mk{static_cast<int32_t>(m_classCode), nullptr};
    auto* e = static_cast<IMObject*>(MsgSlot(hCmdDoc, MSG_DocFileMakeEntity, MpPtr(&mk)));
    IArray* nodes = NodeList(e);
    if (!nodes) {
      if (e) e->Release();
      Release();
      return IM_RTN_NOTHING;
    }
    nodes->ArClear();
    // For points A and B a polygon takes all three entries, A, B, A, and so is closed from the
    // start; an open path takes just the first two.
    const GPOINT2D pts[3] = {{m_first.x, m_first.y}, {m_second.x, m_second.y}, {m_first.x, m_first.y}};
    nodes->ArAppend(pts, m_classCode == kClassPoly2 ? 3 : 2);
    NewEntityAdded(e, false);
    m_pEnt = e;
    m_bClosed = m_classCode == kClassPoly2;
    // Insert mode after node 1 makes Prepare put the next node at index 2: at the end of an open
    // path, or just ahead of a polygon's closing node.
    m_index = 1;
    m_bInsert = m_bAfter = true;
    m_stage = 2;
    Refresh(false);
    return IM_RTN_NOTHING;
  }

  void AskPoint() {
    if (IMObject* req = RunCmd(u"$REQPT2")) req->Msg(MSG_CmdSetOrthoOk, MpBool(true));
  }

  // After every step: the dynamic copy, the current node and a new request.
  void Refresh(bool quiet) {
    if (m_stage == 0) {
      RunCmd(u"$REQPT2");
      return;
    }
    if (m_stage == 1) {
      AskPoint();
      return;
    }
    // An existing copy is kept. Commit and DropDyn clear the pointer, and that is what makes the
    // next call copy the committed entity anew.
    if (!m_pDyn) {
      MSGS_CmdDocInvalid q{static_cast<IDocFile*>(pgp[hCsrDoc]), static_cast<int32_t>(kClassPath2), 0,
                           RscTextOr(2001, u"Unable to create entity in this type of document")};
      if (AsInt(Msg(MSG_CmdDocInvalid, MpPtr(&q)))) return;
      m_pDyn = static_cast<IMObject*>(AsEntity(m_pEnt)->EntCopy(true, nullptr));
      if (!m_pDyn) return;
      pgp[hDynEnt] = m_pDyn;
      Db(m_pDyn)->DbSetTemp(true);
      m_pNodes = NodeList(m_pDyn);
      MsgSlot(hCmdDoc, MSG_DocFileInvalidate);
    }
    // DeleteNode needs the new copy but still has to choose the current node, so it stops here and
    // leaves Prepare to OnKey.
    if (quiet) return;
    Prepare();
    Msg(MSG_CmdRestoreCsr, 0);
    AskPoint();
  }

  // The current node: a new one at the cursor in insert mode, else the node
  // at index, whose position is kept to show and to take back.
  void Prepare() {
    // Kept before insert mode steps the index, so that TakeBack and an undone insertion can return
    // to the node the user was at.
    m_prevIndex = m_index;
    m_closing = -1;
    m_prevNode = m_nextNode = -1;
    if (!m_pNodes || Count() == 0) return;
    if (m_bInsert) {
      // The index moves to where the new node will stand: after node 1 of A, B, C it becomes 2,
      // giving A, B, new, C.
      if (m_bAfter) {
        ++m_index;
        // With three corners and the closing node at 3, stepping on from 2 gives 3, still ahead of
        // the closing node. Stepping on from 3 gives 4, which wraps to 1, because the closing node
        // is node 0 again.
        if (m_bClosed && m_index > LastReal() + 1) m_index = 1;
      } else if (m_bClosed && m_index < 0) {
        m_index = LastReal();
      }
      if (m_index < 0) m_index = 0;
      if (m_index > Count()) m_index = Count();
      GPOINT2D at{};
      if (const auto* grid = reinterpret_cast<const GPOINT3D*>(pgp[ppt3CsrGrid]))
        at = GPOINT2D{grid->x, grid->y};
      m_pNodes->ArInsert(&at, 1, static_cast<uint32_t>(m_index));
      // Taken after the insertion, so the node that used to stand at m_index is now one further
      // on. At either end of the list the missing neighbour is -1.
      m_prevNode = m_index > 0 ? m_index - 1 : -1;
      m_nextNode = m_index + 1 < Count() ? m_index + 1 : -1;
      m_saved = at;
      return;
    }
    if (m_bClosed && m_index > LastReal()) m_index = 0;
    if (m_index < 0) m_index = 0;
    if (m_index >= Count()) m_index = Count() - 1;
    // Node 0 of a polygon has a twin at the end; PutCurrent moves both, which keeps the outline
    // closed while dragging.
    if (m_bClosed && m_index == 0) m_closing = Count() - 1;
    // Needs no null test: the list is not empty and the index has just been brought into range.
    m_saved = *Node(m_pNodes, m_index);
    const GPOINT3D last{m_saved.x, m_saved.y, 0};
    MsgSlot(hCmdMgr, MSG_CmdMgrSetLastPt, MpPtr(&last));
  }

  void PutCurrent(const GPOINT2D& p) {
    if (GPOINT2D* n = Node(m_pNodes, m_index)) *n = p;
    // Does nothing unless Prepare found a closing node to carry along.
    if (GPOINT2D* c = Node(m_pNodes, m_closing)) *c = p;
  }

  // Takes back the live change before a key moves elsewhere.
  void TakeBack() {
    if (m_bInsert) {
      // Only the live copy is touched. If Prepare went from 1 to 2, the node at 2 is removed and
      // the index is 1 again, so the key counts from there.
      if (Node(m_pNodes, m_index)) m_pNodes->ArDelete(1, static_cast<uint32_t>(m_index));
      m_index = m_prevIndex;
    } else {
      PutCurrent(m_saved);
    }
  }

  // Ownership passes from the dynamic copy to m_pEnt and the former entity is released. Needs a
  // live m_pDyn, and leaves none: the caller must call Refresh before editing goes on.
  void Commit(int32_t kind, const GPOINT2D& pt) {
    if (m_pEnt) {
      Db(m_pEnt)->DbSetId(0);
      m_pEnt->Release();
    }
    Db(m_pDyn)->DbSetTemp(false);
    m_pEnt = m_pDyn;
    m_pDyn = nullptr;
    m_pNodes = nullptr;
    if (pgp[hDynEnt] == m_pEnt) pgp[hDynEnt] = nullptr;
    // A new step discards those undone before it: with five steps and position 3, the last two go
    // and this one becomes the fourth.
    m_history.resize(m_histPos);
    PathStep s{};
    s.kind = kind;
    s.point = pt;
    s.index = m_index;
    s.prevIndex = m_prevIndex;
    s.insert = m_bInsert;
    s.after = m_bAfter;
    m_history.push_back(s);
    ++m_histPos;
  }

  void* OnPoint(const GPOINT2D* pt) {
    if (!pt) return IM_RTN_NOTHING;
    if (m_stage < 2) return NewPathPoint(*pt);
    if (!m_pDyn || !m_pNodes) return IM_RTN_NOTHING;
    // The live node is already in the list: with it the path must still fit
    // a drawing's record, else the click adds nothing.
    if (m_bInsert && m_pNodes->ArCount() > kEntMaxNodes) {
      MakeDlgAlert(RscTextOr(2000, u"Unable to complete command:"), kEntTooManyNodesText, nullptr);
      AskPoint();
      return IM_RTN_NOTHING;
    }
    PutCurrent(*pt);
    // An insertion records where the node was put, for redo to insert it there again; a move
    // records where the node came from, for undo to swap back.
    Commit(m_bInsert ? kStepInserted : kStepMoved, m_bInsert ? *pt : m_saved);
    Refresh(false);
    return IM_RTN_NOTHING;
  }

  void* OnDrawCsr(const MSGS_CmdDrawCsr* r) {
    if (!r || !r->gdraw || !r->pt) return IM_RTN_NOTHING;
    IMObject* gp = AsObj(r->gdraw);
    gp->Msg(MSG_GPXHCsr2, MpPtr(r->pt));
    if (m_stage == 1) {
      MSGS_GPLineCsr l{&m_first, r->pt};
      gp->Msg(MSG_GPLineCsr, MpPtr(&l));
      return IM_RTN_NOTHING;
    }
    if (m_stage != 2 || !m_pDyn || !m_pNodes) return IM_RTN_NOTHING;
    // Each redraw writes the cursor position into the copy's own list. Nothing is committed by
    // this: a click overwrites it with the final point, and a key has TakeBack remove it.
    PutCurrent(GPOINT2D{r->pt->x, r->pt->y});
    MsgSlot(hPaletteMgr, MSG_PalDimOn);
    // The committed entity is drawn dimmed first and the live copy over it in its normal colours,
    // so the user sees before and after together.
    MSGS_DocFileRedrawEnt committed{m_pEnt, 0};
    MsgTo(r->view, MSG_DocFileRedrawEnt, MpPtr(&committed));
    MsgSlot(hPaletteMgr, MSG_PalDimOff);
    MSGS_DocFileRedrawEnt live{m_pDyn, 0};
    MsgTo(r->view, MSG_DocFileRedrawEnt, MpPtr(&live));
    gp->Msg(MSG_GPSetLColor, MpU32(kPathHandleLine));
    gp->Msg(MSG_GPSetFColor, MpU32(kPathHandleFill));
    if (m_bInsert) {
      // Marks the nodes the new one will stand between; a -1 draws nothing.
      for (int32_t i : {m_prevNode, m_nextNode})
        if (GPOINT2D* n = Node(m_pNodes, i)) gp->Msg(MSG_GPDrawHandle, MpPtr(n));
    } else {
      const GPOINT3D saved{m_saved.x, m_saved.y, 0};
      gp->Msg(MSG_DrawSetDotted, MpBool(true));
      MSGS_GPLineCsr l{r->pt, &saved};
      gp->Msg(MSG_GPLineCsr, MpPtr(&l));
      gp->Msg(MSG_DrawSetDotted, MpBool(false));
      gp->Msg(MSG_GPDrawHandle, MpPtr(&m_saved));
    }
    return IM_RTN_NOTHING;
  }

  void* OnKey(uint32_t key) {
    if (m_stage != 2 || !m_pNodes) return RtnBool(false);
    // Keys not used here are turned away before TakeBack, so that they leave the live change as it
    // is.
    switch (key) {
      case KEY_DELETE:
      case KEY_LEFT:
      case KEY_RIGHT:
      case KEY_HOME:
      case KEY_END:
      case KEY_INSERT:
        break;
      default:
        return RtnBool(false);
    }
    TakeBack();
    switch (key) {
      case KEY_DELETE:
        // In insert mode there is no chosen node to delete, so DEL only goes over to moving nodes.
        if (m_bInsert) {
          m_bInsert = false;
          break;
        }
        if (!DeleteNode()) return RtnBool(true);  // the document refused the path: the editor ended
        break;
      case KEY_LEFT:
        // An insertion point lies before or after a node, so LEFT first changes sides at the same
        // node and only the next LEFT goes to the node before.
        if (m_bInsert && m_bAfter) {
          m_bAfter = false;
          break;
        }
        m_bAfter = false;
        if (m_index > 0)
          --m_index;
        else if (m_bClosed && Count() >= 3)
          m_index = LastReal();
        break;
      case KEY_RIGHT:
        // The mirror of LEFT: from "before" the first press only changes sides. At a polygon's
        // last real node, move mode goes round to node 0, while insert mode stays there.
        if (!(m_bInsert && !m_bAfter)) {
          if (m_bClosed && m_index >= LastReal())
            m_index = m_bInsert ? m_index : 0;
          else if (m_index + 1 < Count())
            ++m_index;
        }
        m_bAfter = true;
        break;
      case KEY_HOME:
        m_bInsert = true;
        m_bAfter = false;
        m_index = 0;
        break;
      case KEY_END:
        m_bInsert = true;
        m_bAfter = true;
        // Prepare steps one further, so a polygon's new node lands ahead of the closing node and
        // an open path's at the very end.
        m_index = LastReal();
        break;
      case KEY_INSERT:
        m_bInsert = !m_bInsert;
        break;
    }
    // True from DeleteNode does not promise a list: the new copy may have failed.
    if (!m_pNodes) return RtnBool(true);
    // The point request is still open, so the current node and the prompt are renewed without
    // asking again.
    Prepare();
    Msg(MSG_CmdRestoreCsr, 0);
    return RtnBool(true);
  }

  // Delete in move mode: the current node goes when enough remain. False
  // when the editor ended on the way.
  bool DeleteNode() {
    // A polygon keeps at least two corners and its closing node, an open path two nodes. At that
    // limit the key changes nothing, and true says the editor goes on.
    if (Count() <= (m_bClosed ? 3 : 2)) return true;
    const GPOINT2D removed = *Node(m_pNodes, m_index);
    const int32_t at = m_index;
    m_pNodes->ArDelete(1, static_cast<uint32_t>(at));
    m_prevIndex = m_index;
    Commit(kStepDeleted, removed);
    // Refresh can end the command through the document alert. The extra reference keeps the object
    // alive across the call, and a count of 1 afterwards means that only this reference is left.
    AddRef();
    Refresh(true);
    const bool ended = RefCount() == 1;
    Release();
    if (ended) return false;
    if (!m_pNodes) return true;
    if (m_bClosed && at == 0) *Node(m_pNodes, Count() - 1) = *Node(m_pNodes, 0);
    // In "after" mode the index stays, which selects the node that moved up into the gap;
    // otherwise it steps back to the one before.
    if (m_bAfter) {
      if (m_index > LastReal()) m_index = LastReal();
    } else if (m_index > 0) {
      --m_index;
    } else if (m_bClosed) {
      m_index = LastReal();
    }
    return true;
  }

  // Undoes the step on the committed entity and turns it round, so that
  // applying it again redoes it.
  void Apply(PathStep& s) {
    IArray* nodes = NodeList(m_pEnt);
    if (!nodes) return;
    const int32_t kind = s.kind;
    // Turned round before the switch, which therefore works from the saved kind. Removing an
    // inserted node leaves its position in the step, ready to be inserted again.
    s.kind = -s.kind;
    const auto at = static_cast<uint32_t>(s.index);
    switch (kind) {
      case kStepInserted:
        if (at < nodes->ArCount()) nodes->ArDelete(1, at);
        break;
      case kStepMoved:
        if (auto* n = static_cast<GPOINT2D*>(nodes->ArCount() > at ? nodes->ArAt(at) : nullptr)) {
          // The swap leaves the replaced position in the step, so the same code serves undo and
          // redo.
          const GPOINT2D t = *n;
          *n = s.point;
          s.point = t;
          if (m_bClosed && at == 0) *static_cast<GPOINT2D*>(nodes->ArAt(nodes->ArCount() - 1)) = *n;
        }
        break;
      case kStepDeleted:
        // An index equal to the count is allowed, because the deleted node may have been the last.
        if (at <= nodes->ArCount()) nodes->ArInsert(&s.point, 1, at);
        if (m_bClosed && at == 0 && nodes->ArCount() > 1)
          *static_cast<GPOINT2D*>(nodes->ArAt(nodes->ArCount() - 1)) = s.point;
        break;
    }
    m_pEnt->Msg(MSG_EntDataChanged, 0);
    m_bInsert = s.insert;
    m_bAfter = s.after;
    // Prepare steps the index again in insert mode. After undoing a node inserted at 2 behind node
    // 1, the index must be 1 for the live node to come back at 2.
    m_index = m_bInsert ? s.prevIndex : s.index;
  }

  void* OnUndo() {
    if (m_stage == 1) {
      m_stage = 0;
      Refresh(false);
      return IM_RTN_NOTHING;
    }
    if (m_stage != 2) return IM_RTN_NOTHING;
    if (m_histPos == 0) {
      Msg(MSG_CmdRestoreCsr, 0);
      RunCmd(u"$REQPT2");
      return IM_RTN_NOTHING;
    }
    // Without this Refresh would keep the old copy, and the node list from before the undo with
    // it.
    DropDyn();
    Db(m_pEnt)->DbErase(false);
    // The position moves first: at 3 it becomes 2 and history[2], the last step applied, is
    // undone. Redo reads before it moves, so from 2 it takes the same entry.
    Apply(m_history[--m_histPos]);
    Refresh(false);
    return IM_RTN_NOTHING;
  }

  void* OnRedo() {
    if (m_stage != 2 || m_histPos >= m_history.size()) {
      Msg(MSG_CmdRestoreCsr, 0);
      RunCmd(u"$REQPT2");
      return IM_RTN_NOTHING;
    }
    DropDyn();
    Db(m_pEnt)->DbErase(false);
    Apply(m_history[m_histPos++]);
    Refresh(false);
    return IM_RTN_NOTHING;
  }

  uint32_t m_classCode;
  bool m_bMarked = false;
  bool m_bInsert = false;
  bool m_bAfter = true;
  IMObject* m_pPrevInput = nullptr;
  IMObject* m_pEnt = nullptr;
  IMObject* m_pDyn = nullptr;
  bool m_bClosed = false;
  // Borrowed from m_pDyn; null whenever there is no dynamic copy.
  IArray* m_pNodes = nullptr;
  int32_t m_index = 0, m_prevIndex = 0;
  // Places in the live list worked out by Prepare; -1 where there is none.
  int32_t m_closing = -1, m_prevNode = -1, m_nextNode = -1;
  // The current node's position before the cursor moved it; in insert mode, the position it was
  // inserted with.
  GPOINT2D m_saved{};
  std::vector<PathStep> m_history;
  size_t m_histPos = 0;
  int32_t m_stage = 2;  // 0 first point, 1 second point, 2 editing
  GPOINT3D m_first{}, m_second{};
};

IMObject* StartPath(uint32_t classCode) {
  // An existing entity starts without a point request: OnStart has to deliver it first, and its
  // Refresh then asks for the point.
  if (!classCode) return new (std::nothrow) CCmdDynEditPath2(0);
  return StartWithRequest<CCmdDynEditPath2>(u"$REQPT2", classCode);
}

}  // namespace

IMObject* StartCmdDynEditPath2() { return StartPath(0); }
IMObject* StartCmdPath2() { return StartPath(kClassPath2); }
IMObject* StartCmdPoly2() { return StartPath(kClassPoly2); }
