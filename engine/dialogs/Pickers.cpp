// The pickers: small dialogs that list one table of a document (layers,
// line styles, fill styles, fonts, sheets) in a grid or as thumbnails and
// answer their caller once with the item chosen, or with nothing.
#include <new>

#include "dialogs/DlgBaseImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/Thumbnails.h"

using namespace dlgpeer;

namespace {

constexpr uint32_t kPickersGridId = 600;
constexpr uint32_t kThumbId = 1710;
constexpr int32_t kColWidth = 293;

// One row per kind of grid picker: where its items come from and how it
// answers.
enum class Item { Layer, Object, Sheet };
// A row drives the whole dialog: enumMsg starts the listing, itemMsg comes back with an item,
// findMsg turns the clicked name into an id or a sheet, and answerMsg carries the result to the
// caller.
struct PickerKind {
  uint32_t tpl;
  const char16_t* title;
  MSGID enumMsg;  // to the document, with the picker as receiver
  MSGID itemMsg;  // the callback of each item
  MSGID answerMsg;
  MSGID findMsg;  // to the document, with the name
  Item item;
};
constexpr PickerKind kLayers{
    141, u"Layer name:", MSG_LayerEnum, MSG_LayerVisit, MSG_LayerPicked, MSG_LayerFindByName, Item::Layer};
constexpr PickerKind kLStyles{146,          u"Line style:",   MSG_LSEnum,  MSG_LSEnumItem,
                              MSG_LSPicked, MSG_LSFindByName, Item::Object};
constexpr PickerKind kFStyles{142,          u"Fill style:",   MSG_FSEnum,  MSG_FSEnumItem,
                              MSG_FSPicked, MSG_FSFindByName, Item::Object};
constexpr PickerKind kFonts{143,
                            u"Font name:",
                            MSG_FontTblEnum,
                            MSG_FontTblEnumItem,
                            MSG_FontTblPicked,
                            MSG_FontTblFindByName,
                            Item::Object};
constexpr PickerKind kSheets{149,
                             u"Sheet name:",
                             MSG_DocFileEnumSheets,
                             MSG_DocFileEnumSheetItem,
                             MSG_DocFileSheetChosen,
                             MSG_DocFileFindSheet,
                             Item::Sheet};

// OnRun asks the document to enumerate its table with the picker as receiver, and OnItem adds a
// grid row for each callback. A click on a row leads to OnPick, which looks the name up in the
// document and answers the caller. If the dialog ends without a pick, OnEnd sends the empty answer
// instead; m_fAnswered keeps the two from both answering.
class CDlgGridPicker final : public CEngDlg {
 public:
  CDlgGridPicker(const PickerKind& kind, IMObject* doc, IMObject* caller, uintptr_t cur, void* cookie)
      : m_kind(kind), m_pDoc(doc), m_pCaller(caller), m_cur(cur), m_pCookie(cookie) {}

 private:
  void* OnRun(IDlgCtl*) override {
    m_grid = Grid(Child(kPickersGridId));
    if (!m_grid) return IM_RTN_NOTHING;
    m_grid.Ctl()->CtlSetNotify(this);
    m_grid.Titles({{m_kind.title, kColWidth}});
    // Reset before the enumeration, because OnItem numbers its rows by counting up from here.
    m_rows = 0;
    MsgTo(m_pDoc, m_kind.enumMsg, MpPtr(static_cast<IMObject*>(this)));
    return IM_RTN_NOTHING;
  }

  void* OnMsg(MSGDISPATCH) override {
    // Tested ahead of the switch because the message differs from kind to kind and so cannot be a
    // case label.
    if (idMsg == m_kind.itemMsg) return OnItem(mp);
    switch (idMsg) {
      case MSG_GrdCellNotify:
        return OnPick(MPARMPTR(const MSGS_GrdCellNotify*));
      case MSG_CtlClientGone:
        // With the caller cleared, OnEnd finds nobody to answer and the dialog just closes.
        m_pCaller = nullptr;
        EndSoon();
        return IM_RTN_NOTHING;
    }
    return IM_RTN_IGNORED;
  }

