// Stand-ins for control kinds the framework does not make yet.
#include <new>

#include "controls/dialogs/StandInImpl.h"
#include "tarnw/Button.h"
#include "tarnw/Container.h"
#include "tarnw/Dialog.h"
#include "tarnw/Draw.h"
#include "tarnw/MakeMgr.h"
#include "tarnw/WinMgr.h"

namespace {

// Edits keep at most this many units.
constexpr size_t kEditMax = 4095;

struct STANDINROW {
  const char16_t* keyword;
  STANDINKIND kind;
  const char16_t* probe;  // a line the real factory accepts
};

constexpr STANDINROW kRows[] = {
    {u"LABEL2", STANDIN_LABEL, u"LABEL2,-1,PARENT,0,0,1,1,0,\"\",NONE\nEND\n"},
    {u"EDIT", STANDIN_EDIT, u"EDIT,-1,PARENT,0,0,1,1,0,\"\"\nEND\n"},
    {u"IMAGE", STANDIN_IMAGE, u"IMAGE,-1,PARENT,0,0,1,1,0,\"\",NONE\nEND\n"},
    {u"MLTEXT", STANDIN_MLTEXT, u"MLTEXT,-1,PARENT,0,0,1,1,0\nEND\n"},
    {u"COMBOBOX", STANDIN_COMBO, u"COMBOBOX,-1,PARENT,0,0,1,1,0,100\nEND\n"},
    {u"GROUPBOX", STANDIN_GROUP, u"GROUPBOX,-1,PARENT,0,0,1,1,0,\"\"\nEND\n"},
    {u"SLIDER2", STANDIN_SLIDER, u"SLIDER2,-1,PARENT,0,0,1,1,0,255,128\nEND\n"},
    {u"SLIDER", STANDIN_SLIDER1, u"SLIDER,-1,PARENT,0,0,1,1,0,255,128\nEND\n"},
};

// The slider messages the colour dialogs send.
enum : MSGID {
  kSliderSetMax = 19201,
  kSliderSetPos = 19202,
  kSliderGetMax = 19203,
  kSliderGetPos = 19204,
  kSliderMoving = 19205,
  kSliderReleased = 19206,
  kSliderSetThumbColor = 19207,
};
// Goes with kSliderMoving and kSliderReleased. It lives on the stack of SliderTell, so a receiver
// must copy what it wants to keep.
struct SLIDERNOTE {
  int32_t id;
  IControl* slider;
};

// Template line: id, location, then whatever the real kind reads; a quoted
// text, when there is one, is the stand-in's text.
IControl* MakeStandIn(const char16_t** cursor, IControl** parent, STANDINKIND kind) {
  IServices* svc = GPObj<IServices>(hServices);
  if (!svc || !cursor || !*cursor) return nullptr;
  // *cursor moves only after the control was made; until then p holds the place and q tries the
  // optional values. A slider line going on with 100,40 gives maximum 100 and position 40; without
  // numbers 255 and 128 stay. What is left of the line is skipped, so words that only the real
  // kind reads do not matter.
  const char16_t* p = *cursor;
  int32_t id = 0;
  CTRLLOC loc{};
  if (!MakeScanHead(&p, &id, &loc)) return nullptr;
  char16_t text[SVC_MAX_TOKEN] = {};
  const char16_t* q = p;
  int32_t max = 255, pos = 128;
  const bool slider = kind == STANDIN_SLIDER || kind == STANDIN_SLIDER1;
  if (slider) {
    if (svc->SvcScanInt(&q, &max, nullptr)) svc->SvcScanInt(&q, &pos, nullptr);
    p = q;
  } else if (svc->SvcScanQuoted(&q, text, nullptr)) {
    p = q;
  }
  while (*p && *p != u'\r' && *p != u'\n') ++p;
  auto* c = new (std::nothrow) CDlgStandIn(parent ? *parent : nullptr, static_cast<uint32_t>(id), kind, text);
  if (!c) return nullptr;
  c->Ctl()->CtlSetLoc(&loc);
  if (slider) c->SetRange(max, pos);
  *cursor = p;
  return c->Ctl();
}

// Gives each kind a function of its own, since a factory is called with cursor and parent only and
// could not be told the kind.
template <STANDINKIND K>
IControl* MakeKind(const char16_t** cursor, IControl** parent) {
  return MakeStandIn(cursor, parent, K);
}

// Indexed by row.kind, so the entries must stand in the order of the STANDINKIND values.
constexpr TPLFACTORY kFactories[] = {
    MakeKind<STANDIN_LABEL>, MakeKind<STANDIN_EDIT>,  MakeKind<STANDIN_IMAGE>,  MakeKind<STANDIN_MLTEXT>,
    MakeKind<STANDIN_COMBO>, MakeKind<STANDIN_GROUP>, MakeKind<STANDIN_SLIDER>, MakeKind<STANDIN_SLIDER1>};

}  // namespace

