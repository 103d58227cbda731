// ERASE and MSELECT. ERASE erases the picked entities in one undo step. An
// erased entity keeps its entry in the document's object index: the undo
// step can bring it back, and whatever refers to it by id (connectors,
// groups, links) must find it then. MSELECT picks a set and hands it to a
// drag in drop mode.
#include <new>
#include <vector>

#include "commands/edit/EditHelpersImpl.h"
#include "commands/edit/EditImpl.h"
#include "commands/requests/RequestsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/SelSetEx.h"

using namespace editpeer;

namespace {

constexpr size_t kRedrawEachUpTo = 256;

class CCmdErase final : public CCmd {
 public:
  CCmdErase() : CCmd(CMDTYPE_NORMAL) {
    fRepeatable = true;
    MarkUndo();
  }

  void* Msg(MSGDISPATCH) override {
    if (idMsg >= 256 && idMsg <= 511) return CDbObject::Msg(idMsg, mp);
    if (idMsg == MSG_CmdSelected) return OnSelected();
    return CCmd::Msg(idMsg, mp);
  }

 private:
  void* OnSelected() {
    // Without a canvas (a script's run) the current document is the one.
    IMObject* doc = m_pDoc ? Obj(m_pDoc) : pgp[hCurDoc];
    // The marked entities are gathered first: erasing changes what the
    // enumerator walks.
    std::vector<IMObject*> picked;
    if (auto* en = static_cast<IDbEnumObj*>(MsgTo(doc, MSG_DocFileGetEnum))) {
      en->DbEnumSelected();
      while (IDbObject* o = en->DbEnumNext()) picked.push_back(o);
      en->Release();
    }
    // A few entities are redrawn each where they were; beyond that one
    // redraw of the drawing costs less than drawing each of them again.
    const bool regen = EditRedraw() || picked.size() > kRedrawEachUpTo;
    for (IMObject* e : picked) {
      Db(e)->DbErase(true);
      Db(e)->DbSetSelected(false);
      if (!regen) {
        MSGS_DocFileRedrawEnt r{e, 0};
        MsgTo(doc, MSG_DocFileRedrawEnt, MpPtr(&r));
      }
      MsgSlot(hSubscribe, MSG_EvtObjErased, MpPtr(e));
    }
    MsgTo(doc, regen ? static_cast<MSGID>(MSG_DocFileInvalidate) : static_cast<MSGID>(MSG_DocFileRedraw));
    Release();
    return IM_RTN_NOTHING;
  }
};

class CCmdMSelect final : public CCmd {
 public:
  CCmdMSelect() : CCmd(CMDTYPE_NORMAL) {
    fRepeatable = true;
    MarkUndo();
  }

  void* Msg(MSGDISPATCH) override {
    if (idMsg >= 256 && idMsg <= 511) return CDbObject::Msg(idMsg, mp);
    if (idMsg == MSG_CmdSelSet) return OnSelSet(MPARMPTR(ISelSet*));
    return CCmd::Msg(idMsg, mp);
  }

 private:
  void* OnSelSet(ISelSet* set) {
    if (set) MsgTo(Obj(set->SSDoc()), MSG_DocFileEraseCsr, MpBool(true));
    // The drag replaces this command on the stack; nothing of it is used after.
    Release();
    if (set) StartCmdDragSet(set);
    return IM_RTN_NOTHING;
  }
};

}  // namespace

IMObject* StartCmdErase() { return StartWithRequest<CCmdErase>(u"$REQPICKM"); }
IMObject* StartCmdMSelect() { return StartWithRequest<CCmdMSelect>(u"$REQPICKSS"); }