  void* OnItem(MPPTR mp) {
    if (!mp || !m_grid) return IM_RTN_NOTHING;
    m_grid.Append();
    // Rows count from 1: the first item raises m_rows from 0 to 1 and fills row 1. OnPick relies
    // on this when it rejects rows below 1.
    const int32_t row = ++m_rows;
    const char16_t* name = nullptr;
    bool current = false;
    int32_t level = 0;
    // What mp points to depends on the kind: a LAYERREC for layers, an object for the others. The
    // casts must stay in step with the enumMsg of the row in use.
    if (m_kind.item == Item::Layer) {
      const auto* rec = reinterpret_cast<const LAYERREC*>(mp);
      // A zero m_cur means that no item is current, so an item whose own id is 0 is not marked by
      // accident.
      current = m_cur != 0 && rec->id == m_cur;
      name = rec->name ? rec->name->StrPtr() : nullptr;
      level = rec->level;
    } else if (m_kind.item == Item::Sheet) {
      auto* sheet = reinterpret_cast<IMObject*>(mp);
      // Sheets are compared by address, not by id, because MakeDlgSheetSelect passes the sheet
      // pointer itself as m_cur.
      current = m_cur != 0 && reinterpret_cast<uintptr_t>(sheet) == m_cur;
      name = static_cast<const char16_t*>(sheet->Msg(MSG_EntSheetGetName, 0));
    } else {
      auto* obj = reinterpret_cast<IMObject*>(mp);
      current = m_cur != 0 && AsU32(obj->Msg(MSG_DbId, 0)) == m_cur;
      name = NameOf(obj);
    }
    if (current) m_grid.Set(MSG_GrdSetCellMark, row, 0);
    m_grid.Set(MSG_GrdSetCellAction, row, 0);
    m_grid.Text(row, 0, name);
    if (m_kind.item != Item::Sheet) m_grid.Span(MSG_GrdSetRowIndent, row, level);
    return IM_RTN_NOTHING;
  }

  void* OnPick(const MSGS_GrdCellNotify* r) {
    if (!r || !m_grid || r->grid != m_grid.Ctl() || r->row < 1 || m_fAnswered) return IM_RTN_NOTHING;
    // A local copy, since both the lookup and the answer use its buffer. The name pointer in the
    // answer is good only until the caller's handler returns.
    const std::u16string text = m_grid.Get(r->row, 0);
    // The row keeps no id, so the item is found again by the name shown. Where names repeat, the
    // document's lookup decides which one is answered.
    void* found = MsgTo(m_pDoc, m_kind.findMsg, MpPtr(text.c_str()));
    // For sheets the lookup returns the object, and its address is the answer; for the other kinds
    // the returned pointer value is itself a 32-bit id.
    const uintptr_t id = m_kind.item == Item::Sheet ? reinterpret_cast<uintptr_t>(found) : AsU32(found);
    // Set before the message goes out: should the caller's handler end the dialog, OnEnd sees the
    // flag and sends no second, empty answer.
    m_fAnswered = true;
    MSGS_Picked a{text.c_str(), id, m_pCookie};
    MsgTo(m_pCaller, m_kind.answerMsg, MpPtr(&a));
    EndSoon();
    return IM_RTN_NOTHING;
  }

  void* OnEnd(MPPTR) override {
    m_grid.EndEdit();
    if (!m_fAnswered && m_pCaller) {
      m_fAnswered = true;
      MSGS_Picked a{nullptr, 0, m_pCookie};
      m_pCaller->Msg(m_kind.answerMsg, MpPtr(&a));
    }
    // This may be the last reference, so no member may be touched after it.
    Release();
    return IM_RTN_NOTHING;
  }

