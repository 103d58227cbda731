// Changing an entity where it is drawn: resizing a box-like entity by its
// handles, and editing a text in place with the engine's text editor. Both
// replace the entity by a copy that takes its place and id when the change
// begins, so the change is one undo step. Invariants:
// - While resizing or editing, the command works on the copy; the copy is
//   erased from the views' background and shown only as the cursor.
// - One text edit runs at a time (slot hTextEdit holds its editor).
#include <new>

#include "commands/CmdSettingsImpl.h"
#include "commands/edit/EditImpl.h"
#include "commands/requests/RequestsImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/DbEntity.h"
#include "tarne/GTextEdit.h"

using namespace cmdpeer;

namespace {

// Two commands change an entity while it is shown as the cursor. Both mark undo, swap the entity
// for its copy and have the background drawn with that copy marked erased. Mouse input then drives
// the change: the resize makes the entity follow the mapped point, while the text edit passes
// presses and keys to an editor object whose true answer ends the command. The functions at the
// end start the commands and enter keywords with their starters in name tables. A command ends by
// releasing itself, so its handlers return right after Release and touch no member.
constexpr int32_t kResizeCursor = 10;

bool EditRedraw() {
  const SESSSETTINGS* s = Settings();
  return s && s->editRedraw;
}

// The entity's copy that takes its place and id; null when it cannot be made.
IMObject* ReplacingCopy(IMObject* entity) {
  MSGS_EntCopy c{1, nullptr};
  return static_cast<IMObject*>(MsgTo(entity, MSG_EntCopy, MpPtr(&c)));
}

// Unchecked downcast: the object must really be a database object. Null stays null, so the result
// needs the same null check as its argument.
IDbObject* Db(IMObject* o) { return static_cast<IDbObject*>(o); }

class CCmdResize final : public CCmd {
 public:
  explicit CCmdResize(IMObject* entity) : CCmd(CMDTYPE_NORMAL) {
    fRepeatable = true;
    if (entity) {
      m_bGiven = true;
      Take(entity);
    }
    // Comes after Take because the wording depends on m_pEnt: a given entity yields "Resize
    // object:", no entity yields "Pick object to resize:".
    Prompt();
  }

  // Undoes what Take and BeginResize left on screen: the cursor image, the handles and the hidden
  // prompt. m_pEnt is still null when the command ends on a press that hit nothing, hence the
  // test.
  ~CCmdResize() override {
    MsgTo(m_pDoc, MSG_DocFileEraseCsr, 0);
    if (m_pEnt) Db(m_pEnt)->DbResizeFrameOff();
    if (EditRedraw()) MsgTo(m_pDoc, MSG_DocFileInvalidate);
    MsgSlot(hCmdMgr, MSG_CmdMgrShowPrompt);
  }

  void* Msg(MSGDISPATCH) override {
    // Ids 256 to 511, both ends included, go straight to CDbObject and bypass this switch as well
    // as CCmd. A case added below for an id in that range would never be reached.
    if (idMsg >= 256 && idMsg <= 511) return CDbObject::Msg(idMsg, mp);
    switch (idMsg) {
      case MSG_CmdMouse:
        return OnMouse(MPARMPTR(MOUSEPKT*));
      case MSG_CmdRestore:
        Prompt();
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        if (const auto* r = MPARMPTR(const MSGS_CmdDrawCsr*); r && m_pEnt)
          m_pEnt->Msg(MSG_EntDraw, MpPtr(r->gdraw));
        return IM_RTN_NOTHING;
    }
    return CCmd::Msg(idMsg, mp);
  }

 private:
  void Prompt() {
    ReqPrompt(m_pEnt ? RscTextOr(443, u"Resize object:") : RscTextOr(442, u"Pick object to resize:"));
  }

  // The entity becomes the one to resize: active, with its handles shown.
  void Take(IMObject* entity) {
    m_pEnt = entity;
    // Fills in the document for an entity given at construction. A picked entity arrives with
    // m_pDoc already set by OnMouse to the document under the cursor.
    if (!m_pDoc) m_pDoc = static_cast<IDocFile*>(pgp[hCsrDoc]);
    Msg(MSG_CmdSelActiveObj, MpPtr(entity));
    Db(entity)->DbResizeFrameOn();
    MSGS_DocFileRedrawEnt r{entity, 1};
    MsgTo(m_pDoc, MSG_DocFileRedrawEnt, MpPtr(&r));
    MsgSlot(hCmdMgr, MSG_CmdMgrHidePrompt);
  }

