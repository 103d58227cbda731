// Symbol and group commands: "GROUP", "MPOLY" and "SYMDEF" gather picked
// entities into a group, a multi-polygon or a symbol definition;
// "SYMREF", "SYMREFM" and "INSSYM" place references to a definition, one a
// click; "DELSYM" deletes a definition no reference uses; "LISTSYMS"
// writes the definitions' names to a text file and opens it; "LAYOUTSYMS"
// places one reference to every definition in a grid of cells.
#include <algorithm>
#include <cmath>
#include <string>

#include "CmdEditImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/Dialogs.h"
#include "tarne/DynTrak.h"

namespace velcmds {

namespace {

constexpr int32_t ENTDATA_TMATD = 52;

bool SameSymbolName(const char16_t* a, const char16_t* b) {
  auto* svc = GPObj<IServices>(hServices);
  // A missing name or missing services count as no match, so two null names are not equal either.
  return a && b && svc && svc->SvcStrICmp(a, b) == 0;
}

// The document's definition of the name; a definition that the document
// does not find by name is looked for by its "symname" in the list.
IMObject* FindDef(IMObject* doc, const std::u16string& name, bool* byList = nullptr) {
  MRef<IStr> s(MakeStr(name.c_str()));
  if (auto* def = static_cast<IMObject*>(MsgTo(doc, MSG_DocFileFindSymDef, MpPtr(s.get())))) return def;
  auto* list = static_cast<IDbObject*>(MsgTo(doc, MSG_DocFileGetSymDefList));
  if (!list || !list->DbHasSL()) return nullptr;
  for (IDbObject* o = list->DbFirstSL(); o && o != list->DbSLEnd(); o = o->DbNextMain()) {
    IStr* n = nullptr;
    // Erased definitions stay linked in the list, so they are passed over, as are those without a
    // readable "symname".
    if (o->DbIsErased() || !GetData(o, u"symname", &n, ENTDATA_STG) || !n) continue;
    if (SameSymbolName(n->StrPtr(), name.c_str())) {
      // Written only on this path, so the caller must set it to false beforehand. CCmdDelSym uses
      // it to choose how the definition is deleted.
      if (byList) *byList = true;
      return o;
    }
  }
  return nullptr;
}

// A container or reference made straight into the drawing: not temporary,
// with its id and its properties.
IMObject* MakeKept(uint32_t code) {
  // The entity is made in the document in pgp[hCmdDoc], so that slot must be set before the call.
  MSGS_DocFileMakeEntity r{static_cast<int32_t>(code), nullptr};
  auto* e = static_cast<IMObject*>(MsgSlot(hCmdDoc, MSG_DocFileMakeEntity, MpPtr(&r)));
  if (!e) return nullptr;
  e->Msg(MSG_DbSetTemp, MpBool(false));
  MsgSlot(hCmdDoc, MSG_DocFileAssignId, MpPtr(e));
  e->Msg(MSG_EntInitAttr, 0);
  return e;
}

void SymbolCrossHair(const MSGS_CmdDrawCsr* r) {
  if (r && r->gdraw && r->pt) r->gdraw->Msg(MSG_GPXHCsr3, MpPtr(r->pt));
}

// ---------------------------------------------------------------------------

class CCmdGroup final : public CCmd {
 public:
  explicit CCmdGroup(uint32_t code) : CCmd(CMDTYPE_NORMAL), m_code(code), m_doc(CurCanvasDoc()) {
    fRepeatable = true;
    MarkUndo();
    // State 0 asks for the name, 1 for the origin and 2 for the entities. Only a symbol definition
    // has a name and an origin, so groups and multi-polygons start at 2.
    m_state = code == veldb::kClassSymDef ? 0 : 2;
  }
  ~CCmdGroup() override {
    if (m_ask) {
      m_ask->Msg(MSG_DlgSetOwner, 0);  // no answer reaches an ended command
      m_ask = nullptr;
    }
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        ShowPrompt(m_state == 0 ? 49 : m_state == 1 ? 50 : 0);
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        if (m_state == 1) SymbolCrossHair(MPARMPTR(const MSGS_CmdDrawCsr*));
        return IM_RTN_NOTHING;
      case MSG_CmdText:
        return OnName(MPARMPTR(const char16_t*));
      case MSG_DlgResult:
        return OnAnswer(MPARMPTR(const MSGS_DlgResult*));
      case MSG_CmdGPoint3:
        // Without a point the origin stays at (0, 0, 0), and the command still goes on to the
        // picking.
        if (const auto* p = MPARMPTR(const GPOINT3D*)) m_origin = *p;
        m_state = 2;
        RunRequest(u"$REQPICKM");
        return IM_RTN_NOTHING;
      case MSG_CmdSelected:
        return OnSelected(static_cast<uint32_t>(mp));
      case MSG_CmdAbort: {
        // The document is held in a local and everything is finished before Release, which may
        // destroy the command.
        IMObject* doc = m_doc;
        UndoLastStep();
        Invalidate(doc);
        Release();
        return IM_RTN_NOTHING;
      }
    }
    VELCMD_PASS_ON();
  }

