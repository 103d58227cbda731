// The "Fill Styles" and "Line Styles" pages: one design over the two style
// tables, showing each style as a sample thumbnail. A click makes a style
// current; a right-click offers to copy, edit or delete it; the button adds
// a style of a kind the table asks for and opens its editor.
#include <new>

#include "dialogs/DocPageImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/Thumbnails.h"

namespace dlgpeer {
namespace {

// One row per page kind: its template, controls and the table's messages.
struct StylesKind {
  const char16_t* title;
  uint32_t tpl, thumbs, button;
  bool lines;
  // del goes to the style itself. itemMsg and created are sent to the page, and the remaining
  // messages go to the document.
  MSGID enumMsg, itemMsg, getCur, setCurId, del, fallbackId, newStyle, created;
};
constexpr StylesKind kFill{u"Fill Styles",
                           905,
                           1410,
                           1400,
                           false,
                           MSG_FSEnum,
                           MSG_FSEnumItem,
                           MSG_FSGetCur,
                           MSG_FSSetCurId,
                           MSG_FSDelete,
                           MSG_FSGetSolidId,
                           MSG_FSNewStyle,
                           MSG_FSCreated};
constexpr StylesKind kLineStyles{u"Line Styles",
                                 906,
                                 1510,
                                 1500,
                                 true,
                                 MSG_LSEnum,
                                 MSG_LSEnumItem,
                                 MSG_LSGetCur,
                                 MSG_LSSetCurId,
                                 MSG_LSDelete,
                                 MSG_LSGetSolidId,
                                 MSG_LSNewStyle,
                                 MSG_LSCreated};

// Menu items separated by NULs. Their positions, counted from 1, are the choices that OnPopup
// switches on, so the order here and the cases there must change together.
constexpr const char16_t kStyleItems[] = u"Copy style\0Edit Style\0Continue\0Delete Style\0";
constexpr uint32_t kTxtContinue = 467, kTxtCopyOf = 476;

// Lists one style table as thumbnails and keeps the document's current style and the marked
// thumbnail in step. After a copy, an edit, a deletion or a creation it rebuilds the whole list
// through Relist and does not patch single thumbnails.
class CStylesPSPage final : public CDocPage {
 public:
  CStylesPSPage(const StylesKind& kind, IDocFile* doc, IPSheetCtl* sheet)
      : CDocPage(doc, sheet, kind.title, kind.tpl, true), m_kind(kind) {}
  ~CStylesPSPage() override { CloseEditors(); }

 private:
  // The editors opened from the page or its thumbnails work on the
  // drawing's styles: they end before the drawing goes, and before the
  // page that they tell at their end.
  void OnDocClosing() override {
    // Cleared before the editors are closed: an ending editor sends its caller MSG_ThumbRefresh,
    // which the page would otherwise pass on to the closing document.
    m_pDoc = nullptr;
    CloseEditors();
  }
  void CloseEditors() {
    // Both are needed, because an editor opened from the menu has the page as its caller, while
    // one opened for a new style has the thumbnail control.
    for (IMObject* owner : {static_cast<IMObject*>(this), static_cast<IMObject*>(m_pThumbs)})
      if (owner) MsgSlot(hWinMgr, MSG_WMgrCloseOwned, MpPtr(owner));
  }

  void OnActivate(bool first) override {
    if (first) {
      IMObject* cur = static_cast<IMObject*>(MsgTo(m_pDoc, m_kind.getCur));
      m_pThumbs = Child(this, m_kind.thumbs);
      if (m_pThumbs) {
        m_pThumbs->CtlSetNotify(this);
        if (m_kind.lines) {
          MSGS_ThumbCellSize size{220, 24};
          m_pThumbs->Msg(MSG_ThumbSetCellSize, MpPtr(&size));
        }
        MsgTo(m_pDoc, m_kind.enumMsg, MpPtr(static_cast<IMObject*>(this)));
        // Follows the enumeration, so that the style to be marked is already among the thumbnails.
        m_pThumbs->Msg(MSG_ThumbSetCur, MpPtr(cur));
      }
      if (IControl* b = Child(this, m_kind.button)) b->CtlSetNotify(this);
    }
  }

  // The control is emptied first, as the enumeration sends the complete table again and would
  // double the entries. The styles return through OnMsg as itemMsg. cur may be null when the
  // caller has no style to mark.
  void Relist(IMObject* cur) {
    if (!m_pThumbs) return;
    m_pThumbs->Msg(MSG_ThumbClear, 0);
    MsgTo(m_pDoc, m_kind.enumMsg, MpPtr(static_cast<IMObject*>(this)));
    m_pThumbs->Msg(MSG_ThumbSetCur, MpPtr(cur));
    m_pThumbs->Msg(MSG_ThumbShowCur, 0);
    m_pThumbs->CtlChanged(true);
  }

  void* OnMsg(MSGDISPATCH) override {
    // These two messages depend on the page kind, so they are compared here and not in the switch.
    if (idMsg == m_kind.itemMsg) {
      MsgTo(m_pThumbs, MSG_ThumbAdd, mp);
      return IM_RTN_NOTHING;
    }
    if (idMsg == m_kind.created) return OnCreated(MPARMPTR(IMObject*));
    switch (idMsg) {
      case MSG_ThumbPicked:
        if (auto* style = MPARMPTR(IMObject*)) {
          // The document is given the id of the style, the thumbnail control the object itself.
          MsgTo(m_pDoc, m_kind.setCurId, MpU32(AsU32(style->Msg(MSG_DbId, 0))));
          m_pThumbs->Msg(MSG_ThumbSetCur, MpPtr(style));
          m_pThumbs->CtlChanged(true);
        }
        return IM_RTN_NOTHING;
      case MSG_ThumbRefresh:
        MsgTo(m_pDoc, MSG_DocFileInvalidate);
        return IM_RTN_NOTHING;
      case MSG_ThumbItemMouse:
        return OnItemMouse(MPARMPTR(const MSGS_ThumbItemMouse*));
      case MSG_CtlPopupSelDone:
        return OnPopup(MPARMPTR(const MSGS_CtlPopupSelDone*));
      case MSG_BtnNotify:
        return OnButton(MPARMPTR(const MSGS_BtnNotify*));
    }
    return IM_RTN_IGNORED;
  }