  // Converts the device point to world coordinates first and then lets the grid adjust that result
  // in place; the grid step works on w, so the two calls cannot be swapped.
  GPOINT3D Map(const MOUSEPKT* p) {
    GPOINT3D w{};
    const POINT dev{p->x, p->y};
    MSGS_GPDevToWorld3 r{&dev, &w};
    MsgSlot(hCsrGDraw, MSG_GPDevToWorld3, MpPtr(&r));
    MsgSlot(hCsrGrid, MSG_GridSnapPt3, MpPtr(&w));
    return w;
  }

  void Track(const MOUSEPKT* p) {
    m_cur = Map(p);
    m_pEnt->Msg(MSG_EntResizeTo, MpPtr(&m_cur));
    MSGS_DocFileDrawCsr d{this, nullptr};
    MsgTo(m_pDoc, MSG_DocFileDrawCsr, MpPtr(&d));
  }

  // A press with an entity: on one of its handles the resize begins on a
  // replacing copy; anywhere else the command ends without a change.
  bool BeginResize(MOUSEPKT* p) {
    // Asked before the undo mark and the copy, so a press that misses the handles leaves neither
    // behind.
    if (!AsBool(m_pEnt->Msg(MSG_EntResizeStart, MpPtr(p)))) return false;
    m_bResizing = true;
    MsgSlot(hDbMasterList, MSG_DbMLMarkUndo);
    // The handles come off before the copy is made and are then turned on for the copy, so the
    // replaced entity does not keep them.
    Db(m_pEnt)->DbResizeFrameOff();
    IMObject* copy = ReplacingCopy(m_pEnt);
    if (!copy) return false;
    m_pEnt = copy;
    Db(copy)->DbResizeFrameOn();
    // The erased mark lasts just for the redraws below. They draw the background without the copy,
    // and clearing the mark afterwards lets the copy be drawn as the cursor.
    Db(copy)->DbErase(true);
    MSGS_DocFileRedrawEnt r{copy, 0};
    MsgTo(m_pDoc, MSG_DocFileRedrawEnt, MpPtr(&r));
    MsgTo(m_pDoc,
          EditRedraw() ? static_cast<MSGID>(MSG_DocFileInvalidate) : static_cast<MSGID>(MSG_DocFileRedraw));
    Db(copy)->DbErase(false);
    Msg(MSG_CmdSelActiveObj, MpPtr(copy));
    m_press = Map(p);
    // Shows the copy at the press point at once, without waiting for the first drag.
    Track(p);
    return true;
  }

  void* OnMouse(MOUSEPKT* p) {
    MsgSlot(hWinMgr, MSG_WMgrSetCursor, MpU32(kResizeCursor));
    if (!p || !pgp[hCsrGDraw] || MBDynPan(p)) return IM_RTN_NOTHING;
    switch (p->kind) {
      case MOUSE_LDOWN:
        if (!m_pEnt) {
          MSGS_CmdHitTest q{nullptr, 1, 0};
          auto* hit = static_cast<IMObject*>(Msg(MSG_CmdEntOpHitTest, MpPtr(&q)));
          if (!hit) {
            Release();
            return IM_RTN_NOTHING;
          }
          m_pDoc = static_cast<IDocFile*>(pgp[hCsrDoc]);
          Take(hit);
          return IM_RTN_NOTHING;
        }
        // A later press on a handle begins another resize with its own undo mark and copy; a press
        // elsewhere ends the command.
        if (!BeginResize(p)) Release();
        return IM_RTN_NOTHING;
      case MOUSE_LDRAG:
        if (m_bResizing) Track(p);
        return IM_RTN_NOTHING;
      case MOUSE_LUP:
        // With a given entity one drag is the whole job, so letting go ends it. A picked entity
        // stays active for further presses.
        if (m_bResizing && m_bGiven) Release();
        return IM_RTN_NOTHING;
    }
    return IM_RTN_NOTHING;
  }

  IMObject* m_pEnt = nullptr;
  GPOINT3D m_press{}, m_cur{};
  bool m_bResizing = false;
  bool m_bGiven = false;
};

class CCmdTxEdit final : public CCmd {
 public:
  CCmdTxEdit(IMObject* entity, IStr* text) : CCmd(CMDTYPE_NORMAL), m_pEnt(entity), m_pText(text) {
    fRepeatable = true;
  }

