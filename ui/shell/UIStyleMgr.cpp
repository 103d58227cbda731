/*
 * Keeps the program's named UI styles and answers the messages that select, list, read and paint
 * with them. Built-in styles are built from row tables into records, which the tree m_styles finds
 * by name. Selecting a style aims the pointer tables m_parts and m_special at its record;
 * attribute reads, the scroll bar code and the drawing context m_drawing look parts up through
 * those tables. A record in use must therefore stay allocated until the tables point elsewhere.
 * Messages the switch does not know go on to m_drawing.
 */
#include <cstring>
#include <new>

#include "shell/ChildrenImpl.h"
#include "shell/MakersImpl.h"
#include "shell/UIStyleMgrImpl.h"
#include "tarnc/Metadata.h"
#include "tarnw/Control.h"
#include "tarnw/SessionMgr.h"
#include "tarnw/TreeList.h"
#include "tarnw/Window.h"

namespace {

// The two spare colour words of each special part, 11 to 16.
constexpr uint32_t kDarkExtras[UIS_SPECIALS][2] = {{0xFF404040u, 0xFF202020u}, {0xFF404040u, 0xFF202020u},
                                                   {0xFF404040u, 0xFF202020u}, {0xFF404040u, 0xFF202020u},
                                                   {0xFF404040u, 0xFF202020u}, {0xFF404040u, 0xFF202020u}};
constexpr uint32_t kLightBlueExtras[UIS_SPECIALS][2] = {
    {0xFF404040u, 0xFF202020u}, {0xFF404040u, 0xFF202020u}, {0xFF404040u, 0xFF202020u},
    {0xFF404040u, 0xFF202020u}, {0xFF404040u, 0xFF202020u}, {0xFFFFFFFFu, 0xFFFFEEE2u}};

IMObject* UIStyleMgrSys() { return pgp[hSystemM]; }

UISTYLEREC* AllocStyle() {
  IMObject* sys = UIStyleMgrSys();
  return sys ? static_cast<UISTYLEREC*>(sys->Msg(MSG_SysAlloc, sizeof(UISTYLEREC))) : nullptr;
}

void FreeStyle(void* style) {
  if (style)
    if (IMObject* sys = UIStyleMgrSys()) sys->Msg(MSG_SysFree, MpPtr(style));
}

// Answers the session's own string object, not a copy, which is how OnSelect and OnEntDataChanged
// write the chosen name into the settings.
IStr* SessionStyleName() {
  IMObject* sess = pgp[hSessionMgr];
  auto* rec = sess ? static_cast<SESSSETTINGS*>(sess->Msg(MSG_SessGetSettings, 0)) : nullptr;
  return rec ? rec->uiStyleName : nullptr;
}

IMObject* MakeUIStyleMgrObj() { return MakeUIStyleMgr(); }
const shell::WinMgrMaker kUIStyleMgrMaker(hUIStyleMgr, &MakeUIStyleMgrObj);

}  // namespace

namespace uistyle {

// Fills out row by row while uses counts the writes to each part and state. After a failure the
// record may be partly filled, so the caller has to discard it, as AddBuiltIn does.
bool BuildStyle(const UISTYLEROW* rows, size_t count, const uint32_t (*extras)[2], UISTYLEREC* out) {
  std::memset(out, 0, sizeof *out);
  int uses[UIS_FIRST_SPECIAL + UIS_SPECIALS][UIS_STATES] = {};
  for (size_t i = 0; i < count; ++i) {
    const UISTYLEROW& r = rows[i];
    UISTYLEPART part;
    static_assert(sizeof part == sizeof r.words);
    std::memcpy(&part, r.words, sizeof part);
    // A special part has one record and no states: r.states is ignored and the write is counted in
    // slot 0.
    if (r.part >= UIS_FIRST_SPECIAL && r.part < UIS_FIRST_SPECIAL + UIS_SPECIALS) {
      UISTYLESPECIAL& s = out->special[r.part - UIS_FIRST_SPECIAL];
      s.part = part;
      s.extra[0] = extras[r.part - UIS_FIRST_SPECIAL][0];
      s.extra[1] = extras[r.part - UIS_FIRST_SPECIAL][1];
      ++uses[r.part][0];
    } else if (r.part >= 0 && r.part < UIS_ELEMENTS) {
      // One row can serve several states: a mask of 5 has bits 0 and 2 set, so the same record
      // goes to states 0 and 2.
      for (int st = 0; st < UIS_STATES; ++st)
        if (r.states & (1u << st)) {
          out->element[r.part][st] = part;
          ++uses[r.part][st];
        }
    } else {
      return false;
    }
  }
  // Special parts are checked in slot 0 alone; their other slots stay zero and would fail the
  // test.
  for (int p = 0; p < UIS_FIRST_SPECIAL + UIS_SPECIALS; ++p)
    for (int st = 0; st < (p < UIS_ELEMENTS ? UIS_STATES : 1); ++st)
      if (uses[p][st] != 1) return false;
  return true;
}

}  // namespace uistyle

