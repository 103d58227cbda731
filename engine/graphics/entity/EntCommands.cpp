// The object commands that the object popup menus send an entity as
// command text, erasing an entity as one undo step, and opening every
// target of a container's children.
#include <string>
#include <vector>

#include "graphics/entity/EntSendImpl.h"
#include "graphics/entity/EntityImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/Cmd.h"
#include "tarne/TrustGate.h"
#include "tarne/Xml.h"

using namespace entpeer;
using namespace entimpl;

namespace {

// The object commands, in the order of their numbers.
constexpr char16_t kObjCommands[] =
    u"EDIT;\0ERASE;\0FACTORY;\0MAKERSC;\0IMPORT;\0EXPORT;\0RUN;\0\n\0RESIZE;\0TXEDIT;\0FACTORY1;\0ZEXT;"
    u"\0ZOBJ;\0"
    u"ZOBJWIN;\0TOOLTIP;\0LCLICK;\0MCLICK;\0RCLICK;\0DBLCLICK;\0DROPRCV;\0DROPON;\0TAG;\0OPENALL;"
    u"\0NAMETOOLBAR;\0";

// The numbers are the positions of the texts in kObjCommands, counted from 1 because 0 means that
// no command was found. RUN; is the seventh text and the line feed the eighth. A new command must
// take the same place in both lists, or those after it run the wrong case.
enum ObjCmd : uint32_t {
  kEdit = 1,
  kErase,
  kFactory,
  kMakeRsc,
  kImport,
  kExport,
  kRun,
  kLineFeed,
  kResize,
  kTxEdit,
  kFactory1,
  kZExt,
  kZObj,
  kZObjWin,
  kTooltip,
  kLClick,
  kMClick,
  kRClick,
  kDblClick,
  kDropRcv,
  kDropOn,
  kTag,
  kOpenAll,
  kNameToolbar,
};

// Opens the editor of a new click attribute or of the drop attribute.
void EditEvent(IEntity* ent, uint32_t event) {
  // Events up to EVENT_DBLCLICK are made without an event number and get it from the record below;
  // the drop events hand theirs to the maker.
  IMObject* a = event <= EVENT_DBLCLICK ? AsObj(MakeAtrEvent(ent)) : AsObj(MakeAtrEvent(ent, event));
  if (!a) return;
  // The event is written before the editor opens, so that the editor starts with the right one.
  if (auto* ev = dynamic_cast<CAtrEvent*>(a)) ev->Rec().event = event;
  a->Msg(MSG_AtrEdit, 0);
}

IMObject* FindAtr(IMObject* ent, uint32_t type) {
  MSGS_DbFindAtr r{type, nullptr};
  return static_cast<IMObject*>(ent->Msg(MSG_DbFindAtr, MpPtr(&r)));
}

}  // namespace