  // The start; false when the editing ended at once.
  bool Start(bool singleLine) {
    // Read from the original before the copy replaces it. The destructor repaints this document as
    // well as m_pDoc, which is read from the copy.
    m_pEntDoc = static_cast<IMObject*>(m_pEnt->Msg(MSG_EntGetDoc, 0));
    MsgTo(m_pEntDoc, MSG_DocFileSetChanged);
    MsgSlot(hCmdMgr, MSG_CmdMgrHidePrompt);
    MsgSlot(hDbMasterList, MSG_DbMLMarkUndo);
    m_pEditor = MakeGTextEdit(AsEntity(m_pEnt), m_pText, singleLine);
    if (!m_pEditor) return false;
    // Filling the slot makes StartCmdTxEdit refuse a second edit until the destructor empties it.
    pgp[hTextEdit] = m_pEditor;
    // Sent before copying, to the entity that is about to be replaced; the matching MSG_GTEEditEnd
    // goes to whatever m_pEnt is at the end.
    m_pEnt->Msg(MSG_GTEEditStart, 0);
    if (IMObject* copy = ReplacingCopy(m_pEnt)) m_pEnt = copy;
    Msg(MSG_CmdSelActiveObj, MpPtr(m_pEnt));
    m_pDoc = static_cast<IDocFile*>(m_pEnt->Msg(MSG_EntGetDoc, 0));
    m_pEnt->Msg(MSG_EntDataChanged, MpPtr(m_pText));
    // The views' background loses the text; the editor then shows it.
    IMObject* paint = pgp[hTextEditPaint];
    // Emptied for the length of the repaint, so drawing done meanwhile finds no text painter in
    // the slot. The saved pointer goes back afterwards.
    pgp[hTextEditPaint] = nullptr;
    Db(m_pEnt)->DbErase(true);
    MsgTo(m_pDoc, MSG_DocFileInvalidate);
    pgp[hTextEditPaint] = paint;
    // The caret goes where the user clicked to start.
    if (const auto* at = static_cast<const MOUSEPKT*>(MsgSlot(hWinMgr, MSG_WMgrGetMousePkt))) {
      // The packet is read-only here, so a copy is changed. Whatever mouse event started the edit,
      // the editor receives it as a left press.
      MOUSEPKT press = *at;
      press.kind = MOUSE_LDOWN;
      if (m_pEditor->Msg(MSG_GTEMouse, MpPtr(&press))) return false;
    }
    Msg(MSG_CmdRestore, 0);
    return true;
  }

  // The cursor image goes first, while the text is still marked erased; then the mark is cleared
  // and the document repainted, so the text returns to the background. The final data change and
  // repaint follow the end of editing, to show the text as it was left.
  ~CCmdTxEdit() override {
    pgp[hTextEditPaint] = nullptr;
    if (m_pDoc) {
      MsgTo(m_pDoc, MSG_DocFileEraseCsr, 0);
      Db(m_pEnt)->DbErase(false);
      MsgTo(m_pEntDoc, MSG_DocFileInvalidate);
      m_pEnt->Msg(MSG_GTEEditEnd, 0);
      m_pEnt->Msg(MSG_EntDataChanged, MpPtr(m_pText));
      MsgTo(m_pDoc, MSG_DocFileInvalidate);
    }
    if (m_pEditor) {
      // Clears the slot only if it still holds this editor, so another editor's entry is left
      // alone.
      if (pgp[hTextEdit] == m_pEditor) pgp[hTextEdit] = nullptr;
      m_pEditor->Release();
    }
    MsgSlot(hCmdMgr, MSG_CmdMgrShowPrompt);
  }

  void* Msg(MSGDISPATCH) override {
    if (idMsg >= 256 && idMsg <= 511) return CDbObject::Msg(idMsg, mp);
    switch (idMsg) {
      case MSG_EntViewClosed:
        // The edit cannot outlive the view that shows its entity: it ends when the entity is a
        // child of the closed object.
        if (auto* shown = MPARMPTR(IDbObject*); shown && Db(m_pEnt)->DbIsChildOf(shown)) Release();
        return IM_RTN_NOTHING;
      case MSG_CmdMouse:
        return OnMouse(MPARMPTR(MOUSEPKT*));
      case MSG_CmdRestore:
        CmdMgrFocus();
        if (!m_pEnt) {
          CmdMgrPrompt(RscTextOr(451, u"Pick Edit Object:"));
          CmdMgrUpdate();
        }
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        if (const auto* r = MPARMPTR(const MSGS_CmdDrawCsr*)) {
          // The entity is unmarked just long enough to draw itself, then marked again so that
          // background redraws keep leaving it out.
          Db(m_pEnt)->DbErase(false);
          m_pEnt->Msg(MSG_EntDraw, MpPtr(r->gdraw));
          Db(m_pEnt)->DbErase(true);
        }
        return IM_RTN_NOTHING;
      case MSG_CmdKey:
        // Answers true whether or not the key ended the edit, so the caller sees every key as
        // handled.
        if (m_pEditor && m_pEditor->Msg(MSG_GTEKey, mp)) Release();
        return RtnBool(true);
      case MSG_CmdWantsRButton:
        return RtnBool(true);
      case MSG_CmdSetColor:
        if (const auto* c = MPARMPTR(const MSGS_CmdColor*)) {
          MSGS_EntSetColor s{c->color, c->role};
          m_pEnt->Msg(MSG_EntSetColor, MpPtr(&s));
        }
        return IM_RTN_NOTHING;
    }
    return CCmd::Msg(idMsg, mp);
  }

