// The tooltip, notify-list, link-reference, tag and tool-bar attributes.
#include <algorithm>

#include "graphics/entity/EntSendImpl.h"
#include "graphics/entity/EntityImpl.h"
#include "tarnc/MsgSend.h"

using namespace entpeer;

namespace entimpl {
namespace {

// Both names compare without regard to case; null matches only null.
bool SameText(const char16_t* a, const char16_t* b) {
  // When either pointer is null, comparing the two pointers gives true only if both are null, and
  // the loop below never reads through a null.
  if (!a || !b) return a == b;
  for (;; ++a, ++b) {
    char16_t x = *a, y = *b;
    // Only the letters A to Z are folded, by adding 32, so u'A' (65) becomes u'a' (97). An
    // accented capital still differs from its small letter.
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    // The difference is tested before the end. When one text is shorter, its zero meets a letter
    // of the other and the loop stops there, so neither pointer runs past its end. A zero that
    // gets to the next line ends both texts.
    if (x != y) return false;
    if (!x) return true;
  }
}

// A missing string object and a null text both become an empty text, so callers can compare, write
// or print the result without a null test.
const char16_t* AtrTypesPtr(IStr* s) {
  const char16_t* t = s ? s->StrPtr() : nullptr;
  return t ? t : u"";
}

// Opens the object edit dialog on the attribute through its document.
void EditThrough(IMObject* doc, IMObject* obj) {
  // The request lives in this stack frame, so its address is good only until MsgTo returns.
  MSGS_DocFileEditEntity r{nullptr, obj};
  MsgTo(doc, MSG_DocFileEditEntity, MpPtr(&r));
}

}  // namespace

// ---------------------------------------------------------------------------
// Tooltip

CAtrTooltip::CAtrTooltip(IEntity* owner) : CAtrBase(owner, DBATR_TOOLTIP) {}

void* CAtrTooltip::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_AtrSetText:
      m_text->StrSet(MPARMPTR(const char16_t*));
      return IM_RTN_NOTHING;
    case MSG_AtrGetText:
      return const_cast<char16_t*>(AtrTypesPtr(m_text.get()));
    case MSG_AtrTextStr:
      return m_text.get();
    case MSG_AtrShowTooltip:
      return OnShowTooltip(MPARMPTR(const MSGS_AtrShowTooltip*));
    // MSG_AtrGetData returns no data here: it opens the editor. The TOOLTIP; command in
    // CDbEntity::OnDfltScriptText relies on this.
    case MSG_AtrGetData:
      return OnEdit();
  }
  MSGFWDBASE(CAtrBase);
}

void* CAtrTooltip::OnShowTooltip(const MSGS_AtrShowTooltip* r) {
  if (!r) return RtnBool(false);
  // The tip is placed off the point asked for by 12 in x and 23 in y: a request at (100, 200)
  // gives (112, 223).
  MakeTooltip(r->window, r->x + 12, r->y + 23, AtrTypesPtr(m_text.get()));
  return RtnBool(true);
}

void* CAtrTooltip::OnEdit() {
  EditThrough(OwnerDoc(), this);
  return IM_RTN_NOTHING;
}

void CAtrTooltip::WriteBody(std::vector<uint8_t>& b) { PutText(b, m_text.get()); }

// The text is scanned into a local first, so a failed read returns false and leaves the old
// tooltip in place.
bool CAtrTooltip::ReadBody(CBDScan& scan) {
  std::u16string text;
  if (!ScanText(scan, &text)) return false;
  m_text->StrSet(text.c_str());
  return true;
}

CAtrBase* CAtrTooltip::MakeCopy(IEntity* parent) {
  auto* c = new (std::nothrow) CAtrTooltip(parent);
  // The text is set only once Ok() has confirmed the copy. The caller gets null when the
  // allocation failed, and otherwise the copy as it stands.
  if (c && c->Ok()) c->m_text->StrSet(AtrTypesPtr(m_text.get()));
  return c;
}

void CAtrTooltip::ListLine(IStr* out) {
  AppendListLine(out, 1100, u"Tooltip: %1\n", u"s", AtrTypesPtr(m_text.get()));
}

void CAtrTooltip::ReportInner(MDPARM* p, IMetadata* svc) {
  Report(p, svc, u"tooltip", &m_text.p, ENTDATA_STG);
}

// ---------------------------------------------------------------------------
// Notify list

