// The reports of the interface commands: counts by record type, one line
// per entity, and the raw listing of a document's object chain.
#include <cstdio>
#include <string>

#include "commands/iface/IfaceImpl.h"
#include "tarnc/MsgSend.h"
#include "tarne/Attributes.h"
#include "tarne/DbEntity.h"

namespace iface {

// Decimal digits are plain ASCII, so each char widens to one char16_t.
std::u16string Dec(uint64_t v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

bool WriteReport(const char16_t* name, const std::u16string& text) {
  auto* svc = GPObj<IServices>(hServices);
  IStr* s = MakeStr();
  if (!svc || !s) {
    if (s) s->Release();
    return false;
  }
  s->StrSet(text.c_str());
  char16_t path[SVC_MAX_PATH] = {};
  const std::u16string want = std::u16string(u"%Documents/") + name;
  svc->SvcExpandPath(path, want.c_str());
  // Forces an end on a path that fills the whole buffer.
  path[SVC_MAX_PATH - 1] = 0;
  // An empty path, or one still starting with a percent sign because it was not expanded, fails
  // before anything is written.
  const bool ok = path[0] && path[0] != u'%' && svc->SvcWriteTextFile(path, s);
  s->Release();
  if (!ok) return false;
  // The request points into the local path buffer, which lasts only until this function returns.
  // The result of opening is not checked: true means the text was written.
  MSGS_DMgrOpenDoc r{path, nullptr, 1};
  MsgSlot(hDocMgr, MSG_DMgrOpenDoc, MpPtr(&r));
  return true;
}

void Counter::AddOne(IMObject* entity, bool unselect) {
  // The mask keeps the index inside the 65536-entry tables; a type of 0x10005 counts as 5.
  const uint32_t type = static_cast<IDbObject*>(entity)->DbOType() & 0xFFFFu;
  ++m_counts[type];
  if (const auto* label = static_cast<const char16_t*>(entity->Msg(MSG_EntClassLabel, 0)))
    m_labels[type] = label;
  if (unselect) entity->Msg(MSG_DbSetSelected, MpBool(false));
}

// The entity passed in is counted even if erased. Below it, an erased object is skipped with
// everything under it. The loop stays on one level, as the recursion handles deeper lists.
void Counter::Add(IMObject* entity, bool unselect, bool nested) {
  if (!entity) return;
  AddOne(entity, unselect);
  if (!nested) return;
  auto* db = static_cast<IDbObject*>(entity);
  if (!db->DbHasSL()) return;
  IDbObject* end = db->DbSLEnd();
  for (IDbObject* o = db->DbFirstSL(); o && o != end; o = o->DbNextMain())
    if (!o->DbIsErased()) Add(o, unselect, true);
}

std::u16string Counter::Report() const {
  std::u16string out;
  uint64_t total = 0;
  // Starts at 1, so type 0 appears neither as a line nor in the total. Three of type 4 and two of
  // type 9 give two lines, then a total of 5.
  for (uint32_t t = 1; t < 65536; ++t) {
    if (!m_counts[t]) continue;
    total += m_counts[t];
    out += m_labels[t] + u" = " + std::u16string(Dec(m_counts[t])) + u"\n";
  }
  out += u"Total = " + Dec(total) + u"\n\n";
  return out;
}

namespace {

std::u16string Hex(const void* p) {
  char b[32];
  std::snprintf(b, sizeof(b), "%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
  return std::u16string(b, b + std::char_traits<char>::length(b));
}

}  // namespace

// The start object itself is not listed, and a null start gives an empty text. The indent holds
// two characters for each open sub-list.
std::u16string ListChain(IDbObject* start) {
  std::u16string out, indent;
  if (!start) return out;
  IDbObject* end = start->DbSLEnd();
  for (IDbObject* o = start->DbNext(); o && o != end; o = o->DbNext()) {
    out += u"\n";
    switch (o->DbOType()) {
      case 0: {
        const auto* name = static_cast<const char16_t*>(o->Msg(MSG_DbListName, 0));
        out += u"\n" + indent + u"DBLIST = " + Hex(o) + u",  Name=" + (name ? name : u"");
        break;
      }
      case 2:
        // Shortened before printing, so the end marker lines up with the object that owns the
        // list. The size check covers an end with no open list.
        if (indent.size() >= 2) indent.erase(0, 2);
        out += indent + u"SLEnd = " + Hex(o);
        break;
      case 3:
        out += indent + u"Scan Marker = " + Hex(o) + u" ";
        break;
      default: {
        out += indent + u"Entity=" + Hex(o) + u" ID=" + Dec(o->DbId()) + u" ";
        if (o->DbIsErased()) out += u"ERASED: ";
        const char16_t* what = nullptr;
        if (const uint32_t atr = o->DbGetAtrType())
          what = static_cast<const char16_t*>(o->Msg(MSG_AtrKindName, 0));
        else
          what = static_cast<const char16_t*>(o->Msg(MSG_EntClassLabel, 0));
        if (what) out += what;
      }
    }
    if (const char16_t* id = o->DbIdText(); id && id[0]) out += std::u16string(u"  ") + id;
    // Grows after the owner's line is written: an owner at indent 0 has its children at 2, and
    // their end marker returns to 0.
    if (o->DbOType() != 2 && o->DbHasSL()) indent += u"| ";
  }
  out += u"\n";
  return out;
}

}  // namespace iface