 private:
  // Takes both the typed name and the one given in the dialog, so a replacement name that is also
  // taken brings up the dialog again.
  void* OnName(const char16_t* text) {
    m_name = text ? text : u"";
    // The state is left alone while a name is refused; only a free name leads on to the origin.
    // Without a cursor document the check is skipped.
    if (pgp[hCsrDoc] && FindDef(pgp[hCsrDoc], m_name)) {
      m_ask = MakeDlgAsk(this, nullptr, u"Symbol Name Already Defined", u"Please enter another name:");
      const char16_t* labels[] = {u"", u"Cancel", u"Ok"};
      for (int32_t i = 0; i < 3 && m_ask; ++i) {
        MSGS_DlgSetButton b{i, labels[i]};
        m_ask->Msg(MSG_DlgSetButton, MpPtr(&b));
      }
      if (m_ask) m_ask->Msg(MSG_DlgRelayout, 0);
      MsgSlot(hCmdMgr, MSG_CmdMgrHidePrompt);
      return IM_RTN_NOTHING;
    }
    if (m_state != 1) {
      m_state = 1;
      // Brings back the prompt that is hidden while the dialog asks for another name.
      MsgSlot(hCmdMgr, MSG_CmdMgrShowPrompt);
      RunRequest(u"$REQPT3");
    }
    return IM_RTN_NOTHING;
  }
  // "Ok" or Enter in the field gives another name; anything else ends.
  void* OnAnswer(const MSGS_DlgResult* r) {
    // Cleared first: the dialog has answered, so the destructor must not message it, and OnName
    // may store a new dialog here.
    m_ask = nullptr;
    if (r && (r->button == 2 || r->button == 3)) return OnName(r->text);
    Release();
    return IM_RTN_NOTHING;
  }
  void* OnSelected(uint32_t count) {
    // An empty selection ends the command before any container is made, so no empty group or
    // definition is left behind. The count serves only this test; the entities come from
    // EachSelected.
    if (count == 0) {
      Release();
      return IM_RTN_NOTHING;
    }
    // Asked before the undo mark and before the container is made, so a refusal leaves the drawing
    // as it was.
    if (DocRefuses(this, m_code)) return IM_RTN_NOTHING;
    MarkUndo();
    IMObject* obj = MakeKept(m_code);
    if (!obj) return RefuseNoEntity(this);
    auto* container = static_cast<IDbObject*>(obj);
    EachSelected(pgp[hCmdDoc], [&](IMObject* e) {
      // The flag is the one CCmdSheet sets for a move and clears for a copy, so the picked
      // entities move into the container. An entity that yields no copy is left out.
      if (IMObject* copy = CopyEntity(e, true)) container->DbAppend(copy);
      RedrawEnt(pgp[hCmdDoc], e, false);
    });
    if (m_code == veldb::kClassSymDef) {
      SetPt3(obj, u"origin", m_origin);
      SetText(obj, u"symname", m_name.c_str());
    }
    const auto* s = static_cast<const SESSSETTINGS*>(MsgSlot(hSessionMgr, MSG_SessGetSettings));
    // A symbol definition, missing settings or editRedraw lead to Invalidate; the other cases send
    // the document its redraw message.
    if (m_code == veldb::kClassSymDef || !s || s->editRedraw)
      Invalidate(pgp[hCmdDoc]);
    else
      MsgSlot(hCmdDoc, MSG_DocFileRedraw);
    Release();
    return IM_RTN_NOTHING;
  }