  const PickerKind& m_kind;
  IMObject* m_pDoc;
  IMObject* m_pCaller;
  uintptr_t m_cur;
  void* m_pCookie;
  Grid m_grid;
  int32_t m_rows = 0;
  bool m_fAnswered = false;
};

// Builds the dialog and returns it only if it is still running afterwards. A null d, from a failed
// allocation, gives null and no answer is sent to the caller.
IDialog* RunPicker(CEngDlg* d, uint32_t tpl) {
  if (!d) return nullptr;
  d->AddRef();  // kept while the template is built: a host that fails ends at once
  const bool built = BuildDlg(d, tpl) != nullptr;
  // While the dialog runs, the count is 2: the creation reference and the one taken above. If it
  // ended during the build, OnEnd has released one, the count is 1, and the result is null; the
  // Release below then destroys the object.
  IDialog* out = built && d->RefCount() > 1 ? d : nullptr;
  if (!built) d->Msg(MSG_DlgEnd, 0);  // answers the cancel and releases the builder's reference
  d->Release();
  return out;
}

IDialog* MakeGridPicker(const PickerKind& kind, IDocFile* doc, IMObject* caller, uintptr_t cur,
                        void* cookie) {
  return RunPicker(new (std::nothrow) CDlgGridPicker(kind, doc, caller, cur, cookie), kind.tpl);
}

// The thumbnail pickers of line and fill styles.
struct ThumbKind {
  uint32_t tpl;
  MSGID enumMsg, itemMsg, answerMsg;
  bool lines;
};
constexpr ThumbKind kLThumbs{147, MSG_LSEnum, MSG_LSEnumItem, MSG_LSPicked, true};
constexpr ThumbKind kFThumbs{144, MSG_FSEnum, MSG_FSEnumItem, MSG_FSPicked, false};

// Works like the grid picker, but passes the listed styles straight on to the thumbnail control. A
// pick delivers the style object itself, so the name and id are read from it and no lookup by name
// is needed.
class CDlgThumbPicker final : public CEngDlg {
 public:
  CDlgThumbPicker(const ThumbKind& kind, IMObject* doc, IMObject* caller, uint32_t cur, void* cookie)
      : m_kind(kind), m_pDoc(doc), m_pCaller(caller), m_cur(cur), m_pCookie(cookie) {}

 private:
  void* OnRun(IDlgCtl*) override {
    m_pThumbs = Child(kThumbId);
    if (!m_pThumbs) return IM_RTN_NOTHING;
    m_pThumbs->CtlSetNotify(this);
    if (m_kind.lines) {
      MSGS_ThumbCellSize size{220, 24};
      m_pThumbs->Msg(MSG_ThumbSetCellSize, MpPtr(&size));
      MsgTo(m_pDoc, m_kind.enumMsg, MpPtr(static_cast<IMObject*>(this)));
      // Sent after the enumeration, when the styles are already in the control. For lines the
      // current style comes from the document; for fills it is the object found for the id m_cur.
      m_pThumbs->Msg(MSG_ThumbSetCur, MpPtr(MsgTo(m_pDoc, MSG_LSGetCur)));
    } else {
      void* cur = MsgTo(m_pDoc, MSG_IdxGet, MpU32(m_cur));
      MsgTo(m_pDoc, m_kind.enumMsg, MpPtr(static_cast<IMObject*>(this)));
      m_pThumbs->Msg(MSG_ThumbSetCur, MpPtr(cur));
    }
    return IM_RTN_NOTHING;
  }

  void* OnMsg(MSGDISPATCH) override {
    if (idMsg == m_kind.itemMsg) {
      MsgTo(m_pThumbs, MSG_ThumbAdd, mp);
      return IM_RTN_NOTHING;
    }
    switch (idMsg) {
      case MSG_ThumbPicked:
        return OnPick(MPARMPTR(IMObject*));
      case MSG_CtlClientGone:
        m_pCaller = nullptr;
        EndSoon();
        return IM_RTN_NOTHING;
    }
    return IM_RTN_IGNORED;
  }