IMObject* MakeUIStyleMgr() {
  auto* m = new (std::nothrow) CUIStyleMgr();
  if (m) pgp[hUIStyleMgr] = m;
  return m;
}

// The tree and the name string must exist before AddBuiltIn and OnSelect use them. "Default" and
// "Dark Gradients" share their rows but get a record each, because the destructor frees one record
// per name and a shared one would be freed twice.
CUIStyleMgr::CUIStyleMgr() {
  m_styles = MakeNameTree();
  m_name = MakeStr();
  AddBuiltIn(u"Default", uistyle::kDarkRows, uistyle::kDarkRowCount, kDarkExtras);
  AddBuiltIn(u"Dark Gradients", uistyle::kDarkRows, uistyle::kDarkRowCount, kDarkExtras);
  AddBuiltIn(u"Light Blue", uistyle::kLightBlueRows, uistyle::kLightBlueRowCount, kLightBlueExtras);
  OnSelect(u"Dark Gradients");
}

// The records are freed while the tree can still list them. The global slot is cleared only if it
// still holds this manager, so another one stored there keeps its place.
CUIStyleMgr::~CUIStyleMgr() {
  if (m_styles) {
    const uint32_t n = m_styles->NameCount();
    for (uint32_t i = 0; i < n; ++i) FreeStyle(m_styles->NameValueAt(i));
    m_styles->Release();
  }
  if (m_name) m_name->Release();
  if (m_path) m_path->Release();
  if (pgp[hUIStyleMgr] == this) pgp[hUIStyleMgr] = nullptr;
}

// OnAdd takes the record over or frees it, so rec must not be used after that call. A table that
// BuildStyle rejects leaves its name out of the tree.
void CUIStyleMgr::AddBuiltIn(const char16_t* name, const uistyle::UISTYLEROW* rows, size_t count,
                             const uint32_t (*extras)[2]) {
  UISTYLEREC* rec = AllocStyle();
  if (!rec) return;
  if (!uistyle::BuildStyle(rows, count, extras, rec)) {
    FreeStyle(rec);
    return;
  }
  MSGS_UIStyleAdd add{name, rec};
  OnAdd(&add);
}

void* CUIStyleMgr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_UIStyleGetName:
      return OnGetName();
    case MSG_UIStyleFileName:
    case MSG_UIStyleFileName2:
      return OnFileName();
    case MSG_UIStyleAdd:
      return OnAdd(MPARMPTR(const MSGS_UIStyleAdd*));
    case MSG_UIStyleRedrawAll:
      return OnRedrawAll();
    case MSG_UIStyleFillList:
      return OnFillList(MPARMPTR(IMObject*));
    case MSG_UIStyleSelect:
      return OnSelect(MPARMPTR(const char16_t*));
    case MSG_UIStyleGetAttr:
      return OnGetAttr(MPARMPTR(const MSGS_UIStyleGetAttr*));
    case MSG_UIStyleDrawChildren:
      return OnDrawChildren(MPARMPTR(const MSGS_UIStyleDrawChildren*));
    case MSG_UIStyleScrollBar:
      return OnScrollBar(MPARMPTR(const MSGS_UIStyleScrollBar*));
    case MSG_UIStyleScrollHit:
      return OnScrollHit(MPARMPTR(const MSGS_UIStyleScrollHit*));
    case MSG_EntDataChanged:
      return OnEntDataChanged(MPARMPTR(void*));
    case MSG_MDMHasProps:
      return RtnInt(1);
    default: {
      bool handled = false;
      void* answer = m_drawing.Msg(idMsg, mp, &handled);
      return handled ? answer : nullptr;
    }
  }
}