  uint32_t m_code;
  IMObject* m_doc;
  int32_t m_state;
  std::u16string m_name;
  GPOINT3D m_origin{};
  IDialog* m_ask = nullptr;
};

// ---------------------------------------------------------------------------

// The symbol picker a command opens when no name is typed. A picker that
// cannot be built answers its cancel before the factory returns, which may
// end the command: the command holds itself meanwhile, and the caller
// touches nothing of it afterwards.
void OpenSymPicker(CCmd* cmd, IMObject* doc, IDialog** picker) {
  cmd->AddRef();
  IDialog* p = MakeDlgPickSym(static_cast<IDocFile*>(static_cast<IDbObject*>(doc)), cmd);
  *picker = p;
  // This may drop the last reference. The picker pointer lies inside the command, so it is stored
  // before this line and not after it.
  cmd->Release();
}
// A picker still open never answers a command that has gone.
void CloseSymPicker(IDialog** picker) {
  // Taken into a local and cleared first, so a second call finds nothing to close.
  IDialog* p = *picker;
  *picker = nullptr;
  if (!p) return;
  // The target is removed before the close, so that closing sends no answer to a command that is
  // being destroyed.
  p->Msg(MSG_DlgSetResultTarget, 0);
  p->Msg(MSG_DlgPickSymClose, 0);
}

// Gets a definition by typed name or from the picker, then places a reference to it at every
// click. State 0 waits for the name, 1 for the scale, 2 for the rotation and 3 for placing; mode 0
// goes from 0 straight to 3. The tracker keeps m_matrix up to date while the cursor moves, and
// OnPoint stores that matrix in the new reference.
class CCmdSymRef final : public CCmd {
 public:
  explicit CCmdSymRef(uint8_t mode) : CCmd(CMDTYPE_NORMAL), m_mode(mode) {
    fRepeatable = true;
    MarkUndo();
    // m_matrix has no initial value of its own, so it is made valid before anything can read it.
    TMIdentity(&m_matrix);
  }
  ~CCmdSymRef() override {
    CloseSymPicker(&m_picker);
    if (m_tracker) m_tracker->Release();
  }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        ShowPrompt(m_state == 0 ? 62 : m_state == 1 ? 58 : m_state == 2 ? 59 : 57);
        return IM_RTN_NOTHING;
      case MSG_CmdDrawCsr:
        if (m_state >= 2) SymbolCrossHair(MPARMPTR(const MSGS_CmdDrawCsr*));
        return IM_RTN_NOTHING;
      case MSG_CmdText:
        return OnName(MPARMPTR(const char16_t*));
      case MSG_CmdBreak:
        return OnBreak();
      case MSG_DlgSymPicked:
        return OnPicked(MPARMPTR(const MSGS_DlgSymPicked*));
      case MSG_CmdDbl:
        // A null value keeps the default scale of 1.0 and still moves on to the rotation;
        // MSG_CmdBrng treats its value the same way.
        if (const auto* v = MPARMPTR(const double*)) m_scale = *v;
        m_state = 2;
        RunRequest(u"$REQBRNG");
        return IM_RTN_NOTHING;
      case MSG_CmdBrng:
        if (const auto* v = MPARMPTR(const double*)) m_rotation = *v;
        Placing();
        return IM_RTN_NOTHING;
      case MSG_DTTransform:
        if (const auto* t = MPARMPTR(const MSGS_DTTransform*)) CopyTM(&m_matrix, &t->matrix);
        return IM_RTN_NOTHING;
      case MSG_CmdGPoint3:
        return OnPoint(MPARMPTR(const GPOINT3D*));
      case MSG_CmdAbort:
        // References are made only in state 3, so in the earlier states there is no placement to
        // take back.
        if (m_state == 3) UndoLastStep();
        Invalidate(CurCanvasDoc());
        Release();
        return IM_RTN_NOTHING;
    }
    VELCMD_PASS_ON();
  }

 private:
  void* OnName(const char16_t* text) {
    m_name = text ? text : u"";
    m_doc = static_cast<IMObject*>(MsgSlot(hDocMgr, MSG_DMgrGetActiveDoc));
    // MakeKept builds in this slot's document, so it is set before the placing can start.
    pgp[hCmdDoc] = m_doc;
    m_def = FindDef(m_doc, m_name);
    if (!m_def) {
      Alert(u"Symbol Not Defined", m_name.c_str());
      Msg(MSG_CmdAbort, 0);
      return IM_RTN_NOTHING;
    }
    return Found();
  }
  // Scale and rotation first (mode 1), or placing at once.
  void* Found() {
    if (m_mode == 1) {
      m_state = 1;
      RunRequest(u"$REQDBL");
    } else {
      Placing();
    }
    return IM_RTN_NOTHING;
  }
  // The picker's answer: a definition and its name, or nothing (cancelled).
  void* OnPicked(const MSGS_DlgSymPicked* r) {
    // The picker has answered and is finished with; clearing the pointer keeps the destructor from
    // closing it again.
    m_picker = nullptr;
    // The name is needed as well as the definition, because the reference stores its symbol by
    // name.
    if (!r || !r->symbol || !r->name) {
      Msg(MSG_CmdAbort, 0);
      return IM_RTN_NOTHING;
    }
    m_def = r->symbol;
    m_name = r->name;
    return Found();
  }
  // No name typed: the symbol picker offers the definitions.
  void* OnBreak() {
    // A break accepts what the current stage already has: scale 1.0 in state 1, rotation 0 in
    // state 2. While placing it ends the command, and before a name is known it opens the picker.
    switch (m_state) {
      case 1:
        m_state = 2;
        RunRequest(u"$REQBRNG");
        break;
      case 2:
        Placing();
        break;
      case 3:
        Release();
        break;
      default:
        // One picker at a time: further breaks do nothing until it has answered.
        if (m_picker) break;
        m_doc = static_cast<IMObject*>(MsgSlot(hDocMgr, MSG_DMgrGetActiveDoc));
        pgp[hCmdDoc] = m_doc;
        OpenSymPicker(this, m_doc, &m_picker);
        break;
    }
    return IM_RTN_NOTHING;
  }
  // The tracker follows the point request's mouse and reports each new
  // placement matrix; it starts with the asked scale and rotation.
  void Placing() {
    // One tracker serves all placements of the command, so the scale and rotation are handed over
    // only when it is made.
    if (!m_tracker) {
      m_tracker = MakeDynTrak(this);
      MsgTo(m_tracker, MSG_DTSetScale, MpPtr(&m_scale));
      MsgTo(m_tracker, MSG_DTSetAngle, MpPtr(&m_rotation));
    }
    m_state = 3;
    IMObject* req = CmdMgrRunCmd(u"$REQPT3");
    MsgTo(m_tracker, MSG_DTSetBase, 0);
    // Running a request may return a small status code in place of a command. Only values above
    // CMDRUN_LASTCODE are real pointers that can be sent a message.
    if (reinterpret_cast<uintptr_t>(req) > CMDRUN_LASTCODE) req->Msg(MSG_CmdSetNotify, MpPtr(m_tracker));
  }
  void* OnPoint(const GPOINT3D* p) {
    if (!p || m_state != 3) return IM_RTN_NOTHING;
    GPOINT3D at = *p;
    // Moves the tracker to the clicked point before m_matrix is used, since its reports through
    // MSG_DTTransform are what fill the matrix.
    MsgTo(m_tracker, MSG_DTSetCursor, MpPtr(&at));
    if (!m_tracker) {
      // No tracker: the placement is the scale and rotation at the point.
      TMIdentity(&m_matrix);
      // The translation comes last so that the clicked point is not scaled. With scale 2, no
      // rotation and a click at (10, 0, 0), the symbol's point (1, 0, 0) lands at (12, 0, 0);
      // translating first would put it at 22.
      TMScale(&m_matrix, m_scale, m_scale, m_scale);
      TMRotXY(&m_matrix, m_rotation);
      TMTran(&m_matrix, at.x, at.y, at.z);
    }
    if (DocRefuses(this, veldb::kClassSymRef)) return IM_RTN_NOTHING;
    // A new undo step for every reference, so that undo takes back one placement at a time.
    MarkUndo();
    IMObject* ref = MakeKept(veldb::kClassSymRef);
    if (!ref) return RefuseNoEntity(this);
    MDMObjSetData(ref, u"tmat", &m_matrix, ENTDATA_TMATD);
    SetText(ref, u"symname", m_name.c_str());
    RedrawEnt(pgp[hCmdDoc], ref, true);
    // Asks for the next point at once; the command goes on placing until a break or an abort.
    Placing();
    return IM_RTN_NOTHING;
  }

  uint8_t m_mode;
  int32_t m_state = 0;
  std::u16string m_name;
  IMObject* m_doc = nullptr;
  IMObject* m_def = nullptr;
  double m_scale = 1.0;
  double m_rotation = 0;
  TMATD m_matrix;
  IDynTrak* m_tracker = nullptr;
  IDialog* m_picker = nullptr;  // open until it answers
};