  void* OnPick(IMObject* style) {
    if (!style || m_fAnswered) return IM_RTN_NOTHING;
    // For fills the control stops notifying the picker before the caller is answered, as the
    // dialog stays alive until EndSoon takes effect.
    if (!m_kind.lines && m_pThumbs) m_pThumbs->CtlSetNotify(nullptr);
    m_fAnswered = true;
    MSGS_Picked a{NameOf(style), AsU32(style->Msg(MSG_DbId, 0)), m_pCookie};
    MsgTo(m_pCaller, m_kind.answerMsg, MpPtr(&a));
    EndSoon();
    return IM_RTN_NOTHING;
  }

  void* OnEnd(MPPTR) override {
    if (!m_fAnswered && m_pCaller) {
      m_fAnswered = true;
      MSGS_Picked a{nullptr, 0, m_pCookie};
      m_pCaller->Msg(m_kind.answerMsg, MpPtr(&a));
    }
    Release();
    return IM_RTN_NOTHING;
  }

  const ThumbKind& m_kind;
  IMObject* m_pDoc;
  IMObject* m_pCaller;
  uint32_t m_cur;
  void* m_pCookie;
  IControl* m_pThumbs = nullptr;
  bool m_fAnswered = false;
};

IDialog* MakeThumbPicker(const ThumbKind& kind, IDocFile* doc, IMObject* caller, uint32_t cur, void* cookie) {
  return RunPicker(new (std::nothrow) CDlgThumbPicker(kind, doc, caller, cur, cookie), kind.tpl);
}

// The symbol picker: one at a time.
constexpr uint32_t kPickersSymTpl = 140;
constexpr uint32_t kSymThumbId = 1610;

class CDlgPickSym;
// The symbol picker that is open, or null. It holds no reference, so OnEnd and the destructor must
// clear it before the object is gone.
CDlgPickSym* g_openSym = nullptr;

// Lists the symbol definitions of the document as thumbnails and answers m_pTarget with the one
// picked. Unlike the other pickers it sends the empty answer from its destructor, not from OnEnd.
class CDlgPickSym final : public CEngDlg {
 public:
  CDlgPickSym(IMObject* doc, IMObject* target) : m_pDoc(doc), m_pTarget(target) {}
  ~CDlgPickSym() override {
    // Cleared only if it still names this picker. When picker B replaces picker A, A ends later,
    // after g_openSym already points to B, and must leave that entry alone.
    if (g_openSym == this) g_openSym = nullptr;
    if (!m_fAnswered && m_pTarget) {
      MSGS_DlgSymPicked a{nullptr, nullptr};
      m_pTarget->Msg(MSG_DlgSymPicked, MpPtr(&a));
    }
    // Matches the hide prompt message that MakeDlgPickSym sends once for each picker it creates.
    MsgSlot(hCmdMgr, MSG_CmdMgrShowPrompt);
  }