// The PartLookup of m_drawing, with the manager as owner. It reads the pointer tables at each
// call, so the drawing context follows a style change without being told. Element 8 in state 4 is
// at index 8 * UIS_STATES + 4; special parts ignore the state.
const UISTYLEPART* CUIStyleMgr::PartOf(void* self, int32_t element, int32_t state) {
  auto* mgr = static_cast<CUIStyleMgr*>(self);
  if (element >= UIS_FIRST_SPECIAL && element < UIS_FIRST_SPECIAL + UIS_SPECIALS)
    return mgr->m_special[element - UIS_FIRST_SPECIAL] ? &mgr->m_special[element - UIS_FIRST_SPECIAL]->part
                                                       : nullptr;
  if (element < 0 || element >= UIS_ELEMENTS || state < 0 || state >= UIS_STATES) return nullptr;
  return mgr->m_parts[element * UIS_STATES + state];
}

void* CUIStyleMgr::OnGetName() {
  const char16_t* p = m_name ? m_name->StrPtr() : nullptr;
  return const_cast<char16_t*>(p ? p : u"");
}

// Leaves the path in m_path for FilePath to read; the answer itself is null. The session's name
// wins over the manager's own, and "Default" serves when both are empty. "Light Blue" gives
// "%RscPath/Light Blue.uistyle" before expansion.
void* CUIStyleMgr::OnFileName() {
  IStr* path = MakeStr(u"%RscPath/");
  if (!path) return nullptr;
  IStr* sess = SessionStyleName();
  if (sess && sess->StrLen()) {
    path->StrAppendStr(sess);
  } else if (m_name && m_name->StrLen()) {
    path->StrAppendStr(m_name);
  } else {
    path->StrAppend(u"Default");
  }
  path->StrAppend(u".uistyle");
  path->StrExpandPath();
  if (m_path) m_path->Release();
  m_path = path;
  return nullptr;
}

void* CUIStyleMgr::OnAdd(const MSGS_UIStyleAdd* r) {
  if (!r || !r->style) return nullptr;
  // The manager owns the record from here, even when it cannot keep it.
  if (!r->name || !m_styles) {
    FreeStyle(r->style);
    return nullptr;
  }
  // Looked up before NameAdd, after which the name leads to the new record.
  void* old = m_styles->NameFind(r->name);
  if (reinterpret_cast<uintptr_t>(m_styles->NameAdd(r->name, r->style)) == NAME_REFUSED) {
    FreeStyle(r->style);
    return nullptr;
  }
  // A style added again under its name replaces the record; the parts in use
  // move to the new one so that nothing points into freed memory.
  if (old && old != r->style) {
    if (m_parts[0] == &static_cast<UISTYLEREC*>(old)->element[0][0]) PointAt(r->style);
    FreeStyle(old);
  }
  return nullptr;
}

void* CUIStyleMgr::OnRedrawAll() {
  auto* list = GPObj<IDbObject>(hControlList);
  if (!list) return nullptr;
  IDbObject* end = list->DbSLEnd();
  if (!end) return nullptr;
  for (IDbObject* p = list->DbFirstSL(); p && p != end; p = p->DbNextMain()) {
    if (AsBool(p->Msg(MSG_WinIsClosed, 0))) continue;
    p->Msg(MSG_WinDraw, 0);
    p->Msg(MSG_CtlRefresh, 0);
  }
  return nullptr;
}

void* CUIStyleMgr::OnFillList(IMObject* list) {
  m_list = list;
  if (!list || !m_styles) return nullptr;
  list->Msg(MSG_TreeClear, 0);
  const uint32_t n = m_styles->NameCount();
  for (uint32_t i = 0; i < n; ++i) {
    MSGS_TreeAddItem item{m_styles->NameAt(i), nullptr, nullptr, 0, 1};
    list->Msg(MSG_TreeAddItem, MpPtr(&item));
  }
  const int32_t at = AsInt(list->Msg(MSG_TreeFindText, MpPtr(m_name ? m_name->StrPtr() : u"")));
  list->Msg(MSG_TreeSetSel, static_cast<MPPTR>(static_cast<uint32_t>(at)));
  return nullptr;
}