CAtrNotify::CAtrNotify(IEntity* owner) : CAtrBase(owner, DBATR_NOTIFY) { m_ids.reserve(16); }

void* CAtrNotify::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntAddLinkedObjs:
      return OnAddLinked(MPARMPTR(IMObject*));
    // For both data messages the parameter is the object id itself, not a pointer to a record:
    // MSG_AtrSetData adds the id and MSG_AtrGetData takes it out.
    case MSG_AtrSetData:
      return OnAdd(static_cast<uint32_t>(mp));
    case MSG_AtrGetData:
      return OnRemove(static_cast<uint32_t>(mp));
    case MSG_AtrGetEvent:
      return OnDispatch(MPARMPTR(const MSGS_AtrDispatch*));
  }
  MSGFWDBASE(CAtrBase);
}

void* CAtrNotify::OnAdd(uint32_t id) {
  // An id that is already listed is not added again, and new ids go to the end, so dispatch
  // follows the order of adding.
  if (std::find(m_ids.begin(), m_ids.end(), id) == m_ids.end()) m_ids.push_back(id);
  return IM_RTN_NOTHING;
}

void* CAtrNotify::OnRemove(uint32_t id) {
  auto it = std::find(m_ids.begin(), m_ids.end(), id);
  // Removing an id that is not listed does nothing. A list emptied here stays on its entity; only
  // OnDispatch takes an empty list out.
  if (it != m_ids.end()) m_ids.erase(it);
  return IM_RTN_NOTHING;
}

void* CAtrNotify::OnAddLinked(IMObject* selSet) {
  IMObject* doc = OwnerDoc();
  if (!doc || !selSet) return IM_RTN_NOTHING;
  // Ids that the document no longer finds are passed over but stay in the list, since pruning is
  // left to OnDispatch.
  for (uint32_t id : m_ids)
    if (auto* o = static_cast<IMObject*>(doc->Msg(MSG_IdxGet, MpU32(id)))) selSet->Msg(MSG_SSAdd, MpPtr(o));
  return IM_RTN_NOTHING;
}