void* CDbEntity::OnDfltScriptText(const char16_t* text) {
  if (!text) return RtnBool(false);
  // Text that starts with a carriage return goes to the current command as an empty line, and the
  // answer is false, as for text that is no object command.
  if (text[0] == 13) {
    MsgSlot(hCurCmd, MSG_CmdText, MpPtr(u""));
    return RtnBool(false);
  }
  auto* svc = static_cast<IServices*>(pgp[hServices]);
  const uint32_t n = svc ? svc->SvcMultiStrFind(kObjCommands, text) : 0;
  if (n == 0) return RtnBool(false);
  IMObject* doc = DocObj();
  switch (n) {
    case kEdit: {
      MSGS_DocFileEditEntity r{nullptr, this};
      MsgTo(doc, MSG_DocFileEditEntity, MpPtr(&r));
      break;
    }
    case kErase:
      EraseThisEntity();
      break;
    case kFactory:
      // The command is a switch: it asks for the present state and sends the opposite. Both go
      // through Msg, so a derived class that handles these messages takes part.
      Msg(MSG_EntSetReadOnly, MpBool(!AsBool(Msg(MSG_EntIsReadOnly, 0))));
      break;
    case kMakeRsc: {
      MRef<IStr> s(MakeStr());
      if (s) {
        Msg(MSG_EntMakeRsc, MpPtr(s.get()));
        MsgSlot(hWinMgr, MSG_WMgrCopyText, MpPtr(s.get()));
      }
      break;
    }
    case kImport:
      // From the clipboard; the import repaints the document when it read
      // the text.
      ImportXML(Ent(), nullptr);
      break;
    case kExport:
      ExportXML(Ent(), nullptr);
      break;
    case kResize:
      StartCmdResize(Ent());
      break;
    case kRun:
    case kLineFeed:
      break;
    case kTxEdit: {
      MSGS_EntTextEdit r{Ent(), nullptr, 0};
      Msg(MSG_EntTextEdit, MpPtr(&r));
      break;
    }
    case kFactory1: {
      MSGS_EntCopy c{0, nullptr};
      // The copy is moved three pixels right and down so that it does not hide the original. At a
      // pixel size of 0.5 the shift is (1.5, -1.5).
      if (auto* copy = static_cast<IMObject*>(Msg(MSG_EntCopy, MpPtr(&c)))) ShiftCopyOnCanvas(copy);
      break;
    }
    case kZExt:
      ZoomCanvasTo(nullptr);
      // With no entity, the canvas is fitted to the extents its view measures; ZOBJ; passes this
      // entity to fit it alone.
      break;
    case kZObj:
      ZoomCanvasTo(this);
      break;
    case kZObjWin: {
      // The entity is made a container before the view on it is asked for, because such a view
      // draws the entity's children.
      MakeEntContainer(Ent());
      MSGS_DMgrAddView v{nullptr, 1, this};
      MsgTo(doc, MSG_DocFileOpenView, MpPtr(&v));
      break;
    }
    case kTooltip: {
      // A tooltip that is already there is edited again, and a new one is made only when none is
      // found. Either way MSG_AtrGetData opens the editor.
      IMObject* a = FindAtr(this, DBATR_TOOLTIP);
      if (!a) a = AsObj(MakeAtrTooltip(Ent()));
      if (a) a->Msg(MSG_AtrGetData, 0);
      break;
    }
    case kLClick:
      EditEvent(Ent(), EVENT_LCLICK);
      break;
    case kMClick:
      EditEvent(Ent(), EVENT_MCLICK);
      break;
    case kRClick:
      EditEvent(Ent(), EVENT_RCLICK);
      break;
    case kDblClick:
      EditEvent(Ent(), EVENT_DBLCLICK);
      break;
    case kDropRcv:
      // The entity is first asked whether it can receive a drop; if it cannot, nothing opens, yet
      // the command still counts as handled.
      if (Msg(MSG_EntCanDropRcv, 0)) EditEvent(Ent(), EVENT_DROPRCV);
      break;
    case kDropOn:
      EditEvent(Ent(), EVENT_DROPONTO);
      break;
    case kTag:
      if (IMObject* a = AsObj(MakeAtrTag(Ent()))) a->Msg(MSG_AtrGetData, 0);
      break;
    case kOpenAll:
      DoOpenAll();
      break;
    case kNameToolbar:
      if (IMObject* a = AsObj(MakeAtrToolbar(Ent()))) a->Msg(MSG_AtrGetData, 0);
      break;
  }
  return RtnBool(true);
}

