// The entity editor: every metadata field of one entity (and of its
// attributes) in a Tag/Value grid, written back into the entity as the user
// edits. It follows its entity and document through hSubscribe.
#include <memory>
#include <new>
#include <vector>

#include "dialogs/DlgBaseImpl.h"
#include "dialogs/FieldRowsImpl.h"
#include "tarnc/Array.h"
#include "tarnc/Metadata.h"
#include "tarnc/MsgSend.h"
#include "tarnc/Str.h"
#include "tarne/DbEntity.h"

using namespace dlgpeer;

namespace {

// Lists an entity's metadata fields in a grid and writes each change straight into the memory the
// field points to. Fetch gets the field array and Build shows it; grid rows are matched to fields
// through FieldAt, so both must be renewed together. Simple values change in OnCell, while
// enumerations, table entries and colours are answered later through a popup or picker and are
// checked against the current fields first. Subscribed events keep the entity pointer current and
// end the dialog when the entity or its document goes.
constexpr uint32_t kTplEdit = 116, kTplQuick = 117;
constexpr uint32_t kTitle = 466;
constexpr uint32_t kEntEditGridId = 600;
constexpr int32_t kTagWidth = 100;
// Items are separated by zero characters, and the last explicit one together with the literal's
// own makes the empty item that ends the list. Choice 1 deletes, as OnPopup relies on.
constexpr const char16_t kDelAtrItems[] = u"Delete Attribute\0Do NOT Delete Attribute\0";

// What a picker or the colour dialog hands back with its answer.
struct EntEditCookie {
  const MDFIELD* field;
  int32_t column;
  int32_t row;
};
// One 8-byte pointer and two 4-byte integers, so this holds only with 64-bit pointers.
static_assert(sizeof(EntEditCookie) == 16);

// The request that opens a picker for a table type; 0 means the type has none, and OnCellButton
// then ignores the button.
MSGID SelectRequest(int32_t type) {
  switch (type) {
    case ENTDATA_LAYER:
      return MSG_LayerSelectDlg;
    case ENTDATA_LSTYLE:
      return MSG_LSSelectDlg;
    case ENTDATA_FSTYLE:
      return MSG_FSSelectDlg;
    case ENTDATA_FONTID:
      return MSG_FontTblSelectDlg;
    default:
      return 0;
  }
}
// The request that turns a typed name into an id. OnCell asks only for the four types listed, so
// the 0 is not sent from there.
MSGID FindRequest(int32_t type) {
  switch (type) {
    case ENTDATA_LAYER:
      return MSG_LayerFindByName;
    case ENTDATA_LSTYLE:
      return MSG_LSFindByName;
    case ENTDATA_FSTYLE:
      return MSG_FSFindByName;
    case ENTDATA_FONTID:
      return MSG_FontTblFindByName;
    default:
      return 0;
  }
}

class CDlgEntEdit final : public CEngDlg {
 public:
  CDlgEntEdit(IEntity* entity, IMObject* caller, bool quick, bool atrOnly)
      : m_pEntity(entity), m_pCaller(caller), m_fQuick(quick), m_fAtrOnly(atrOnly) {
    // Relies on the entity and both flags being set by the initialiser list, and on m_pFields
    // starting as null.
    Fetch();
    m_pWork = MakeStr();
    m_pDoc = entity ? static_cast<IMObject*>(entity->EntGetDoc()) : nullptr;
    m_id = entity ? entity->DbId() : 0;
    // The document is marked as changed when the editor is made, before any edit.
    MsgTo(m_pDoc, MSG_DocFileSetChanged);
    // Subscribing here pairs with the destructor, so a dialog whose template fails to build is
    // unsubscribed too, although OnEnd never runs for it.
    SubscribeSys(this, {MSG_EvtDocClosing, MSG_EvtObjErased, MSG_EvtObjReplaced, MSG_EvtCmdEnded});
  }
  ~CDlgEntEdit() override {
    // An open picker was given this object as its client and has to be told before the object
    // goes.
    DropPicker();
    Unsubscribe(pgp[hSubscribe], this);
    if (m_pFields) m_pFields->Release();
    if (m_pWork) m_pWork->Release();
  }