// Every listed object that the document still holds hears the message;
// the ids of objects that are gone leave the list. An emptied list leaves
// its entity.
void* CAtrNotify::OnDispatch(const MSGS_AtrDispatch* r) {
  if (!r) return IM_RTN_NOTHING;
  IMObject* doc = OwnerDoc();
  AddRef();  // a follower's answer may take the list out of its entity
  size_t i = 0;
  // The number of steps is fixed at the start, so ids that followers add while they answer cannot
  // prolong the loop. The size is tested again each time because a follower may also shorten the
  // list. With ids 5, 7, 9 and 7 gone, the three steps call 5, erase 7 and call 9, which leaves 5,
  // 9.
  for (size_t steps = m_ids.size(); steps > 0 && i < m_ids.size(); --steps) {
    auto* o = doc ? static_cast<IMObject*>(doc->Msg(MSG_IdxGet, MpU32(m_ids[i]))) : nullptr;
    if (o) {
      o->Msg(r->msg, MpPtr(r->arg));
      ++i;
    } else {
      // Erasing moves the next id into position i, so i is not advanced here; advancing it would
      // skip that id.
      m_ids.erase(m_ids.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  if (m_ids.empty() && m_pParent) {
    // The entity's list held the list's one reference.
    IDbObject* self = this;
    // The list leaves its entity while m_pParent is still set. The Release after it gives up the
    // reference the entity's list held, and the AddRef above keeps this object alive until the
    // final Release.
    self->DbRemove();
    m_pParent = nullptr;
    Release();
  }
  // This balances the AddRef above and may destroy the object, so no member may be used after it.
  Release();
  return IM_RTN_NOTHING;
}

void CAtrNotify::WriteBody(std::vector<uint8_t>& b) {
  // The count goes first because ReadBody needs it to know how many ids follow. Three ids take 4 +
  // 12 = 16 bytes.
  PutU32(b, static_cast<uint32_t>(m_ids.size()));
  for (uint32_t id : m_ids) PutU32(b, id);
}

bool CAtrNotify::ReadBody(CBDScan& scan) {
  const uint32_t count = scan.Read32();
  // The size is checked before anything is reserved, so a damaged count cannot ask for a huge
  // block. The product is taken in 64 bits: in 32 bits a count of 0x40000001 would wrap round to 4
  // bytes and pass.
  if (scan.Failed() || !scan.Need(uint64_t(count) * 4)) return false;
  std::vector<uint32_t> ids;
  ids.reserve(count);
  for (uint32_t k = 0; k < count; ++k) ids.push_back(scan.Read32());
  if (scan.Failed()) return false;
  // The ids replace the old list only after every read has succeeded.
  m_ids = std::move(ids);
  return true;
}

CAtrBase* CAtrNotify::MakeCopy(IEntity* parent) {
  auto* c = new (std::nothrow) CAtrNotify(parent);
  // The ids are copied as they are, so the copy's followers are the same objects as the
  // original's.
  if (c) c->m_ids = m_ids;
  return c;
}

void CAtrNotify::ListLine(IStr* out) {
  AppendListLine(out, 1101, u"Notify list: %1 objects:", u"i", static_cast<int>(m_ids.size()));
  for (uint32_t id : m_ids) AppendListLine(out, 1102, u" %1", u"i", static_cast<int>(id));
  // Neither the heading nor the ids carry a line end, so the whole list stands on one line and is
  // closed here.
  if (out) out->StrAppendLF();
}

void CAtrNotify::ReportInner(MDPARM* p, IMetadata* svc) {
  // The loop variable is a reference so that Report gets the address of the element in m_ids. Such
  // an address is good only until the vector grows or shrinks.
  for (uint32_t& id : m_ids) Report(p, svc, u"object_id", &id, ENTDATA_ENTID, MDF_RO);
}

// ---------------------------------------------------------------------------
// Link reference

namespace {
// This table and the one below run in parallel: the name at position k belongs to the value at
// position k. A new type must go into both at the same position, before the -1 that ends the loop
// in ListLine.
constexpr char16_t kRefTypeNames[] = u"Pt_at_t\0Org_Pt\0Mid_Pt\0Mid_Pt\0Cen_Pt\0Length\0Link_Pt\0";
constexpr int32_t kRefTypeValues[] = {0, 12, 13, 14, 15, 16, 18, -1};
}  // namespace

CAtrLinkRef::CAtrLinkRef(IEntity* owner) : CAtrBase(owner, DBATR_LINKREF) {}

void* CAtrLinkRef::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_AtrNotifyDataChanged:
      return OnReevaluate();
    case MSG_AtrSetData:
      if (auto* r = MPARMPTR(const MSGS_AtrSetLink*)) SetLink(r->link, r->useId);
      return IM_RTN_NOTHING;
    case MSG_AtrGetData:
      // The parameter is the use id being asked for, and null tells the caller that this link
      // serves another use. The answer points into this attribute, so it is good only while the
      // attribute lives.
      return static_cast<uint32_t>(mp) == m_useId ? &m_link : nullptr;
    case MSG_AtrGetEvent:
      return static_cast<uint32_t>(mp) == m_useId ? &m_link.pt : nullptr;
    case MSG_AtrExecute:
      return OnExecute();
  }
  MSGFWDBASE(CAtrBase);
}

void CAtrLinkRef::SetLink(const LINKID* link, uint32_t useId) {
  // A null link changes only the use id and keeps the link already stored.
  if (link) m_link = *link;
  m_useId = useId;
}

IMObject* CAtrLinkRef::Target() {
  IMObject* doc = OwnerDoc();
  // An object id of 0 means that nothing is linked, so the document is not asked.
  if (!doc || m_link.objId == 0) return nullptr;
  return static_cast<IMObject*>(doc->Msg(MSG_IdxGet, MpU32(m_link.objId)));
}

void* CAtrLinkRef::OnReevaluate() {
  if (IMObject* target = Target()) {
    // The request carries the addresses of the link's own fields, so a point the target writes
    // through it lands directly in m_link. When the target is not found, the last known point
    // stays.
    MSGS_EntGetInfo q{static_cast<int32_t>(m_link.code), &m_link.arg, &m_link.pt};
    target->Msg(MSG_EntGetInfo, MpPtr(&q));
  }
  return IM_RTN_NOTHING;
}

void* CAtrLinkRef::OnExecute() {
  if (IMObject* target = Target()) MakeAtrNotify(AsEntity(target), static_cast<IMObject*>(m_pParent));
  return IM_RTN_NOTHING;
}

void CAtrLinkRef::WriteBody(std::vector<uint8_t>& b) {
  PutU32(b, m_useId);
  PutU32(b, m_link.objId);
  PutU32(b, m_link.code);
  for (double v : {m_link.arg.x, m_link.arg.y, m_link.arg.z, m_link.pt.x, m_link.pt.y, m_link.pt.z})
    PutDouble(b, v);
}

bool CAtrLinkRef::ReadBody(CBDScan& scan) {
  const uint32_t useId = scan.Read32();
  LINKID l{};
  l.objId = scan.Read32();
  l.code = scan.Read32();
  for (double* v : {&l.arg.x, &l.arg.y, &l.arg.z, &l.pt.x, &l.pt.y, &l.pt.z}) *v = scan.ReadDouble();
  // One test covers all the reads above. Nothing has been stored by then, so a short record leaves
  // the old link whole.
  if (scan.Failed()) return false;
  m_useId = useId;
  m_link = l;
  return true;
}

CAtrBase* CAtrLinkRef::MakeCopy(IEntity* parent) {
  auto* c = new (std::nothrow) CAtrLinkRef(parent);
  if (c) c->SetLink(&m_link, m_useId);
  return c;
}

void CAtrLinkRef::ListLine(IStr* out) {
  const char16_t* name = u"";
  for (int k = 0; kRefTypeValues[k] >= 0; ++k) {
    const char16_t* n = kRefTypeNames;
    // The names lie end to end, each closed by a zero, so k names are stepped over to reach the
    // one at k. Code 12 is at position 1: one name is skipped and n stands on "Org_Pt". A code
    // that is not in the table, such as 17, leaves the name empty.
    for (int j = 0; j < k; ++j)
      while (*n++) {
      }
    if (static_cast<uint32_t>(kRefTypeValues[k]) == m_link.code) {
      name = n;
      break;
    }
  }
  AppendListLine(out, 1103, u"Link reference %1 to %2 (%3) at %4: %5\n", u"iiszz", static_cast<int>(m_useId),
                 static_cast<int>(m_link.objId), name, &m_link.arg, &m_link.pt);
}

void CAtrLinkRef::ReportInner(MDPARM* p, IMetadata* svc) {
  const char16_t* label = RscLabel(815, u"reference type");
  Report(p, svc, u"useid", &m_useId, ENTDATA_UINT);
  // The target's id is reported read-only, unlike the other fields of the link.
  Report(p, svc, u"refid", &m_link.objId, ENTDATA_ENTID, MDF_RO);
  Report(p, svc, u"reftype", &m_link.code, ENTDATA_ENUM, 0, kRefTypeNames, kRefTypeValues, label);
  Report(p, svc, u"linkref", &m_link.arg, ENTDATA_GPOINT3D);
  Report(p, svc, u"refpt", &m_link.pt, ENTDATA_GPOINT3D);
}

// ---------------------------------------------------------------------------
// Tag

CAtrTag::CAtrTag(IEntity* owner) : CAtrBase(owner, DBATR_TAG) {}

void* CAtrTag::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_AtrSetText:
      m_name->StrSet(MPARMPTR(const char16_t*));
      return IM_RTN_NOTHING;
    case MSG_AtrGetText:
      return const_cast<char16_t*>(AtrTypesPtr(m_name.get()));
    case MSG_AtrTextStr:
      return m_name.get();
    case MSG_AtrGetData:
      EditThrough(OwnerDoc(), this);
      return IM_RTN_NOTHING;
    // For a tag this message stores the value. MSG_AtrExecute gives back the value's text and
    // MSG_AtrEdit its string object, while the text messages above serve the name.
    case MSG_AtrGetEvent:
      m_value->StrSet(MPARMPTR(const char16_t*));
      return IM_RTN_NOTHING;
    case MSG_AtrExecute:
      return const_cast<char16_t*>(AtrTypesPtr(m_value.get()));
    case MSG_AtrEdit:
      return m_value.get();
    case MSG_AtrMatch:
      return OnMatch(MPARMPTR(const MSGS_AtrMatch*));
  }
  MSGFWDBASE(CAtrBase);
}