// ---------------------------------------------------------------------------

class CCmdDelSym final : public CCmd {
 public:
  CCmdDelSym() : CCmd(CMDTYPE_NORMAL), m_doc(CurCanvasDoc()) {
    fRepeatable = true;
    MarkUndo();
  }
  ~CCmdDelSym() override { CloseSymPicker(&m_picker); }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        ShowPrompt(51);
        return IM_RTN_NOTHING;
      case MSG_CmdText:
        return OnName(MPARMPTR(const char16_t*));
      case MSG_CmdBreak:
        // The first break offers the picker; a later one ends the command.
        if (m_pickerOpened) {
          Release();
          return IM_RTN_NOTHING;
        }
        // Set before the picker opens, because a picker that cannot be built answers, and may end
        // the command, inside the next call.
        m_pickerOpened = 1;
        OpenSymPicker(this, m_doc, &m_picker);
        return IM_RTN_NOTHING;
      case MSG_DlgSymPicked:
        return OnPicked(MPARMPTR(const MSGS_DlgSymPicked*));
      case MSG_CmdAbort:
        Release();
        UndoLastStep();
        return IM_RTN_NOTHING;
    }
    VELCMD_PASS_ON();
  }

 private:
  void* OnPicked(const MSGS_DlgSymPicked* r) {
    m_picker = nullptr;
    // A picked symbol takes the same path as a typed name, including the test for references that
    // use it.
    if (r && r->symbol && r->name) return OnName(r->name);
    Release();
    return IM_RTN_NOTHING;
  }
  void* OnName(const char16_t* text) {
    const std::u16string name = text ? text : u"";
    EraseCsr(m_doc, true);
    // Usage is marked before the search, because the flag read below decides whether the
    // definition may go.
    MsgTo(m_doc, MSG_DocFileMarkUsed);
    bool byList = false;
    if (auto* def = static_cast<IDbObject*>(FindDef(m_doc, name, &byList))) {
      if (AsBool(def->Msg(MSG_DbIsUsedFlag, 0))) {
        Alert(u"Cannot delete currently-used symbol", name.c_str());
      } else if (byList) {
        // The document did not find this definition by name, so it is erased directly and not
        // through the message that deletes by name.
        def->DbErase(true);  // in the command's undo step
        Invalidate(m_doc);
      } else {
        MRef<IStr> s(MakeStr(name.c_str()));
        MsgTo(m_doc, MSG_DocFileDelSymDef, MpPtr(s.get()));
        Invalidate(m_doc);
      }
    }
    Release();
    return IM_RTN_NOTHING;
  }

  IMObject* m_doc;
  int32_t m_pickerOpened = 0;
  IDialog* m_picker = nullptr;  // open until it answers
};