 private:
  void* OnRun(IDlgCtl*) override {
    m_pThumbs = Child(kSymThumbId);
    if (!m_pThumbs) return IM_RTN_NOTHING;
    m_pThumbs->CtlSetNotify(this);
    m_pThumbs->Msg(MSG_ThumbEntMode, 0);
    auto* list = static_cast<IDbObject*>(MsgTo(m_pDoc, MSG_DocFileGetSymDefList));
    IDbObject* end = list ? list->DbSLEnd() : nullptr;
    if (!end) return IM_RTN_NOTHING;
    // The end object marks the place after the last symbol and is not one itself, so the walk
    // stops before adding it. A null link stops it too.
    for (IDbObject* p = list->DbFirstSL(); p && p != end; p = p->DbNextMain())
      m_pThumbs->Msg(MSG_ThumbAdd, MpPtr(static_cast<IMObject*>(p)));
    return IM_RTN_NOTHING;
  }

  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_ThumbPicked:
        return OnPick(MPARMPTR(IMObject*));
      case MSG_DlgSetResultTarget:
        // The answer goes to whichever target was set last, not necessarily to the one given at
        // creation.
        m_pTarget = MPARMPTR(IMObject*);
        return IM_RTN_NOTHING;
      case MSG_DlgPickSymClose:
        EndSoon();
        return IM_RTN_NOTHING;
    }
    return IM_RTN_IGNORED;
  }

  void* OnPick(IMObject* item) {
    if (!item) return IM_RTN_NOTHING;
    if (m_pTarget && !m_fAnswered) {
      // Stays null if the metadata service or the field is missing; the answer then carries the
      // item with a null name.
      IStr* name = nullptr;
      if (auto* md = GPObj<IMetadata>(hMetadata)) md->MDMObjGetData(item, u"symname", &name, ENTDATA_STG);
      m_fAnswered = true;
      MSGS_DlgSymPicked a{item, name ? name->StrPtr() : nullptr};
      m_pTarget->Msg(MSG_DlgSymPicked, MpPtr(&a));
    }
    EndSoon();
    return IM_RTN_NOTHING;
  }

  void* OnEnd(MPPTR) override {
    // Cleared here and not just in the destructor, since other references can keep the object
    // alive after its end, and MakeDlgPickSym must not send a close message to a picker that has
    // ended.
    if (g_openSym == this) g_openSym = nullptr;
    Release();
    return IM_RTN_NOTHING;
  }

  IMObject* m_pDoc;
  IMObject* m_pTarget;
  IControl* m_pThumbs = nullptr;
  bool m_fAnswered = false;
};

}  // namespace

IDialog* MakeDlgLayerSelect(IDocFile* doc, IMObject* caller, uint32_t cur, void* cookie) {
  return MakeGridPicker(kLayers, doc, caller, cur, cookie);
}
IDialog* MakeDlgLStyleSelect(IDocFile* doc, IMObject* caller, uint32_t cur, void* cookie) {
  return MakeGridPicker(kLStyles, doc, caller, cur, cookie);
}
IDialog* MakeDlgFStyleSelect(IDocFile* doc, IMObject* caller, uint32_t cur, void* cookie) {
  return MakeGridPicker(kFStyles, doc, caller, cur, cookie);
}
IDialog* MakeDlgFontSelect(IDocFile* doc, IMObject* caller, uint32_t cur, void* cookie) {
  return MakeGridPicker(kFonts, doc, caller, cur, cookie);
}
IDialog* MakeDlgSheetSelect(IDocFile* doc, IControl* caller, IEntity* cur, void* cookie) {
  return MakeGridPicker(kSheets, doc, caller, reinterpret_cast<uintptr_t>(cur), cookie);
}
IDialog* MakeDlgLStyleSelect2(IDocFile* doc, IMObject* caller, uint32_t cur, void* cookie) {
  return MakeThumbPicker(kLThumbs, doc, caller, cur, cookie);
}
IDialog* MakeDlgFStyleSelect2(IDocFile* doc, IMObject* caller, uint32_t cur, void* cookie) {
  return MakeThumbPicker(kFThumbs, doc, caller, cur, cookie);
}

IDialog* MakeDlgPickSym(IDocFile* doc, IMObject* target) {
  // The earlier picker is only asked to close and may outlive this call, so for a while two
  // objects can exist.
  if (g_openSym) g_openSym->Msg(MSG_DlgPickSymClose, 0);
  auto* d = new (std::nothrow) CDlgPickSym(doc, target);
  if (!d) return nullptr;
  // Sent only once the object exists, because its destructor is what shows the prompt again.
  MsgSlot(hCmdMgr, MSG_CmdMgrHidePrompt);
  // Set before the dialog is built: a failed build destroys d inside RunPicker, and its destructor
  // clears this pointer. Set afterwards, it would be left dangling.
  g_openSym = d;
  return RunPicker(d, kPickersSymTpl);
}