void* CAtrTag::OnMatch(const MSGS_AtrMatch* r) {
  if (!r || !SameText(r->name, AtrTypesPtr(m_name.get()))) return RtnBool(false);
  // A request without a value matches on the name alone. A tag Color = Red matches "color" with no
  // value or with "RED", but not with "blue".
  return RtnBool(!r->value || SameText(r->value, AtrTypesPtr(m_value.get())));
}

void CAtrTag::WriteBody(std::vector<uint8_t>& b) {
  PutText(b, m_name.get());
  PutU8(b, m_flag);
  PutText(b, m_value.get());
}

bool CAtrTag::ReadBody(CBDScan& scan) {
  std::u16string name, value;
  if (!ScanText(scan, &name)) return false;
  const uint8_t flag = scan.Read8();
  // The body holds the name, one flag byte and the value, in the order WriteBody puts them. The
  // members are set only after all three have been read.
  if (scan.Failed() || !ScanText(scan, &value)) return false;
  m_name->StrSet(name.c_str());
  m_value->StrSet(value.c_str());
  m_flag = flag;
  return true;
}

CAtrBase* CAtrTag::MakeCopy(IEntity* parent) {
  auto* c = new (std::nothrow) CAtrTag(parent);
  if (c && c->Ok()) {
    c->m_name->StrSet(AtrTypesPtr(m_name.get()));
    c->m_value->StrSet(AtrTypesPtr(m_value.get()));
  }
  return c;
}

