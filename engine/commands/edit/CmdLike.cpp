// LIKE and KEEP: the properties of a picked entity go to the entity that the
// interrupted command is drawing; KEEP also makes them the current
// document's properties for every new entity.
#include <new>

#include "commands/edit/EditHelpersImpl.h"
#include "commands/edit/EditImpl.h"
#include "commands/requests/RequestsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/DbEntity.h"
#include "tarne/StyleIB.h"

using namespace editpeer;

namespace {

// Copies one entity's properties and, where it has them, its fill attributes to a receiver. A
// command made with a keep flag reads both from the picked entity, gives them to the current
// document if the flag is set, then to the entity its asker is drawing, and releases itself. The
// same class thus serves both starters.
void GiveProps(IMObject* to, ENTPROPS* props, void* fill) {
  to->Msg(MSG_EntInitAttr, MpPtr(props));
  if (fill) to->Msg(MSG_FSSetFillAttr, MpPtr(fill));
}

class CCmdLike final : public CCmd {
 public:
  explicit CCmdLike(bool keep) : CCmd(CMDTYPE_VIEW), m_bKeep(keep) { fRepeatable = true; }

  void* Msg(MSGDISPATCH) override {
    if (idMsg >= 256 && idMsg <= 511) return CDbObject::Msg(idMsg, mp);
    switch (idMsg) {
      case MSG_CmdRestore:
        ReqPrompt(RscTextOr(441, u"Pick object:"));
        return IM_RTN_NOTHING;
      case MSG_CmdAbort:
        Release();
        return IM_RTN_NOTHING;
      case MSG_CmdEnt:
        return OnEnt(MPARMPTR(IMObject*));
    }
    return CCmd::Msg(idMsg, mp);
  }

 private:
  void* OnEnt(IMObject* entity) {
    // A missing entity is reported through the command's own error message and returns before
    // Release, so this handler does not end the command.
    if (!entity)
      return Msg(MSG_CmdError, MpPtr(RscTextOr(2003, u"You must pick an entity for this command")));
    auto* props = static_cast<ENTPROPS*>(entity->Msg(MSG_EntGetProps, 0));
    void* fill = entity->Msg(MSG_FSGetFillAttr, 0);
    if (props) {
      if (m_bKeep && pgp[hCurDoc]) GiveProps(pgp[hCurDoc], props, fill);
      // The asker may have no entity in progress. That step is then skipped, while KEEP has
      // already updated the document.
      if (auto* dyn = static_cast<IMObject*>(MsgTo(m_pAsker, MSG_CmdGetDynEnt))) {
        GiveProps(dyn, props, fill);
        MsgTo(static_cast<IMObject*>(dyn->Msg(MSG_EntGetDoc, 0)), MSG_DocFileInvalidate);
      }
    }
    Release();
    return IM_RTN_NOTHING;
  }

  bool m_bKeep;
};

}  // namespace

IMObject* StartCmdLike() { return StartWithRequest<CCmdLike>(u"$REQPICK1RO", false); }
IMObject* StartCmdKeep() { return StartWithRequest<CCmdLike>(u"$REQPICK1RO", true); }