// ---------------------------------------------------------------------------

class CCmdLayoutSyms final : public CCmd {
 public:
  // Needs a single window, which sets the size of one cell. The first cell lies on the window
  // itself, and the others continue to the right and downwards.
  explicit CCmdLayoutSyms(IMObject* doc) : CCmd(CMDTYPE_NORMAL), m_doc(doc) { fRepeatable = true; }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_CmdRestore:
        ShowPrompt(56);
        return IM_RTN_NOTHING;
      case MSG_CmdGWin2:
        return OnWindow(MPARMPTR(const GWIN2*));
    }
    VELCMD_PASS_ON();
  }

 private:
  void* OnWindow(const GWIN2* w) {
    if (!w) return IM_RTN_NOTHING;
    const double W = w->x2 - w->x1, H = w->y2 - w->y1;
    // Starts 5 % inside the window, which centres the 90 % that a symbol may fill. The window (0,
    // 0) to (100, 50) gives rowX 5 and cy 47.5.
    const double rowX = w->x1 + 0.05 * W;
    double cx = rowX, cy = w->y2 - 0.05 * H;
    EraseCsr(m_doc, true);
    MarkUndo();
    // Place makes its references through MakeKept, which uses this slot.
    pgp[hCmdDoc] = m_doc;
    // Collected before anything is placed, as the number of columns depends on the count.
    std::vector<IMObject*> defs;
    if (auto* list = static_cast<IDbObject*>(MsgTo(m_doc, MSG_DocFileGetSymDefList)); list && list->DbHasSL())
      for (IDbObject* o = list->DbFirstSL(); o && o != list->DbSLEnd(); o = o->DbNextMain())
        if (!o->DbIsErased()) defs.push_back(o);
    // The root is cut to a whole number: 10 definitions give 3 columns and 4 rows, the last row
    // holding one. The lower limit of 1 covers an empty list.
    const int32_t columns = std::max(1, static_cast<int32_t>(std::sqrt(static_cast<double>(defs.size()))));
    int32_t left = columns;
    for (IMObject* def : defs) {
      Place(def, cx, cy, W, H);
      cx += W;
      // After the last column the position returns to the start of the row and moves down by one
      // cell height.
      if (--left == 0) {
        left = columns;
        cx = rowX;
        cy -= H;
      }
    }
    Invalidate(m_doc);
    Release();
    return IM_RTN_NOTHING;
  }
  // Scaled uniformly to fit 90 % of the cell and centred in it.
  void Place(IMObject* def, double cx, double cy, double W, double H) {
    IStr* name = nullptr;
    GetData(def, u"symname", &name, ENTDATA_STG);
    IMObject* ref = MakeKept(veldb::kClassSymRef);
    if (!ref) return;
    // Drawn without a target before the extents are read, since the next message returns only
    // cached geometry.
    def->Msg(MSG_EntDraw, 0);
    double ext[6] = {};
    if (const auto* e = static_cast<const double*>(def->Msg(MSG_EntGetCachedGeo, 0)))
      std::copy(e, e + 6, ext);
    GPOINT3D o{};
    GetData(def, u"origin", &o, ENTDATA_GPOINT3D);
    // The extents hold the smallest x, y and z, then the largest, so 0 and 3 span the width and 1
    // and 4 the height.
    const double dx = ext[3] - ext[0], dy = ext[4] - ext[1];
    // The smaller factor fits both ways. A 100 by 50 cell and a 30 by 5 symbol give min(3, 9) = 3.
    // The huge value keeps an axis without extent out of the choice, so the other one decides.
    const double s = std::min(dx != 0 ? 0.9 * W / dx : 1e99, dy != 0 ? 0.9 * H / dy : 1e99);
    TMATD t;
    TMIdentity(&t);
    // A point measured from the symbol's origin is now measured from its upper left corner, so the
    // scaling that follows leaves that corner at zero.
    TMTran(&t, o.x - ext[0], o.y - ext[4], o.z - ext[2]);
    TMScale(&t, s, s, s);
    // Shares out the space left over in the 90 % area. For the 100 by 50 cell and the scaled 90 by
    // 15 symbol this is 0 across and 15 down; y is negative because the cell hangs below cy.
    TMTran(&t, (0.9 * W - s * dx) * 0.5, -(0.9 * H - s * dy) * 0.5, 0);
    TMTran(&t, cx, cy, 0);
    MDMObjSetData(ref, u"tmat", &t, ENTDATA_TMATD);
    if (name) MDMObjSetData(ref, u"symname", &name, ENTDATA_STG);
  }

  IMObject* m_doc;
};

}  // namespace

