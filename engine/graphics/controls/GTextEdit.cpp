// The in-place text editor. Caret and selection live in a glyph-cell index
// over the editor's selection record; the text is the entity's own string,
// changed in place, with a copy kept for Esc. After every change the
// document redraws the running command's cursor, which shows the caret.
#include "tarne/GTextEdit.h"

#include <algorithm>
#include <new>

#include "graphics/entity/EntSendImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/DbEntity.h"
#include "tarnw.h"

using namespace entpeer;

namespace {

// Sent with MSG_DocFileDrawCsr as the running command followed by an extra pointer. The toolbar
// reads the same message through its own struct of this layout, so the two must change together.
struct DrawCsr {
  IMObject* cmd;
  void* extra;
};
static_assert(sizeof(DrawCsr) == 16);

// The character the text layout uses for its own soft breaks; an edited
// text never keeps one.
constexpr char16_t kLayoutMark = 0xF200;

// Key codes as they arrive in MSG_GTEKey, using the ASCII control characters: Ctrl+C is 3 because
// C is the third letter, and Ctrl+V is 22. Select-all has no case in ControlKey; OnKey offers it
// to the index first.
enum : uint32_t {
  kKeySelectAll = 1,
  kKeyCopy = 3,
  kKeyBackspace = 8,
  kKeyLineFeed = 10,
  kKeyEnter = 13,
  kKeyPrint = 16,
  kKeyPaste = 22,
  kKeyCut = 24,
  kKeyEsc = 27,
  kKeyDelete = 127,
};

// Borrows the entity and the text, but owns the saved copy and the index. m_nLength is maintained
// by hand beside every edit, so new code that changes the text must update it too, or Clamp will
// use a stale limit.
class CGTextEdit final : public IGTextEdit {
 public:
  CGTextEdit(IEntity* entity, IStr* text, bool singleLine)
      : m_pEntity(entity), m_pText(text), m_fSingleLine(singleLine ? 1 : 0) {
    if (m_pEntity) m_pDoc = static_cast<IMObject*>(m_pEntity->Msg(MSG_EntGetDoc, 0));
    // The copy is taken before line ends and layout marks are touched, so Esc brings back the
    // string as it was handed in. The length is measured after both changes, since either can
    // shorten the text.
    m_pSaved = MakeStr();
    if (m_pSaved) m_pSaved->StrSetStr(m_pText);
    m_pText->StrSetLineEnds(STR_LINEENDS_LF);
    m_pText->StrRemoveChar(kLayoutMark);
    m_nLength = static_cast<int32_t>(m_pText->StrLen());
    m_pIndex = MakeTxIndex(&m_sel);
    pgp[hTextEditPaint] = this;
  }

  ~CGTextEdit() override {
    // Another editor may have taken the slot since, so it is cleared only while it still names
    // this one.
    if (pgp[hTextEditPaint] == static_cast<IMObject*>(this)) pgp[hTextEditPaint] = nullptr;
    if (m_pSaved) m_pSaved->Release();
    if (m_pIndex) m_pIndex->Release();
  }