void CAtrTag::ListLine(IStr* out) {
  AppendListLine(out, 1105, u"Tag %1 = %2\n", u"ss", AtrTypesPtr(m_name.get()), AtrTypesPtr(m_value.get()));
}

void CAtrTag::ReportInner(MDPARM* p, IMetadata* svc) {
  Report(p, svc, u"tag", &m_name.p, ENTDATA_STG);
  Report(p, svc, u"value", &m_value.p, ENTDATA_STG);
}

// ---------------------------------------------------------------------------
// Tool bar

CAtrToolbar::CAtrToolbar(IEntity* owner) : CAtrBase(owner, DBATR_TOOLBAR) {}

void* CAtrToolbar::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_AtrSetText:
      m_name->StrSet(MPARMPTR(const char16_t*));
      return IM_RTN_NOTHING;
    case MSG_AtrGetText:
      return const_cast<char16_t*>(AtrTypesPtr(m_name.get()));
    case MSG_AtrTextStr:
      return m_name.get();
    case MSG_AtrGetData:
      EditThrough(OwnerDoc(), this);
      return IM_RTN_NOTHING;
    case MSG_AtrMatch:
      return OnMatch(MPARMPTR(const MSGS_AtrMatch*));
  }
  MSGFWDBASE(CAtrBase);
}

void* CAtrToolbar::OnMatch(const MSGS_AtrMatch* r) {
  // A tool bar answers a match as if it were a tag named "toolbar" whose value is its own name.
  // Unlike CAtrTag, it needs a value: a request without one does not match.
  if (!r || !r->value || !SameText(r->name, u"toolbar")) return RtnBool(false);
  return RtnBool(SameText(r->value, AtrTypesPtr(m_name.get())));
}

void CAtrToolbar::WriteBody(std::vector<uint8_t>& b) {
  // ReadBody reads this byte and drops it. It has to stay in both methods, or the name and sizes
  // after it would be read one byte off.
  PutU8(b, 0);
  PutText(b, m_name.get());
  PutU32(b, m_width);
  PutU32(b, m_height);
}

bool CAtrToolbar::ReadBody(CBDScan& scan) {
  std::u16string name;
  scan.Read8();
  if (scan.Failed() || !ScanText(scan, &name)) return false;
  const uint32_t w = scan.Read32();
  const uint32_t h = scan.Read32();
  // The name and both sizes are taken over together, after the last read has succeeded.
  if (scan.Failed()) return false;
  m_name->StrSet(name.c_str());
  m_width = w;
  m_height = h;
  return true;
}

CAtrBase* CAtrToolbar::MakeCopy(IEntity* parent) {
  auto* c = new (std::nothrow) CAtrToolbar(parent);
  if (c && c->Ok()) {
    c->m_name->StrSet(AtrTypesPtr(m_name.get()));
    c->m_width = m_width;
    c->m_height = m_height;
  }
  return c;
}

void CAtrToolbar::ListLine(IStr* out) {
  AppendListLine(out, 1106, u"Toolbar %1 (%2 x %3)\n", u"sii", AtrTypesPtr(m_name.get()),
                 static_cast<int>(m_width), static_cast<int>(m_height));
}

void CAtrToolbar::ReportInner(MDPARM* p, IMetadata* svc) {
  Report(p, svc, u"name", &m_name.p, ENTDATA_STG);
  Report(p, svc, u"window_width", &m_width, ENTDATA_UINT);
  Report(p, svc, u"window_height", &m_height, ENTDATA_UINT);
}

}  // namespace entimpl