IMObject* StartGroup() { return StartCmd<CCmdGroup>(u"$REQPICKM", veldb::kClassGroup); }
IMObject* StartMPoly() { return StartCmd<CCmdGroup>(u"$REQPICKM", veldb::kClassMPoly2); }
// A symbol definition asks for its name first; OnName and the origin point then lead to the same
// picking that the two commands above start with.
IMObject* StartSymDef() { return StartCmd<CCmdGroup>(u"$REQTEXT", veldb::kClassSymDef); }
IMObject* StartSymRef() { return StartCmd<CCmdSymRef>(u"$REQTEXT", uint8_t{0}); }
IMObject* StartSymRefM() { return StartCmd<CCmdSymRef>(u"$REQTEXT", uint8_t{1}); }
IMObject* StartDelSym() {
  pgp[hCsrDoc] = static_cast<IMObject*>(MsgSlot(hDocMgr, MSG_DMgrGetActiveDoc));
  return StartCmd<CCmdDelSym>(u"$REQTEXT");
}
IMObject* StartLayoutSyms() {
  IMObject* doc = CurCanvasDoc();
  // Refused before the window is asked for if the document cannot hold symbol references.
  if (!AsBool(MsgTo(doc, MSG_DocFileCanMake, MpU32(veldb::kClassSymRef))))
    return reinterpret_cast<IMObject*>(CMDRUN_REFUSED);
  return StartCmd<CCmdLayoutSyms>(u"$REQWIN2", doc);
}