 private:
  void* OnMouse(MOUSEPKT* p) {
    if (!p || !m_pEditor) return IM_RTN_NOTHING;
    if (p->kind == MOUSE_LDOWN) {
      // A press on the text moves the caret; anywhere else ends the edit.
      Db(m_pEnt)->DbErase(false);
      // The entity was unmarked just above so that the hit test can find it; the mark returns
      // before the result is judged.
      MSGS_CmdHitTest q{nullptr, 1, 0};
      auto* hit = static_cast<IMObject*>(Msg(MSG_CmdEntOpHitTest, MpPtr(&q)));
      Db(m_pEnt)->DbErase(true);
      // A press on empty space gives null, which also differs from m_pEnt and ends the edit.
      if (hit != m_pEnt) {
        Release();
        return IM_RTN_NOTHING;
      }
    }
    if (m_pEditor->Msg(MSG_GTEMouse, MpPtr(p))) Release();
    return IM_RTN_NOTHING;
  }

  IMObject* m_pEnt;
  IMObject* m_pEntDoc = nullptr;
  IStr* m_pText;
  IGTextEdit* m_pEditor = nullptr;
};

IMObject* StartResizeKeyword() { return StartCmdResize(); }

}  // namespace

IMObject* StartCmdResize(IEntity* entity) {
  auto* c = new (std::nothrow)
      CCmdResize(entity ? static_cast<IMObject*>(static_cast<IDbObject*>(entity)) : nullptr);
  return c;
}

IMObject* StartCmdResize() { return StartCmdResize(nullptr); }

IMObject* StartCmdTxEdit(IEntity* entity, IStr* text, bool singleLine) {
  // Refuses rather than replaces: a running edit keeps going and the caller gets null.
  if (pgp[hTextEdit] || !entity || !text) return nullptr;
  auto* c = new (std::nothrow) CCmdTxEdit(static_cast<IDbObject*>(entity), text);
  if (!c) return nullptr;
  // A failed start releases the command, and its destructor undoes the steps already taken.
  if (!c->Start(singleLine)) {
    c->Release();
    return nullptr;
  }
  return c;
}

namespace {

struct EditKeyword {
  const char16_t* keyword;
  CMDSTARTER starter;
};
constexpr EditKeyword kEditKeywords[] = {
    {u"RESIZE", &StartResizeKeyword},
    {u"COPY", &StartCmdCopy},
    {u"MOVE", &StartCmdMove},
    {u"ERASE", &StartCmdErase},
    {u"MSELECT", &StartCmdMSelect},
    {u"DRAG", &StartCmdDrag},
    {u"DROP", &StartCmdDrop},
    {u"DYNEDIT", &StartCmdDynEdit},
    {u"$DELINE2", &StartCmdDynEditLine2},
    {u"$DEPATH2", &StartCmdDynEditPath2},
    {u"PATH2", &StartCmdPath2},
    {u"POLY2", &StartCmdPoly2},
};
constexpr EditKeyword kEditTransKeywords[] = {
    {u"LIKE", &StartCmdLike},
    {u"KEEP", &StartCmdKeep},
};

// N comes from the array itself, so a row added to a table is registered without a count to
// update. The starter is stored as a plain pointer, and a reader must cast it back to CMDSTARTER
// before calling it.
template <size_t N>
void Register(INameTree* table, const EditKeyword (&rows)[N]) {
  if (!table) return;
  for (const EditKeyword& r : rows) table->NameAdd(r.keyword, reinterpret_cast<void*>(r.starter));
}

}  // namespace

void RegisterEditCommands(INameTree* table) { Register(table, kEditKeywords); }
void RegisterEditTransCommands(INameTree* table) { Register(table, kEditTransKeywords); }