void DlgEnsureStandIns() {
  IMObject* make = pgp[hMakeMgr];
  if (!make) return;
  IControl* box = MakeContainer(static_cast<IControl*>(nullptr), 0u);
  if (!box) return;
  for (const STANDINROW& row : kRows) {
    MSGS_MakeFromTemplate t{box, row.probe};
    if (make->Msg(MSG_MakeFromTemplate, MpPtr(&t))) continue;
    MSGS_MakeRegister r{0, row.keyword, kFactories[row.kind]};
    make->Msg(MSG_MakeRegister, MpPtr(&r));
  }
  box->Release();
}

CDlgStandIn::CDlgStandIn(IControl* parent, uint32_t id, STANDINKIND kind, const char16_t* text)
    : CControl(parent, id), m_kind(kind), m_text(text ? text : u"") {
  // Only this kind makes a string object. MSG_MLGetText hands it out without adding a reference;
  // the destructor releases it.
  if (kind == STANDIN_MLTEXT) m_pML = MakeStr(text ? text : u"");
  m_clr4 = 0xFFFFFFFFu;
}

CDlgStandIn::~CDlgStandIn() {
  if (m_pML) m_pML->Release();
}

void* CDlgStandIn::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DbOType:
      return RtnU32(m_kind == STANDIN_EDIT ? 0x3000Au : CTLTYPE_BASE);
    case dlgpeer::MSG_LblSetText:
    case dlgpeer::MSG_EditSetText:
      // Null counts as empty, and longer text is cut to the same limit that OnKey keeps while
      // typing.
      m_text = mp ? MPARMPTR(const char16_t*) : u"";
      if (m_text.size() > kEditMax) m_text.resize(kEditMax);
      if (idMsg == dlgpeer::MSG_LblSetText) Ctl()->CtlChanged(true);
      return IM_RTN_NOTHING;
    case dlgpeer::MSG_LblGetText:
    case dlgpeer::MSG_EditGetText:
      // Points into m_text, so it is good only until the text changes or the control is destroyed.
      return const_cast<char16_t*>(m_text.c_str());
    case dlgpeer::MSG_MLGetText:
      return m_pML;
    case MSG_BtnSetImage:
      m_pImage = MPARMPTR(IImage*);
      return IM_RTN_NOTHING;
    case MSG_CtlTakesFocus:
      return RtnBool(m_kind == STANDIN_EDIT);
    case MSG_CtlKey:
      return OnKey(static_cast<uint32_t>(mp) & 0xFFFFu);
    case MSG_CtlMouse:
      if (m_kind == STANDIN_SLIDER || m_kind == STANDIN_SLIDER1)
        return OnSliderMouse(MPARMPTR(const MOUSEPKT*));
      return OnMouse(MPARMPTR(const MOUSEPKT*));
    case kSliderSetMax:
    case kSliderSetPos: {
      // Both setters share this code and answer the value they replace: setting a maximum of 100
      // over 255 returns 255.
      int32_t& field = idMsg == kSliderSetMax ? m_nMax : m_nPos;
      const int32_t old = field;
      field = MPARMINT;
      Ctl()->CtlChanged(true);
      return RtnInt(old);
    }
    case kSliderGetMax:
      return RtnInt(m_nMax);
    case kSliderGetPos:
      return RtnInt(m_nPos);
    case kSliderSetThumbColor:
      m_thumb = static_cast<uint32_t>(mp);
      return IM_RTN_NOTHING;
    case MSG_CtlDraw:
      return OnDrawStandIn();
    case MSG_TreeAddItem:
      return OnAddItem(MPARMPTR(const MSGS_TreeAddItem*));
    case MSG_TreeClear:
      m_items.clear();
      m_nSel = -1;
      return IM_RTN_NOTHING;
    case MSG_TreeSetSel:
      return OnSetSel(MPARMINT);
    case MSG_TreeGetSel:
      return RtnInt(m_nSel);
    case MSG_TreeGetItem: {
      const int32_t i = MPARMINT;
      return (i >= 0 && static_cast<size_t>(i) < m_items.size()) ? m_items[static_cast<size_t>(i)].user
                                                                 : nullptr;
    }
  }
  MSGFWDBASE(CControl);
}