  void* OnItemMouse(const MSGS_ThumbItemMouse* r) {
    // Only a right button press on a thumbnail opens the menu; moves, releases and clicks on empty
    // space are dropped.
    if (!r || !r->item || !r->packet || r->packet->kind != MOUSE_RDOWN) return IM_RTN_NOTHING;
    POPUPFN make = PopupMaker();
    // The style under the mouse travels with the popup and is read back from data1 in OnPopup, so
    // no member has to remember it.
    IControl* p =
        make ? make(kPopupId, this, m_pThumbs, r->packet->x, r->packet->y, kStyleItems, r->item, nullptr)
             : nullptr;
    if (p) {
      const std::u16string title = RscText(kTxtContinue);
      p->Msg(MSG_CtlSetPopupTitle, MpPtr(title.c_str()));
      p->Msg(MSG_CtlUpdate, 0);
    }
    return IM_RTN_NOTHING;
  }

  void* OnPopup(const MSGS_CtlPopupSelDone* r) {
    if (!r) return IM_RTN_NOTHING;
    auto* style = static_cast<IMObject*>(r->data1);
    switch (r->choice) {
      case 1: {
        MSGS_EntCopy q{0, nullptr};
        auto* copy = style ? static_cast<IMObject*>(style->Msg(MSG_EntCopy, MpPtr(&q))) : nullptr;
        if (auto* name = static_cast<IStr*>(MsgTo(copy, MSG_EntGetNameStr))) {
          const std::u16string prefix = RscText(kTxtCopyOf);
          // The prefix goes in at position 0, in front of the name the copy took over, so the two
          // can be told apart in the list.
          name->StrInsert(prefix.c_str(), 0, static_cast<uint32_t>(prefix.size()));
        }
        Relist(copy);
        return IM_RTN_NOTHING;
      }
      case 2:
        MsgTo(style, MSG_ThumbEdit, MpPtr(static_cast<IMObject*>(this)));
        Relist(nullptr);
        return IM_RTN_NOTHING;
      case 3:
        return IM_RTN_NOTHING;
      case 4:
        // Only a result of 1 counts as deleted. The document then moves to its fallback style,
        // since the deleted one may have been current, and the style pointer is not used again. On
        // any other result the style is still there and is marked again.
        if (style && AsInt(style->Msg(m_kind.del, 0)) == 1) {
          MsgTo(m_pDoc, m_kind.setCurId, MpU32(AsU32(MsgTo(m_pDoc, m_kind.fallbackId))));
          Relist(static_cast<IMObject*>(MsgTo(m_pDoc, m_kind.getCur)));
        } else {
          Relist(style);
        }
        return IM_RTN_NOTHING;
      default:
        Relist(nullptr);
        return IM_RTN_NOTHING;
    }
  }

  void* OnButton(const MSGS_BtnNotify* b) {
    if (!b || !b->state || b->id != static_cast<int32_t>(m_kind.button)) return IM_RTN_NOTHING;
    const auto* pkt = static_cast<const MOUSEPKT*>(MsgSlot(hWinMgr, MSG_WMgrGetMousePkt));
    // A copy of its own, because it is handed on for the request and altered below. If there is no
    // mouse packet, a zeroed one takes its place.
    MOUSEPKT copy = pkt ? *pkt : MOUSEPKT{};
    MSGS_NewStyle q{this, &copy};
    MsgTo(m_pDoc, m_kind.newStyle, MpPtr(&q));
    // After the request the button receives a left button release made from the same packet, which
    // ends the press that started this.
    copy.kind = MOUSE_LUP;
    MsgTo(b->button, MSG_CtlMouse, MpPtr(&copy));
    return IM_RTN_NOTHING;
  }

  // Completes what OnButton began. The new style is made current and listed before its editor
  // opens, so its thumbnail exists when the editor reports changes to the control.
  void* OnCreated(IMObject* style) {
    if (!style) return IM_RTN_NOTHING;
    MsgTo(m_pDoc, m_kind.setCurId, MpU32(AsU32(style->Msg(MSG_DbId, 0))));
    Relist(style);
    style->Msg(MSG_ThumbEdit, MpPtr(static_cast<IMObject*>(m_pThumbs)));
    return IM_RTN_NOTHING;
  }

  const StylesKind& m_kind;
  // Null until the first activation, and afterwards too if the template has no such control;
  // Relist then does nothing.
  IControl* m_pThumbs = nullptr;
};

}  // namespace
}  // namespace dlgpeer

IPSPage* MakeFStylesPSPage(IDocFile* doc, IPSheetCtl* sheet) {
  auto* p = new (std::nothrow) dlgpeer::CStylesPSPage(dlgpeer::kFill, doc, sheet);
  return p ? p->AsPage() : nullptr;
}
IPSPage* MakeLStylesPSPage(IDocFile* doc, IPSheetCtl* sheet) {
  auto* p = new (std::nothrow) dlgpeer::CStylesPSPage(dlgpeer::kLineStyles, doc, sheet);
  return p ? p->AsPage() : nullptr;
}