void CDbEntity::EraseThisEntity() {
  IMObject* doc = DocObj();
  MsgTo(doc, MSG_DocFileSetChanged);
  // The undo mark is set before the first change to the entity, so that the erasure forms a step
  // of its own.
  MsgSlot(hDbMasterList, MSG_DbMLMarkUndo);
  IDbObject* self = this;
  AddRef();  // the index may hold the last other reference
  self->DbSetEdited(false);
  self->DbErase(true);
  uint32_t id = AsU32(Msg(MSG_EntGetId, 0));
  // An entity that answers 0 is known to the index by its own m_nId.
  if (id == 0) id = m_nId;
  // The null object empties the index entry for this id.
  MSGS_IdxSet r{id, nullptr};
  MsgTo(doc, MSG_IdxReplace, MpPtr(&r));
  self->DbSetSelected(false);
  const auto* settings = static_cast<const SESSSETTINGS*>(MsgSlot(hSessionMgr, MSG_SessGetSettings));
  // Without settings the plain redraw is sent.
  MsgTo(doc, settings && settings->editRedraw ? static_cast<MSGID>(MSG_DocFileInvalidate)
                                              : static_cast<MSGID>(MSG_DocFileRedraw));
  // The subscription list relays the notice to whoever edits the entity.
  MsgSlot(hSubscribe, MSG_EvtObjErased, MpPtr(static_cast<IMObject*>(this)));
  // This may drop the last reference, so it comes after the notice and no member may be used after
  // it.
  Release();
}

// Every child's first event attribute that opens something: documents are
// opened at once, and what would go to the desktop's opener is listed in one
// question.
void CDbEntity::DoOpenAll() {
  std::vector<std::u16string> targets;
  auto* svc = static_cast<IServices*>(pgp[hServices]);
  ForEachChild(this, [&](IDbObject* child) {
    MSGS_DbFindAtr f{DBATR_EVENT, nullptr};
    auto* ev = static_cast<IMObject*>(child->Msg(MSG_DbFindAtr, MpPtr(&f)));
    const auto* rec = ev ? static_cast<const ATREVENTREC*>(ev->Msg(MSG_AtrGetData, 0)) : nullptr;
    // A child without an event record, or with an action outside this range, is passed over; both
    // ends of the range count.
    if (!rec || rec->action < ACTION_SHELLOPEN || rec->action > ACTION_OPENURL) return;
    const std::u16string script = TextOf(rec->script);
    if (script.empty()) return;
    std::u16string target = script;
    // A web address is kept as it was written. A script that would not fit the buffer with its
    // closing zero is not expanded either.
    if (rec->action != ACTION_OPENURL && svc && script.size() < SVC_MAX_PATH) {
      char16_t out[SVC_MAX_PATH] = {};
      svc->SvcExpandPath(out, script.c_str());
      target = out;
    }
    if (rec->action == ACTION_OPENDOC) {
      MSGS_DMgrOpenDoc o{target.c_str(), nullptr, 1};
      // A document that opens is finished with here. One that does not open goes on to be
      // considered for the list.
      if (MsgSlot(hDocMgr, MSG_DMgrOpenDoc, MpPtr(&o))) return;
    }
    if (!OpenAllTakes(rec->action, target)) return;
    targets.push_back(std::move(target));
  });
  if (targets.empty()) return;
  std::vector<const char16_t*> texts;
  // The pointers are gathered only after the last target is in place, since a growing vector moves
  // its strings and would leave earlier pointers dangling.
  for (const std::u16string& t : targets) texts.push_back(t.c_str());
  // All targets are put in one request. On any answer but TRUST_ALLOWED nothing is opened here,
  // and OnTrustAllowed opens the targets if MSG_TrustAllowed arrives.
  if (TrustGateCheckAll(TRUST_SHELL_OPEN, DocObj(), texts.data(), static_cast<uint32_t>(texts.size()), this,
                        nullptr) == TRUST_ALLOWED)
    for (const char16_t* t : texts) MsgSlot(hWinMgr, MSG_WMgrShellOpen, MpPtr(t));
}

void* CDbEntity::OnTrustAllowed(const TRUSTREQ* r) {
  // The targets are taken from the request itself, because the strings DoOpenAll gathered end with
  // that call. Requests of another kind are ignored.
  if (r && r->kind == TRUST_SHELL_OPEN)
    for (uint32_t i = 0; i < r->count; ++i) MsgSlot(hWinMgr, MSG_WMgrShellOpen, MpPtr(r->targets[i]));
  return IM_RTN_NOTHING;
}