void CDlgStandIn::Commit() {
  if (!m_pNotify) return;
  // The text is lent, not copied: r points into m_text and is gone when the message returns.
  dlgpeer::MSGS_EditCommit r{m_text.c_str(), Ctl()};
  m_pNotify->Msg(dlgpeer::MSG_EditCommit, MpPtr(&r));
}

// Only edits handle keys here. Control codes below 32, Delete and codes from 0xF000 up go to the
// base, while 65 appends "A". In a full edit a further character is taken but not added, and
// Backspace removes one UTF-16 unit.
void* CDlgStandIn::OnKey(uint32_t key) {
  if (m_kind != STANDIN_EDIT) return CControl::Msg(MSG_CtlKey, key);
  switch (key) {
    case KEY_ENTER:
      Commit();
      return RtnBool(true);
    case KEY_TAB:
      Ctl()->CtlReqDlgTab();
      return RtnBool(true);
    case KEY_BACK:
      if (!m_text.empty()) m_text.pop_back();
      break;
    default:
      if (key < 32 || key == KEY_DELETE || key >= 0xF000) return CControl::Msg(MSG_CtlKey, key);
      if (m_text.size() < kEditMax) m_text.push_back(static_cast<char16_t>(key));
      break;
  }
  Ctl()->CtlChanged(true);
  return RtnBool(true);
}

// Only a left press matters here. It gives an edit the focus and moves a combo on by one entry,
// wrapping round: with three entries, -1 (none) goes to 0 and 2 goes back to 0. The notify target
// then gets the new index.
void* CDlgStandIn::OnMouse(const MOUSEPKT* p) {
  if (!p || p->kind != MOUSE_LDOWN) return CControl::Msg(MSG_CtlMouse, MpPtr(p));
  if (m_kind == STANDIN_EDIT) {
    if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetFocusCtl, MpPtr(this));
  } else if (m_kind == STANDIN_COMBO && !m_items.empty()) {
    // Each press picks the next entry.
    OnSetSel(static_cast<int32_t>((static_cast<size_t>(m_nSel + 1)) % m_items.size()));
    if (m_pNotify) {
      MSGS_ItemChoice r{static_cast<int32_t>(m_nId), Ctl(), m_nSel};
      m_pNotify->Msg(MSG_TreeSelected, MpPtr(&r));
    }
  }
  return IM_RTN_NOTHING;
}

// The thumb follows the pointer along the groove, bottom 0 to top largest.
void CDlgStandIn::SliderFollow(int32_t y) {
  const RECT r = m_rcOuter;
  const int32_t span = r.bottom - r.top;
  if (span <= 0) return;
  // With top 100, bottom 300 and maximum 255, a pointer at y 200 gives 100 * 255 / 200 = 127. The
  // product is formed in 64 bits so that a large maximum cannot overflow it, and the result is
  // clamped because a captured pointer can leave the groove.
  int32_t v = static_cast<int32_t>(static_cast<int64_t>(r.bottom - y) * m_nMax / span);
  m_nPos = v < 0 ? 0 : (v > m_nMax ? m_nMax : v);
}

void CDlgStandIn::SliderTell(MSGID id) {
  if (!m_pNotify) return;
  SLIDERNOTE n{static_cast<int32_t>(m_nId), Ctl()};
  m_pNotify->Msg(id, MpPtr(&n));
}

// The press captures the mouse, so that the drag and the release still arrive when the pointer is
// outside the slider. A drag or release without a press seen here is ignored.
void* CDlgStandIn::OnSliderMouse(const MOUSEPKT* p) {
  if (!p) return IM_RTN_NOTHING;
  IMObject* wm = pgp[hWinMgr];
  switch (p->kind) {
    case MOUSE_LDOWN:
      m_fDragging = true;
      if (wm) wm->Msg(MSG_WMgrCaptureCtl, MpPtr(this));
      SliderTell(kSliderMoving);
      SliderFollow(p->y);
      break;
    case MOUSE_LDRAG:
      if (!m_fDragging) return IM_RTN_NOTHING;
      SliderFollow(p->y);
      SliderTell(kSliderMoving);
      break;
    case MOUSE_LUP:
      if (!m_fDragging) return IM_RTN_NOTHING;
      m_fDragging = false;
      SliderFollow(p->y);
      SliderTell(kSliderReleased);
      if (wm) wm->Msg(MSG_WMgrCaptureCtl, 0);
      break;
    default:
      return CControl::Msg(MSG_CtlMouse, MpPtr(p));
  }
  Ctl()->CtlChanged(true);
  return IM_RTN_NOTHING;
}