void* CUIStyleMgr::OnSelect(const char16_t* name) {
  if (!name || !m_name) return nullptr;
  // The caller may pass the pointer that OnGetName answered; the string is then not set from its
  // own buffer.
  if (name != m_name->StrPtr()) m_name->StrSet(name);
  if (IStr* sess = SessionStyleName()) sess->StrSetStr(m_name);
  auto* rec = m_styles ? static_cast<UISTYLEREC*>(m_styles->NameFind(m_name->StrPtr())) : nullptr;
  if (!rec) return nullptr;
  // The tables move before the redraw, so that the windows paint with the new parts.
  PointAt(rec);
  Msg(MSG_UIStyleRedrawAll, 0);
  return nullptr;
}

// Fills both tables whole from a single record. OnAdd relies on this when it compares m_parts[0]
// alone to learn whether a record is in use.
void CUIStyleMgr::PointAt(UISTYLEREC* rec) {
  for (int i = 0; i < UIS_SPECIALS; ++i) m_special[i] = &rec->special[i];
  for (int e = 0; e < UIS_ELEMENTS; ++e)
    for (int s = 0; s < UIS_STATES; ++s) m_parts[e * UIS_STATES + s] = &rec->element[e][s];
}

void* CUIStyleMgr::OnGetAttr(const MSGS_UIStyleGetAttr* r) {
  if (!r) return nullptr;
  const UISTYLEPART* part = nullptr;
  if (r->element >= UIS_FIRST_SPECIAL && r->element < UIS_FIRST_SPECIAL + UIS_SPECIALS) {
    part = m_special[r->element - UIS_FIRST_SPECIAL] ? &m_special[r->element - UIS_FIRST_SPECIAL]->part
                                                     : nullptr;
  } else if (r->element >= 0 && r->element < UIS_ELEMENTS && r->state >= 0 && r->state < UIS_STATES) {
    part = m_parts[r->element * UIS_STATES + r->state];
  }
  if (!part) return nullptr;
  switch (r->attribute) {
    case 0:
      return RtnU32(part->textColour);
    case 1:
      return RtnU32(part->lineColour);
    case 2:
      return RtnU32(part->borderColour);
    case 3:
      return RtnU32(part->colour1);
    case 4:
      return RtnU32(part->colour2);
    default:
      return nullptr;
  }
}

// The change may be reported by the member's address or by the string object itself. Only the
// session's name follows; the parts in use wait for OnSelect.
void* CUIStyleMgr::OnEntDataChanged(void* field) {
  if (field == &m_name || field == m_name)
    if (IStr* sess = SessionStyleName()) sess->StrSetStr(m_name);
  return nullptr;
}

// The children of a styled panel paint themselves over the style's back.
void* CUIStyleMgr::OnDrawChildren(const MSGS_UIStyleDrawChildren* r) {
  if (!r || !r->control) return nullptr;
  auto* draw = static_cast<IMObject*>(r->control->Msg(MSG_CtlGetDraw, 0));
  auto* image = draw ? static_cast<IMObject*>(draw->Msg(MSG_DrawGetImage, 0)) : nullptr;
  // The children draw through the style too: its drawing context comes back
  // as it was once they are done.
  const uistyle::CStyleDraw context = m_drawing;
  if (image && r->rect) {
    // What lies inside the style's margins is kept as the children's
    // background, and the image shows nothing half drawn.
    RECT inner = *r->rect;
    // The message works on the local copy, so the caller's rectangle stays as it was. It is
    // handled by m_drawing, which is why the context is copied before it.
    MSGS_UIStyleDrawChildren shrink{r->control, &inner};
    Msg(MSG_UIStyleShrinkRect, MpPtr(&shrink));
    draw->Msg(MSG_DrawSaveRect, MpPtr(&inner));
    image->Msg(MSG_ImgLockPaint, 0);
  }
  static_cast<IDbObject*>(r->control)->DbSendImmediate(MSG_CtlDraw, nullptr);
  if (image && r->rect) image->Msg(MSG_ImgUnlockPaint, 0);
  // A rectangle pointer aimed at m_own is good again here: the copy kept the address inside
  // m_drawing, and the contents of m_own come back with it.
  m_drawing = context;
  return nullptr;
}