// The names of the drawing's definitions, one a line, into
// "%Documents/temp.txt", which is then opened.
IMObject* StartListSyms() {
  IMObject* doc = CurCanvasDoc();
  MRef<IStr> text(MakeStr());
  if (auto* list = static_cast<IDbObject*>(MsgTo(doc, MSG_DocFileGetSymDefList));
      list && list->DbHasSL() && text)
    for (IDbObject* o = list->DbFirstSL(); o && o != list->DbSLEnd(); o = o->DbNextMain()) {
      // Reset for every definition, so a failed read cannot repeat the name before it.
      IStr* name = nullptr;
      if (o->DbIsErased() || !GetData(o, u"symname", &name, ENTDATA_STG) || !name) continue;
      text->StrAppendStr(name);
      text->StrAppend(u"\r\n");
    }
  const std::u16string path = Expand(u"%Documents/temp.txt");
  MSGS_SvcWriteTextFile w{path.c_str(), text.get()};
  // The file is written before it is opened; both records point into the local path, which lives
  // until the function returns.
  MsgSlot(hServices, MSG_SvcWriteTextFile, MpPtr(&w));
  MSGS_DMgrOpenDoc open{path.c_str(), nullptr, 1};
  MsgSlot(hDocMgr, MSG_DMgrOpenDoc, MpPtr(&open));
  return reinterpret_cast<IMObject*>(CMDRUN_DONE);
}

}  // namespace velcmds