 private:
  // Replaces the field array. Field pointers taken from the old one must not be followed
  // afterwards; without an entity or the metadata service the array is null.
  void Fetch() {
    if (m_pFields) m_pFields->Release();
    auto* md = GPObj<IMetadata>(hMetadata);
    m_pFields = md && m_pEntity ? md->MDMGetFields(m_pEntity, true, m_fQuick, m_fAtrOnly, false) : nullptr;
  }

  void* OnRun(IDlgCtl* host) override {
    const std::u16string title = Format1(RscText(kTitle), DocPath(m_pDoc));
    host->DlgSetTitle(title.c_str());
    Build();
    // The caller hears of the host only once the grid has been filled.
    MsgTo(m_pCaller, MSG_DlgRun, MpPtr(host));
    return IM_RTN_NOTHING;
  }

  void Build() {
    m_grid = Grid(Child(kEntEditGridId));
    if (!m_grid) return;
    m_grid.Ctl()->CtlSetNotify(this);
    m_grid.Ctl()->CtlSetBkColor(m_pHost->CtlGetBkColor());
    const RECT* r = m_grid.Ctl()->CtlGetRect();
    // The Value column takes what the Tag column leaves: 400 wide gives 400 - 100 = 300. A missing
    // or too narrow rectangle also gives 300.
    const int32_t rest = r ? r->right - r->left - kTagWidth : 300;
    m_grid.Titles({{u"Tag", kTagWidth}, {u"Value", rest > 0 ? rest : 300}});
    FieldFillRows(m_grid, m_pFields, m_pWork, m_pDoc);
  }

  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GrdCellNotify:
        return OnCell(MPARMPTR(const MSGS_GrdCellNotify*));
      case MSG_GrdCellButton:
        return OnCellButton(MPARMPTR(const MSGS_GrdCellButton*));
      case MSG_CtlPopupSelDone:
        return OnPopup(MPARMPTR(const MSGS_CtlPopupSelDone*));
      case MSG_LayerPicked:
      case MSG_LSPicked:
      case MSG_FSPicked:
      case MSG_FontTblPicked:
        return OnPicked(MPARMPTR(const MSGS_Picked*));
      case MSG_DlgColorPicked:
        return OnColor(MPARMPTR(const MSGS_DlgColorPicked*));
      case MSG_SubNotice:
        return OnEvent(MPARMPTR(const MSGS_SubNotice*));
      // The system's list also sends the events themselves (a drawing that
      // goes tells its closing so): they are heard the same way.
      case MSG_EvtDocClosing:
      case MSG_EvtObjErased:
      case MSG_EvtObjReplaced:
      case MSG_EvtCmdEnded: {
        // Wrapped as a notice so that OnEvent handles both forms; it is only needed during the
        // call.
        const MSGS_SubNotice n{nullptr, idMsg, MPARMPTR(void*)};
        return OnEvent(&n);
      }
    }
    return IM_RTN_IGNORED;
  }

  void* OnEvent(const MSGS_SubNotice* n) {
    if (!n) return IM_RTN_NOTHING;
    switch (n->event) {
      case MSG_EvtDocClosing:
        if (n->arg == m_pDoc) ForgetDocument();
        break;
      case MSG_EvtObjErased:
        if (n->arg == m_pEntity) EndSoon();
        break;
      case MSG_EvtObjReplaced: {
        const auto* r = static_cast<const MSGS_EvtObjReplaced*>(n->arg);
        // Only a replacement of this entity counts: the same document and the same id. The pointer
        // is then looked up again, since the old object is no longer the one in the document.
        if (!r || r->list != m_pDoc || r->id != m_id) break;
        m_pEntity = static_cast<IEntity*>(MsgTo(m_pDoc, MSG_IdxGet, MpU32(m_id)));
        if (!m_pEntity) {
          EndSoon();
          break;
        }
        // The grid waits for MSG_EvtCmdEnded, so several replacements within one command cost a
        // single rebuild.
        m_fPending = true;
        break;
      }
      case MSG_EvtCmdEnded:
        Rebuild();
        break;
    }
    return IM_RTN_NOTHING;
  }

  // The drawing goes before the dialog's posted end arrives: nothing of it
  // (the entity, its fields, the drawing as the caller) is reached again.
  void ForgetDocument() {
    // Has to come before m_pDoc is cleared, or the comparison would no longer recognise the
    // document as the caller.
    if (m_pCaller == m_pDoc) m_pCaller = nullptr;
    m_pEntity = nullptr;
    m_pDoc = nullptr;
    m_fPending = false;
    if (m_pFields) m_pFields->Release();
    m_pFields = nullptr;
    EndSoon();
  }

  // Does nothing unless a change is pending. The old rows are cleared first, then the fields are
  // fetched, and only then does Build fill the grid from them.
  void Rebuild() {
    if (!m_fPending || !m_pHost) return;
    m_fPending = false;
    m_grid = Grid(Child(kEntEditGridId));
    MsgTo(m_grid.Ctl(), MSG_GrdClear);
    Fetch();
    Build();
    m_grid.Redraw();
  }

  // Tells the entity which value changed, by its address, and then the caller. The value must
  // already be written.
  void Edited(const MDFIELD* f) {
    if (m_pEntity) m_pEntity->EntDataChanged(f ? f->value : nullptr);
    MsgTo(m_pCaller, MSG_DlgEntEdited);
  }

  void ShowValue(int32_t row, const MDFIELD& f) {
    m_grid.Text(row, 1, FieldText(m_pWork, f, m_pDoc).c_str());
  }

  // The field and its row go along as the popup's two data values, and OnPopup uses them to check
  // that the answer still fits.
  IControl* OpenPopup(const char16_t* items, const MDFIELD* f, int32_t row) {
    return OpenPopupAtMouse(kPopupId, this, m_grid.Ctl(), items, const_cast<MDFIELD*>(f),
                            reinterpret_cast<void*>(static_cast<intptr_t>(row)));
  }

  void* OnCell(const MSGS_GrdCellNotify* r) {
    if (!r || !m_grid || r->grid != m_grid.Ctl()) return IM_RTN_NOTHING;
    const MDFIELD* f = FieldAt(m_pFields, r->row);
    // Read-only fields and those without storage ignore the edit.
    if (!f || (f->flags & MDF_RO) || !f->value) return IM_RTN_NOTHING;
    // Tested before the type, because for such a field names holds the attribute object and not a
    // list of texts.
    if (f->flags & MDF_DELATR) {
      if (IControl* p = OpenPopup(kDelAtrItems, f, r->row))
        p->Msg(MSG_CtlSetPopupTitle, MpPtr(u"Do NOT Delete Attribute"));
      return IM_RTN_NOTHING;
    }
    switch (f->type) {
      case ENTDATA_BOOL: {
        auto* b = static_cast<uint8_t*>(f->value);
        *b = *b ? 0 : 1;
        ShowValue(r->row, *f);
        m_grid.Redraw();
        break;
      }
      // Flips the bits of the field's mask and leaves the others: value 5 with mask 4 becomes 1,
      // and 5 again the next time.
      case ENTDATA_BITFLAG:
        *static_cast<uint32_t*>(f->value) ^= MdMask(f->values);
        ShowValue(r->row, *f);
        m_grid.Redraw();
        break;
      case ENTDATA_ENUM:
        // Nothing is written yet: the value changes in OnPopup, so this case returns without
        // reporting an edit.
        if (IControl* p = f->names ? OpenPopup(f->names, f, r->row) : nullptr) {
          p->Msg(MSG_CtlSetPopupTitle, MpPtr(FieldText(m_pWork, *f, m_pDoc).c_str()));
          p->Msg(MSG_CtlUpdate, 0);
        }
        return IM_RTN_NOTHING;
      case ENTDATA_LAYER:
      case ENTDATA_LSTYLE:
      case ENTDATA_FSTYLE:
      case ENTDATA_FONTID: {
        const std::u16string text = m_grid.Get(r->row, 1);
        const uint32_t id = AsU32(MsgTo(m_pDoc, FindRequest(f->type), MpPtr(text.c_str())));
        // An id of 0 means that the name was not found.
        if (id == 0) {
          ShowValue(r->row, *f);  // an unknown name gives the stored one back
          m_grid.Redraw();
          return IM_RTN_NOTHING;
        }
        *static_cast<uint32_t*>(f->value) = id;
        break;
      }
      case ENTDATA_NLIST2:
      case ENTDATA_NLIST3:
        break;
      default: {
        const std::u16string text = m_grid.Get(r->row, 1);
        if (!FieldParse(m_pWork, *f, text.c_str())) {
          ShowValue(r->row, *f);  // the cell shows what the field kept
          m_grid.Redraw();
          return IM_RTN_NOTHING;
        }
        // Puts the field's own display text in the cell in place of what was typed.
        if (IsSecret(*f)) ShowValue(r->row, *f);
      }
    }
    // Reached only by the cases that did not return early, so rejected input is not reported as an
    // edit.
    Edited(f);
    return IM_RTN_NOTHING;
  }

  // Tells the open picker that its client has gone and forgets it; does nothing when none is open.
  void DropPicker() {
    if (m_pPicker) m_pPicker->Msg(MSG_CtlClientGone, 0);
    m_pPicker = nullptr;
  }

  void* OnCellButton(const MSGS_GrdCellButton* r) {
    if (!r || !m_grid) return IM_RTN_NOTHING;
    const MDFIELD* f = FieldAt(m_pFields, r->row);
    if (!f || !f->value) return IM_RTN_NOTHING;
    const MSGID request = SelectRequest(f->type);
    if (f->type != ENTDATA_COLOR && !request) return IM_RTN_NOTHING;
    // One picker at a time: the previous one is let go before another is opened.
    DropPicker();
    // Each cookie is allocated on its own, so the pointer handed to the picker stays valid when
    // the vector grows.
    m_cookies.push_back(std::make_unique<EntEditCookie>(EntEditCookie{f, r->column, r->row}));
    EntEditCookie* c = m_cookies.back().get();
    if (f->type == ENTDATA_COLOR) {
      m_pPicker = MakeDlgColorSelect(m_pDoc, this, *static_cast<uint32_t*>(f->value), c);
    } else {
      MSGS_TblSelectDlg q{m_grid.Ctl(), r->x, r->y, *static_cast<uint32_t*>(f->value), 0, this, c};
      m_pPicker = static_cast<IMObject*>(MsgTo(m_pDoc, request, MpPtr(&q)));
    }
    return IM_RTN_NOTHING;
  }

  // The field the cookie names, when the grid still shows it at that row.
  const MDFIELD* FieldOf(const EntEditCookie& c) {
    // Only the addresses are compared. The cookie's field may belong to an array that Fetch has
    // since released, so it must not be followed.
    const MDFIELD* f = FieldAt(m_pFields, c.row);
    return f == c.field ? f : nullptr;
  }

  void* OnPicked(const MSGS_Picked* a) {
    // The picker has answered, so DropPicker must not send it anything later.
    m_pPicker = nullptr;
    if (!a) return IM_RTN_NOTHING;
    // Takes the cookie out of the list, so it is freed on return even when the answer is not used.
    const std::unique_ptr<EntEditCookie> c = ClaimCookie(&m_cookies, a->cookie);
    const MDFIELD* f = c ? FieldOf(*c) : nullptr;
    // An id of 0 changes nothing, and neither does an answer whose field is no longer at its row.
    if (!f || a->id == 0) return IM_RTN_NOTHING;
    *static_cast<uint32_t*>(f->value) = static_cast<uint32_t>(a->id);
    Edited(f);
    m_grid.Text(c->row, 1, a->name);
    m_grid.Redraw();
    return IM_RTN_NOTHING;
  }

  void* OnColor(const MSGS_DlgColorPicked* a) {
    m_pPicker = nullptr;
    if (!a) return IM_RTN_NOTHING;
    const std::unique_ptr<EntEditCookie> c = ClaimCookie(&m_cookies, a->user);
    const MDFIELD* f = c ? FieldOf(*c) : nullptr;
    // An answer without a colour leaves the field as it was.
    if (!f || !a->color) return IM_RTN_NOTHING;
    *static_cast<uint32_t*>(f->value) = *a->color;
    Edited(f);
    ShowValue(c->row, *f);
    m_grid.Redraw();
    return IM_RTN_NOTHING;
  }

  void* OnPopup(const MSGS_CtlPopupSelDone* r) {
    if (!r || r->choice <= 0 || !m_grid) return IM_RTN_NOTHING;
    const auto row = static_cast<int32_t>(reinterpret_cast<intptr_t>(r->data2));
    const MDFIELD* f = FieldAt(m_pFields, row);
    // The answer names its row; it must still be the field it was opened for.
    if (!f || f != r->data1) return IM_RTN_NOTHING;
    if (f->flags & MDF_DELATR) {
      if (r->choice == 1) DeleteAttribute(*f);
      return IM_RTN_NOTHING;
    }
    auto* svc = GPObj<IServices>(hServices);
    // Choices count from 1 and the list from 0, so choice 2 reads item 1.
    const char16_t* name = svc && f->names ? svc->SvcMultiStrNth(f->names, r->choice - 1) : nullptr;
    if (name && *name) m_grid.Text(row, 1, name);
    const std::u16string text = m_grid.Get(row, 1);
    // The chosen name is put in the cell and parsed from there, so a pick goes through the same
    // parser as typed text.
    FieldParse(m_pWork, *f, text.c_str());
    if (m_pEntity) m_pEntity->EntDataChanged(nullptr);
    MsgTo(m_pCaller, MSG_DlgEntEdited);
    m_grid.Redraw();
    return IM_RTN_NOTHING;
  }

  // The attribute leaves the entity as an undoable erase: it stays linked
  // (the entity's list owns it) and its fields are no longer listed.
  void DeleteAttribute(const MDFIELD& f) {
    // For a field flagged MDF_DELATR, names carries the attribute object itself.
    auto* atr = static_cast<IDbObject*>(reinterpret_cast<IMObject*>(const_cast<char16_t*>(f.names)));
    if (!atr) return;
    // The undo mark is set before the erase so that undoing returns to the state with the
    // attribute.
    MsgSlot(hDbMasterList, MSG_DbMLMarkUndo);
    atr->DbErase(true);
    if (m_pEntity) {
      m_pEntity->Msg(MSG_DbSetChanged, MpBool(true));
      m_pEntity->EntDataChanged(nullptr);
    }
    MsgTo(m_pDoc, MSG_DocFileSetChanged);
    MsgTo(m_pCaller, MSG_DlgEntEdited);
    // Rebuild returns at once unless this is set. It releases the array that f belongs to, so f
    // must not be used after it.
    m_fPending = true;
    Rebuild();
  }

  void* OnEnd(MPPTR v) override {
    m_grid.EndEdit();
    // The caller is told before Release, after which the members may be gone.
    MsgTo(m_pCaller, MSG_DlgEnd, v);
    Release();
    return IM_RTN_NOTHING;
  }

  IMObject* m_pPicker = nullptr;
  Grid m_grid;
  IEntity* m_pEntity;
  IMObject* m_pCaller;
  IArray* m_pFields = nullptr;
  IStr* m_pWork = nullptr;
  IMObject* m_pDoc = nullptr;
  // Kept apart from the pointer so that the entity can be found again after it is replaced.
  uint32_t m_id = 0;
  bool m_fQuick, m_fAtrOnly;
  bool m_fPending = false;
  // Cookies of pickers that never answered are freed with the dialog.
  std::vector<std::unique_ptr<EntEditCookie>> m_cookies;
};

