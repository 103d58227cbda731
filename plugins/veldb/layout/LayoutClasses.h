// What the page-layout objects, shapes and links share: their class codes
// and record types, their rows of identity (label, menu, attribute-list
// name), the message ids only they answer, the record helpers of their
// bodies and the object commands they take from popup menus.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "doc/DocFileMsgs.h"
#include "entities/VelClasses.h"
#include "entities/VelEntity.h"
#include "file/FileFormat.h"
#include "file/RecWriter.h"
#include "tarnc/ScriptMgr.h"
#include "veldb/DrawingIds.h"

namespace veldb {

// The identity row of a class of this family (the drawing entities' table
// holds the geometric classes only).
const VelClassInfo* FindLayoutClass(uint32_t code);
template <uint32_t Code>
const VelClassInfo* LayoutClassOf() {
  static const VelClassInfo* const info = FindLayoutClass(Code);
  return info;
}

enum : MSGID {
  MSG_EntEditText = MSG_EntTextEdit,
  MSG_EntHasContents = 2604,
  MSG_EntClearText = MSG_EntStartTextEdit,
  MSG_DayDataGetRange = 2906,
  MSG_DayDataSetRange = 2907,
  MSG_DayDataContains = 2908,
  MSG_EntHasPoint = MSG_EntGetLinkPt,
  MSG_XLinkFetchIcon = 4890,
  MSG_XLinkFetchImage = 4891,
  MSG_PrnPrintPage = 27412,
  MSG_PrnSetPageNum = 27413,
  MSG_PrnNextPage = 27414,
};

// The colour role of the text colour.
inline constexpr int32_t kRoleTextL = 3;

// A record text of a body (UTF-16 from version 40, 8-bit below).
inline bool ReadText(CBDScan& c, uint32_t version, std::u16string* s) { return ReadRecStr(c, version, s); }
inline int64_t TextSize(uint32_t version, std::u16string_view s) {
  return static_cast<int64_t>(RecStrSize(version, s));
}
inline uint8_t ReadFlag(CBDScan& c) { return c.Read8() != 0 ? 1 : 0; }

// An object command: the keyword up to and including its first ';' and the
// argument up to the next ';' or the end. Both grow with the text, so a
// long page title reaches the book whole.
struct ObjCommand {
  std::u16string keyword;
  std::u16string argument;
};
ObjCommand SplitObjCommand(const char16_t* text);
// Case-blind comparison of texts (ASCII letters and the Latin-1 ones).
bool SameTextNoCase(std::u16string_view a, std::u16string_view b);
// The index of the keyword in a list, -1 when absent.
int FindKeyword(std::u16string_view keyword, std::initializer_list<const char16_t*> list);

// A string object the class owns, reported to the attribute lists.
class OwnedStr {
 public:
  OwnedStr() : m_s(MakeStr()) {}
  ~OwnedStr() {
    if (m_s) m_s->Release();
  }
  OwnedStr(const OwnedStr&) = delete;
  OwnedStr& operator=(const OwnedStr&) = delete;
  IStr* Obj() { return m_s; }
  IStr** Field() { return &m_s; }
  std::u16string Get() const {
    const char16_t* p = m_s ? m_s->StrPtr() : nullptr;
    return p ? std::u16string(p) : std::u16string();
  }
  void Set(std::u16string_view t) {
    if (m_s) m_s->StrSet(std::u16string(t).c_str());
  }

 private:
  IStr* m_s;
};

// Shows a tooltip with the text at (x + 12, y + 23) of the hovered control
// and answers it; null for an empty text.
IControl* ShowTooltipAt(const CTLHOVER* hover, const std::u16string& text);

// A dropped object takes the receiver's document.
void TakeDoc(IMObject* o, IDocFile* doc);

// The objects of a sub-list that count: not erased and not attributes.
template <class F>
void ForEachChild(IDbObject* parent, F&& f) {
  IDbObject* end = parent->DbSLEnd();
  for (IDbObject* o = parent->DbFirstSL(); o && o != end; o = o->DbNextMain()) {
    if (o->DbIsErased() || AsU32(o->Msg(MSG_DbOType, 0)) < DBOT_LISTED) continue;
    if (!f(o)) return;
  }
}

}  // namespace veldb