  bool Ready() const { return m_pSaved && m_pIndex; }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_GTEMouse:
        return RtnInt(OnMouse(MPARMPTR(MOUSEPKT*)));
      case MSG_GTEKey:
        return RtnInt(OnKey(static_cast<uint32_t>(mp & 0xFFFF)));
      case MSG_GTEDraw:
        return OnDraw(MPARMPTR(const MSGS_GTEDraw*));
      case MSG_GTESetText:
        return OnSetText(MPARMPTR(const MSGS_GTESetText*));
      case MSG_CtlDraw:
        DrawCursor();
        return IM_RTN_NOTHING;
    }
    return IM_RTN_IGNORED;
  }

 private:
  void DrawCursor() {
    if (!m_pDoc) return;
    DrawCsr r{pgp[hCurCmd], nullptr};
    m_pDoc->Msg(MSG_DocFileDrawCsr, MpPtr(&r));
  }

  // Tells the entity its text changed and forgets which processor filled the cells, so the next
  // OnDraw passes the index along again. Without that, clicks would be matched against the cells
  // of the old text.
  void Changed() {
    if (m_pEntity) m_pEntity->Msg(MSG_EntDataChanged, MpPtr(m_pText));
    m_pCellsDrawn = nullptr;
  }

  int32_t OnMouse(MOUSEPKT* p) {
    if (!p) return GTE_GOON;
    switch (p->kind) {
      case MOUSE_LDOWN:
        m_pCellsDrawn = nullptr;
        // Ties the cells to the processor under the cursor, then redraws before TxMouse runs, so
        // that the index can hold the cells of the view that was clicked.
        m_pCellProc = pgp[hCsrGDraw];
        DrawCursor();
        [[fallthrough]];
      case MOUSE_LDRAG:
        m_pIndex->TxMouse(p);
        DrawCursor();
        return GTE_GOON;
      case MOUSE_LUP:
        // The release that ends a double click is kept from the index, because it would replace
        // the select-all with a plain click.
        if (!m_fDblClick) m_pIndex->TxMouse(p);
        m_fDblClick = 0;
        DrawCursor();
        return GTE_GOON;
      case MOUSE_LDBLCLK:
        OnKey(kKeySelectAll);
        m_fDblClick = 1;
        return GTE_GOON;
      case MOUSE_RUP:
        return GTE_DONE;
    }
    return GTE_GOON;
  }

  int32_t OnKey(uint32_t key) {
    if (key == kKeyEsc) {
      if (m_pSaved) m_pText->StrSetStr(m_pSaved);
      m_nLength = static_cast<int32_t>(m_pText->StrLen());
      Changed();
      return GTE_CANCELLED;
    }
    if (key == kKeyEnter) {
      // Enter ends the edit unless the editor is multi-line and Shift is down; then it continues
      // as a line feed and is typed like any other character.
      if (m_fSingleLine || !AsBool(MsgSlot(hWinMgr, MSG_WMgrIsShiftDown))) return GTE_DONE;
      key = kKeyLineFeed;
    }
    // The order matters: the index gets the key first, then the clipboard and control keys, and
    // only what both decline is typed into the text.
    if (!m_pIndex->TxKey(key) && !ControlKey(key)) Type(key);
    DrawCursor();
    return GTE_GOON;
  }

  // The clipboard keys, printing, and three control keys that do nothing;
  // false for a key to be typed.
  bool ControlKey(uint32_t key) {
    switch (key) {
      case kKeyCopy:
        Copy();
        return true;
      case kKeyPaste:
        // Deleting first also clamps the selection and collapses it to one position, which Paste
        // relies on for its insertion point.
        DeleteSelection();
        Paste();
        Changed();
        return true;
      case kKeyCut:
        Copy();
        DeleteSelection();
        Changed();
        return true;
      case kKeyPrint: {
        MSGS_PrnPrintTextJob job{m_pText, u"Arial", 56};
        MsgSlot(hPrintMgrM, MSG_PrnPrintTextJob, MpPtr(&job));
        return true;
      }
      case 25:
      case 26:
      case kKeyEsc:
        return true;
    }
    return false;
  }

  // The index works directly on m_sel, so its values are brought into 0..m_nLength before they are
  // used as string offsets. With length 5, an end of 9 becomes 5.
  void Clamp() {
    m_sel.start = std::clamp(m_sel.start, 0, m_nLength);
    m_sel.end = std::clamp(m_sel.end, 0, m_nLength);
    m_sel.anchor = std::clamp(m_sel.anchor, 0, m_nLength);
  }

  void Copy() {
    Clamp();
    // A selection made backwards has start after end: start 7 and end 3 copy the four characters
    // from offset 3.
    const int32_t a = std::min(m_sel.start, m_sel.end), b = std::max(m_sel.start, m_sel.end);
    IStr* part = MakeStr();
    if (!part) return;
    if (b > a) part->StrSetN(m_pText->StrPtr() + a, static_cast<uint32_t>(b - a));
    part->StrSetLineEnds(STR_LINEENDS_CRLF);
    MsgSlot(hWinMgr, MSG_WMgrCopyText, MpPtr(part));
    part->Release();
  }

  // True when there was a selection to delete.
  bool DeleteSelection() {
    Clamp();
    const int32_t a = std::min(m_sel.start, m_sel.end), b = std::max(m_sel.start, m_sel.end);
    if (a == b) return false;
    m_pText->StrDelete(static_cast<uint32_t>(a), static_cast<uint32_t>(b - a));
    // All three positions collapse to the lower end. Selecting 6 back to 2 in a text of 10 leaves
    // the caret at 2 and a length of 6.
    m_sel = {a, a, a};
    m_nLength -= b - a;
    return true;
  }

  void Paste() {
    auto* clip = static_cast<IStr*>(MsgSlot(hWinMgr, MSG_WMgrPasteText));
    if (!clip) return;
    // Line ends are converted before counting, so n is what is really inserted: "a", CR, LF, "b"
    // counts as 3, not 4.
    clip->StrSetLineEnds(STR_LINEENDS_LF);
    clip->StrRemoveChar(kLayoutMark);
    const auto n = static_cast<int32_t>(clip->StrLen());
    if (n > 0 && m_pText->StrInsert(clip->StrPtr(), m_sel.end, static_cast<uint32_t>(n))) {
      m_nLength += n;
      m_sel.end += n;
      m_sel.start = m_sel.anchor = m_sel.end;
    }
    clip->Release();
  }

  void Type(uint32_t c) {
    // A deleted selection uses up Backspace or Delete, so neither removes a further character. Any
    // other key then goes in where the selection was.
    const bool deleted = DeleteSelection();
    if (c == kKeyBackspace) {
      if (!deleted && m_sel.end > 0) {
        --m_sel.end;
        m_sel.start = m_sel.anchor = m_sel.end;
        m_pText->StrDelete(static_cast<uint32_t>(m_sel.end), 1);
        --m_nLength;
      }
    } else if (c == kKeyDelete) {
      if (!deleted && m_sel.end < m_nLength) {
        m_pText->StrDelete(static_cast<uint32_t>(m_sel.end), 1);
        --m_nLength;
      }
    } else {
      const char16_t ch = c == kKeyEnter ? char16_t(kKeyLineFeed) : static_cast<char16_t>(c);
      if (m_pText->StrInsertChar(ch, m_sel.end)) {
        ++m_nLength;
        ++m_sel.end;
        m_sel.start = m_sel.anchor = m_sel.end;
      }
    }
    Changed();
  }

  void* OnDraw(const MSGS_GTEDraw* r) {
    if (!r || !r->proc) return RtnBool(false);
    IMObject* proc = r->proc;
    // The cells follow the processor the user clicked in; any other view of
    // the same text draws the caret without touching them.
    IMObject* cells = nullptr;
    // After a change only one draw receives the index; later draws get null until m_pCellsDrawn is
    // cleared. Before the first click any processor qualifies, afterwards only the clicked one.
    if (!m_pCellsDrawn && (!m_pCellProc || m_pCellProc == proc)) {
      cells = m_pIndex;
      m_pCellsDrawn = proc;
    }
    MSGS_GPTextBox box{r->font,      r->height,  r->text, r->corners, nullptr,
                       &m_sel.start, &m_sel.end, cells,   r->align,   0};
    return proc->Msg(MSG_GPTextBox, MpPtr(&box));
  }

  void* OnSetText(const MSGS_GTESetText* r) {
    if (!r || !r->text) return IM_RTN_NOTHING;
    m_pEntity = r->entity;
    m_pText = r->text;
    m_nLength = static_cast<int32_t>(m_pText->StrLen());
    // The selection carries over to the new string but is cut to its length: a caret at 12 in a
    // text of 8 moves to 8.
    Clamp();
    m_pCellsDrawn = nullptr;
    return IM_RTN_NOTHING;
  }

  IEntity* m_pEntity;
  IMObject* m_pDoc = nullptr;
  IStr* m_pText;
  IStr* m_pSaved = nullptr;
  ITxIndex* m_pIndex = nullptr;
  IMObject* m_pCellsDrawn = nullptr;  // compared only
  IMObject* m_pCellProc = nullptr;    // compared only
  int32_t m_nLength = 0;
  TXSELSPEC m_sel{0, 0, 0};
  // Set by a double click and cleared by the next left release.
  uint8_t m_fDblClick = 0;
  uint8_t m_fSingleLine;
};

}  // namespace

IGTextEdit* MakeGTextEdit(IEntity* entity, IStr* text, bool singleLine) {
  // The constructor uses the text without a check, so null is turned away here. The entity may be
  // null; the editor then has no document to redraw.
  if (!text) return nullptr;
  auto* e = new (std::nothrow) CGTextEdit(entity, text, singleLine);
  if (e && !e->Ready()) {
    e->Release();
    return nullptr;
  }
  return e;
}