// Builds the dialog from template text. On failure Release is the only cleanup, as the destructor
// undoes what the constructor set up; a null d means the allocation failed.
IDialog* Run(CDlgEntEdit* d, const char16_t* tpl) {
  if (!d) return nullptr;
  if (!BuildDlgText(d, tpl)) {
    d->Release();
    return nullptr;
  }
  return d;
}

IDialog* Make(IEntity* e, IMObject* caller, bool quick, bool atrOnly, uint32_t tpl) {
  if (!e) return nullptr;
  // Kept in a local so that the text lasts through the build.
  const std::u16string text = RscText(tpl);
  return Run(new (std::nothrow) CDlgEntEdit(e, caller, quick, atrOnly), text.c_str());
}

}  // namespace

IDialog* MakeDlgEntEdit(IEntity* entity, IMObject* caller) {
  return Make(entity, caller, false, false, kTplEdit);
}
IDialog* MakeDlgEntQuickEdit(IEntity* entity, IMObject* caller) {
  return Make(entity, caller, true, false, kTplQuick);
}
IDialog* MakeDlgAtrEdit(IEntity* entity, IMObject* caller) {
  return Make(entity, caller, false, true, kTplEdit);
}
// Takes the template's text itself rather than a resource id, and lists the full set of fields.
IDialog* MakeDlgEntEditEx(const char16_t* tpl, IEntity* entity, IMObject* caller) {
  if (!entity) return nullptr;
  return Run(new (std::nothrow) CDlgEntEdit(entity, caller, false, false), tpl);
}
