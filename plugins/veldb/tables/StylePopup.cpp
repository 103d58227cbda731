#include "tables/StylePopup.h"

#include <string_view>

#include "tarnc/GlobalPtrs.h"
#include "tarnc/RscMgr.h"
#include "tarnc/SystemM.h"

namespace veldb {

namespace {

// The item list's buffer, as the system allocator hands it out.
constexpr size_t kListBytes = 4096;
constexpr size_t kListUnits = kListBytes / sizeof(char16_t);

// What each text reads in a run without the framework's resource pack.
struct BuiltInText {
  uint32_t id;
  const char16_t* text;
};
constexpr BuiltInText kBuiltIn[] = {
    {467, u"Continue"},         {470, u"Brush Fill"},       {471, u"Hatch Fill"},
    {472, u"Bitmap Fill"},      {473, u"Symbol Fill"},      {474, u"ACAD Hatch Fill"},
    {475, u"Gradient Fill"},    {477, u"Hollow (No Fill)"}, {478, u"Solid Fill"},
    {479, u"(New Fill Style)"}, {480, u"(New Line Style)"}, {540, u"Bitmap Pattern"},
    {541, u"Segment Lengths"},
};

// A text of the framework's resource table.
std::u16string_view FrameworkText(uint32_t id) {
  if (const char16_t* t = RscTextOr(RscId(0, id), nullptr)) return t;
  for (const BuiltInText& b : kBuiltIn)
    if (b.id == id) return b.text;
  return {};
}

IMObject* System() { return pgp[hSystemM]; }

}  // namespace

NewStylePopupFn& NewStylePopupMaker() {
  static NewStylePopupFn make = &MakePopupSelR;
  return make;
}

CNewStylePopup::~CNewStylePopup() { Drop(); }

void CNewStylePopup::Drop() {
  if (m_popup) {
    // Ended, the popup answers no more and lets go of the list's texts.
    m_popup->Msg(MSG_CtlEndPopup, 0);
    m_popup->Release();
    m_popup = nullptr;
  }
  if (m_items) {
    if (IMObject* sys = System()) sys->Msg(MSG_SysFree, MpPtr(m_items));
    m_items = nullptr;
  }
  if (m_requester) m_requester->Release();
  m_requester = nullptr;
}

void CNewStylePopup::Open(IMObject* owner, const MSGS_NewStyle* request) {
  // A popup left open (or closed without an answer) gives way to this one.
  Drop();
  IMObject* sys = System();
  auto* list = sys ? static_cast<char16_t*>(sys->Msg(MSG_SysAlloc, MpU32(kListBytes))) : nullptr;
  if (!list) return;
  // The texts one after the other, each with its zero, and an empty text
  // to end the list; a text that does not fit ends it early.
  size_t at = 0;
  for (size_t i = 0; i < m_menu.count; ++i) {
    const std::u16string_view t = FrameworkText(m_menu.items[i]);
    if (t.empty() || at + t.size() + 2 > kListUnits) break;
    t.copy(list + at, t.size());
    at += t.size();
    list[at++] = 0;
  }
  list[at] = 0;
  m_items = list;
  m_requester = request ? request->requester : nullptr;
  if (m_requester) m_requester->AddRef();
  const MOUSEPKT* event = request ? request->event : nullptr;
  NewStylePopupFn make = NewStylePopupMaker();
  IControl* popup = make ? make(kNewStylePopupId, owner, event ? event->window : nullptr,
                                event ? event->x : 0, event ? event->y : 0, list, m_requester, list)
                         : nullptr;
  if (!popup) return;
  popup->AddRef();
  m_popup = popup;
  const std::u16string title(FrameworkText(kNewStyleTitleText));
  popup->Msg(MSG_CtlSetPopupTitle, MpPtr(title.c_str()));
  popup->Msg(MSG_CtlUpdate, 0);
}

void CNewStylePopup::Answer(const MSGS_CtlPopupSelDone* r,
                            const std::function<IMObject*(int32_t, const char16_t*)>& add) {
  if (!r || !m_items || r->data2 != m_items) return;
  const int32_t item = r->choice;
  const bool known = item >= 0 && static_cast<size_t>(item) <= m_menu.count;
  const int32_t kind = known && item > 0 ? m_menu.kinds[item - 1] : -1;
  // Holds the requester past the list's end.
  const MRef<IMObject> requester = MRef<IMObject>::Share(m_requester);
  IMObject* made = nullptr;
  if (kind >= 0) {
    const std::u16string name(FrameworkText(m_menu.nameText));
    made = add(kind, name.c_str());
  }
  Drop();
  if (known && (item == 0 || kind >= 0) && requester) requester->Msg(m_menu.created, MpPtr(made));
}

}  // namespace veldb