void* CDlgStandIn::OnAddItem(const MSGS_TreeAddItem* r) {
  if (!r) return RtnInt(-1);
  // Levels show as two spaces each, so level 2 puts four before the text; a negative level counts
  // as 0. The indent is part of the stored text, so a combo shows it when the entry is chosen.
  std::u16string t(static_cast<size_t>(r->level > 0 ? r->level * 2 : 0), u' ');
  t += r->text ? r->text : u"";
  m_items.push_back({std::move(t), r->value});
  return RtnInt(static_cast<int32_t>(m_items.size() - 1));
}

// An index out of range clears the selection to -1. A combo also copies the entry's text into
// m_text, which is what gets drawn and returned. No notice is sent from here; OnMouse sends one
// after a press.
void* CDlgStandIn::OnSetSel(int32_t index) {
  m_nSel = (index >= 0 && static_cast<size_t>(index) < m_items.size()) ? index : -1;
  if (m_kind == STANDIN_COMBO) m_text = m_nSel >= 0 ? m_items[static_cast<size_t>(m_nSel)].text : u"";
  Ctl()->CtlChanged(true);
  return IM_RTN_NOTHING;
}

void* CDlgStandIn::OnDrawStandIn() {
  auto* d = static_cast<IDraw*>(m_pDraw);
  if (!m_fShown || !m_fLocated || !d) return IM_RTN_NOTHING;
  const RECT r = m_rcOuter;
  const bool boxed = m_kind == STANDIN_EDIT || m_kind == STANDIN_COMBO || m_kind == STANDIN_MLTEXT;
  if (boxed) {
    d->SetFillColor(0xFFFFFFFFu);
    d->FillRect(r.left, r.top, r.right, r.bottom);
    d->SetPenColor(m_fHighlighted ? 0xFFD07010u : 0xFF808080u);
    d->Msg(MSG_DrawRect, MpPtr(&r));
  } else if (m_kind == STANDIN_GROUP) {
    d->SetPenColor(0xFF808080u);
    // The frame starts 8 below the top, so that the caption, drawn from the top edge, sits across
    // its upper line.
    const RECT f{r.left, r.top + 8, r.right, r.bottom};
    d->Msg(MSG_DrawRect, MpPtr(&f));
  }
  if (m_kind == STANDIN_SLIDER || m_kind == STANDIN_SLIDER1) {
    const int32_t cx = (r.left + r.right) / 2;
    d->SetFillColor(0xFFC0C0C0u);
    d->FillRect(cx - 2, r.top, cx + 2, r.bottom);
    const int32_t span = r.bottom - r.top;
    // The reverse of SliderFollow: with top 100, bottom 300, position 128 and maximum 255, the
    // thumb is centred at 300 - 200 * 128 / 255 = 200. A maximum of 0 puts it at the bottom
    // instead of dividing by zero.
    const int32_t y =
        m_nMax > 0 ? r.bottom - static_cast<int32_t>(static_cast<int64_t>(span) * m_nPos / m_nMax) : r.bottom;
    d->SetFillColor(m_thumb);
    d->FillRect(r.left, y - 4, r.right, y + 4);
    return IM_RTN_NOTHING;
  }
  if (m_kind == STANDIN_IMAGE) {
    if (m_pImage) {
      MSGS_DrawImageIn di{m_pImage, &r};
      d->Msg(MSG_DrawImageFit, MpPtr(&di));
    }
    return IM_RTN_NOTHING;
  }
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(dlgpeer::MSG_WMgrSelectUIFont, MpPtr(d));
  d->SetTextColor(0xFF000000u);
  // The multi-line kind draws from its string object, so changes made through the pointer it hands
  // out show at the next draw; the other kinds that get here draw m_text.
  const char16_t* text = m_kind == STANDIN_MLTEXT ? (m_pML ? m_pML->StrPtr() : u"") : m_text.c_str();
  const RECT in{r.left + 4, r.top + (m_kind == STANDIN_GROUP ? 0 : 3), r.right - 4, r.bottom - 2};
  MSGS_DrawTextRun t{&in, text ? text : u""};
  d->Msg(MSG_DrawTextRun, MpPtr(&t));
  return IM_RTN_NOTHING;
}
