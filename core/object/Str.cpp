// The string object: storage, dispatch, copies and the serialised form.
#include <cstring>
#include <new>

#include "object/ArrayImpl.h"
#include "object/StrAllocImpl.h"
#include "object/StrImpl.h"
#include "tarnc/StrSized.h"

// Holds 16-bit text in one growable buffer and works on it by messages. The capacity counts the
// closing zero, the length does not, and m_nPos is a position within the text. Msg answers an id
// itself, passes it to a handler, or offers it to the message families in turn. Changes to the
// text go through the ...Units methods, which make room with Reserve, write, and finish with
// SetLen, which sets the zero. A source inside the string's own buffer takes a separate path,
// because growing may move that buffer. The factories at the end build on Make and release the
// string again when filling it fails.
uint32_t StrLen16(const char16_t* p) {
  if (!p) return 0;
  const char16_t* e = p;
  while (*e) ++e;
  return static_cast<uint32_t>(e - p);
}

CStr* CStr::Make() {
  auto* s = new (std::nothrow) CStr;
  if (!s) return nullptr;
  s->Clear();
  // Clear returns nothing, so a missing buffer is the sign that its reserve failed.
  if (!s->m_pText) {
    delete s;
    return nullptr;
  }
  return s;
}

CStr* CStr::Make(uint32_t cap) {
  auto* s = new (std::nothrow) CStr;
  if (!s) return nullptr;
  // The capacity is taken exactly as given and must be at least 1, because Resize writes a zero
  // into a new buffer.
  if (!s->Resize(cap)) {
    delete s;
    return nullptr;
  }
  return s;
}

CStr::~CStr() { StrMemFree(m_pText); }

bool CStr::Resize(uint32_t cap) {
  void* p = StrMemRealloc(m_pText, static_cast<size_t>(cap) * sizeof(char16_t));
  if (!p) return false;
  // A new block has no contents yet and gets a zero to be an empty text. Shrinking an existing
  // buffer sets no zero, so a caller that cuts into the text has to set the length afterwards.
  bool fresh = m_pText == nullptr;
  m_pText = static_cast<char16_t*>(p);
  m_nCap = cap;
  if (fresh) m_pText[0] = 0;
  return true;
}

bool CStr::Reserve(uint32_t n) {
  // n leaves out the closing zero, hence the strict comparison: a capacity of 10 holds 9 units.
  if (m_pText && m_nCap > n) return true;
  if (n >= kMaxCap) return false;
  uint64_t cap = StrGrowCapacity(n, m_nGrow, m_nCap);
  if (cap > kMaxCap) cap = n + 1;  // no room for whole steps: exactly what is asked
  return Resize(static_cast<uint32_t>(cap));
}

// Large means more than two grow steps: with a step of 16, a capacity of 32 is kept and 33 is
// large. The product is formed in 64 bits so that a big step cannot wrap, and a step of 0 makes no
// buffer large.
bool CStr::IsLarge() const { return m_nGrow && m_nCap > 2ull * m_nGrow; }

void CStr::Clear() {
  // Without a grow step there is no size to come back to: keep the buffer.
  // A string that has a buffer is cleared even when the reserve fails.
  uint32_t g = m_nGrow ? m_nGrow : 1;
  // Asking for g - 1 units plus the zero makes the capacity at least one full grow step.
  if (!Reserve(g - 1) && !m_pText) return;
  // A reused string gives back a large buffer; when that fails it keeps it.
  if (IsLarge()) Resize(m_nGrow);
  m_nLen = 0;
  m_nPos = 0;
  m_pText[0] = 0;
}

// The capacity must already exceed n, since the zero goes to index n. A position beyond the new
// end is pulled back to it.
void CStr::SetLen(uint32_t n) {
  m_nLen = n;
  m_pText[n] = 0;
  if (m_nPos > n) m_nPos = n;
}

bool CStr::Owns(const void* p) const {
  // Compared as integers, because ordering pointers into unrelated blocks is unspecified in C++.
  // The whole capacity counts as own, not just the text in use.
  auto a = reinterpret_cast<uintptr_t>(p), b = reinterpret_cast<uintptr_t>(m_pText);
  return a >= b && a < b + static_cast<uintptr_t>(m_nCap) * sizeof(char16_t);
}

bool CStr::SetUnits(const char16_t* p, uint32_t n) {
  if (Owns(p)) {
    // A part of our own text: it moves down inside the buffer.
    std::memmove(m_pText, p, static_cast<size_t>(n) * sizeof(char16_t));
  } else {
    // A short text first gives back a large buffer. As n is below the grow step, n units and the
    // zero still fit afterwards, and if shrinking fails the old buffer is big enough, so the
    // result is not needed.
    if (n < m_nGrow && IsLarge()) Resize(m_nGrow);
    if (!Reserve(n)) return false;
    if (n) std::memcpy(m_pText, p, static_cast<size_t>(n) * sizeof(char16_t));
  }
  m_nPos = 0;
  SetLen(n);
  return true;
}

bool CStr::SetSized(const char16_t* p, uint32_t n) {
  // Resize may move the buffer and leave p dangling, so own text is refused.
  if (n && Owns(p)) return false;
  // The capacity becomes exactly n + 1, without rounding to grow steps; callers keep n below
  // kMaxCap.
  if (m_nCap != n + 1 && !Resize(n + 1)) return false;
  if (n) std::memcpy(m_pText, p, static_cast<size_t>(n) * sizeof(char16_t));
  m_nPos = 0;
  SetLen(n);
  return true;
}

bool CStr::AppendUnits(const char16_t* p, uint32_t n) {
  if (n == 0) return true;
  // Subtracting from the limit avoids the overflow that m_nLen + n could have.
  if (n > kMaxCap - m_nLen) return false;
  uint32_t len = m_nLen + n;
  if (len >= m_nCap) {
    // Growing may move the buffer that p points into, so the units go through a temporary copy.
    // Without growth, a source within the text ends at or before m_nLen and does not overlap the
    // target.
    if (Owns(p)) return InsertCopy(m_nLen, p, n);
    if (!Reserve(len)) return false;
  }
  std::memcpy(m_pText + m_nLen, p, static_cast<size_t>(n) * sizeof(char16_t));
  SetLen(len);
  return true;
}

// Inserts units that lie in our own buffer, which the resize may move.
bool CStr::InsertCopy(uint32_t pos, const char16_t* p, uint32_t n) {
  auto* tmp = static_cast<char16_t*>(StrMemAlloc(static_cast<size_t>(n) * sizeof(char16_t)));
  if (!tmp) return false;
  std::memcpy(tmp, p, static_cast<size_t>(n) * sizeof(char16_t));
  // The temporary block lies outside the own buffer, so this call does not come back to
  // InsertCopy.
  bool ok = InsertUnits(pos, tmp, n);
  StrMemFree(tmp);
  return ok;
}

bool CStr::InsertUnits(uint32_t pos, const char16_t* p, uint32_t n) {
  if (n == 0) return true;
  // A position past the end turns the insert into an append.
  if (pos > m_nLen) pos = m_nLen;
  // Own text is copied out even when there is room, because opening the gap below would shift the
  // source.
  if (Owns(p)) return InsertCopy(pos, p, n);
  if (n > kMaxCap - m_nLen) return false;
  uint32_t len = m_nLen + n;
  if (!Reserve(len)) return false;
  // Inserting XY at 1 into abcd moves bcd from 1 to 3, which gives aXYbcd. The old zero is not
  // moved; SetLen writes a new one.
  std::memmove(m_pText + pos + n, m_pText + pos, static_cast<size_t>(m_nLen - pos) * sizeof(char16_t));
  std::memcpy(m_pText + pos, p, static_cast<size_t>(n) * sizeof(char16_t));
  SetLen(len);
  return true;
}

void CStr::DeleteUnits(uint32_t pos, uint32_t n) {
  if (pos >= m_nLen || n == 0) return;
  // Limits n to what follows pos without forming pos + n, which could wrap: with length 5,
  // position 3 and n = 10, two units go.
  if (n > m_nLen - pos) n = m_nLen - pos;
  std::memmove(m_pText + pos, m_pText + pos + n, static_cast<size_t>(m_nLen - pos - n) * sizeof(char16_t));
  SetLen(m_nLen - n);
}

void* CStr::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_ObjCopy:
    case MSG_StrDup:
      return OnObjCopy();
    case MSG_ObjDType:
      return RtnInt(DATATYPE_STRING);
    case MSG_ObjSerialize:
      return RtnBool(OnSerialize(MPARMPTR(IArray*)));
    case MSG_ObjDeserialize:
      return RtnBool(OnDeserialize(MPARMPTR(IArray*)));
    case MSG_StrIsStr:
      return RtnBool(true);
    case MSG_StrClear:
      Clear();
      return IM_RTN_NOTHING;
    case MSG_StrLen:
      return RtnU32(m_nLen);
    case MSG_StrPtr:
      // The pointer leads into the live buffer and holds until a later change resizes it.
      return m_pText;
    case MSG_StrCopy:
      return RtnU32(OnSet(MPARMPTR(const char16_t*)));
    case MSG_StrGetText:
    case MSG_StrCopyOut:
      return RtnU32(OnGetText(MPARMPTR(char16_t*)));
    case MSG_StrGetTextA:
      return RtnU32(OnGetTextA(MPARMPTR(char*)));
    case MSG_StrSetStr:
      return RtnU32(OnSetStr(MPARMPTR(IStr*)));
    case MSG_StrSetA:
      return RtnU32(OnSetA(MPARMPTR(const char*)));
    case MSG_StrSet:
      return RtnU32(OnSet(MPARMPTR(const char16_t*)));
    case MSG_StrSetUntil:
      return RtnU32(OnSetUntil(MPARMPTR(const MSGS_StrSetUntil*)));
    case MSG_StrSetAN:
      return RtnU32(OnSetAN(MPARMPTR(const MSGS_StrSetAN*)));
    case MSG_StrSetN:
      return RtnU32(OnSetN(MPARMPTR(const MSGS_StrSetN*)));
    case MSG_StrCompareStr:
      return RtnInt(OnCompareStr(MPARMPTR(IStr*)));
    case MSG_StrCompare:
      return RtnInt(OnCompare(MPARMPTR(const char16_t*)));
    case MSG_StrCompareCase:
      return RtnInt(OnCompareCase(MPARMPTR(const char16_t*)));
    case MSG_StrCompareN:
      return RtnInt(OnCompareN(MPARMPTR(MSGS_StrCompareN*)));
    case MSG_StrAppendStr:
      return RtnBool(OnAppendStr(MPARMPTR(IStr*)));
    case MSG_StrAppendA:
      return RtnBool(OnAppendA(MPARMPTR(const char*), 0));
    case MSG_StrAppend: {
      auto* p = MPARMPTR(const char16_t*);
      // A null text has length 0, so the append succeeds and changes nothing.
      return RtnBool(AppendUnits(p, StrLen16(p)));
    }
    case MSG_StrInsertStr:
      return RtnBool(OnInsertStr(MPARMPTR(const MSGS_StrInsertStr*)));
    case MSG_StrInsert:
      return RtnBool(OnInsert(MPARMPTR(const MSGS_StrInsert*)));
    case MSG_StrInsertChar:
      return RtnBool(OnInsertChar(MPARMPTR(const MSGS_StrInsertChar*)));
    case MSG_StrDelete:
      return RtnU32(OnDelete(MPARMPTR(const MSGS_StrDelete*)));
    case MSG_StrReserve:
      return RtnBool(Reserve(static_cast<uint32_t>(mp)));
    case MSG_StrSwapBytes:
      OnSwapBytes();
      return IM_RTN_NOTHING;
    case MSG_StrLineCount:
      return RtnU32(OnLineCount());
    case MSG_StrIsWide:
      return RtnBool(OnIsWide());
    case MSG_StrSetLineEnds:
      return RtnBool(OnSetLineEnds(static_cast<uint32_t>(mp)));
    case MSG_StrTypeChar:
      return RtnBool(OnTypeChar(static_cast<uint32_t>(mp)));
    case MSG_StrAddLength:
      return RtnBool(OnAddLength(static_cast<uint32_t>(mp)));
    case MSG_StrSetLength:
      return RtnBool(OnSetLength(static_cast<uint32_t>(mp)));
    case MSG_StrAppendChar:
      return RtnU32(OnAppendChar(static_cast<char16_t>(mp)));
    case MSG_StrFind:
      return RtnInt(OnFind(MPARMPTR(const MSGS_StrFind*)));
    case MSG_StrByteSize:
    case MSG_StrDataSize:
      // Bytes including the closing zero: a length of 3 gives 8.
      return RtnU32((m_nLen + 1) * 2);
    case MSG_StrSetGrowBy:
      // Just the step is stored; the buffer follows at a later reserve or clear.
      m_nGrow = static_cast<uint32_t>(mp);
      return IM_RTN_NOTHING;
    case MSG_StrAppendCRLF:
      return RtnBool(AppendUnits(u"\r\n", 2));
    case MSG_StrAppendN: {
      auto* r = MPARMPTR(const MSGS_StrAppendN*);
      return RtnBool(!r->text || AppendUnits(r->text, r->n));
    }
    case MSG_StrAppendAN: {
      auto* r = MPARMPTR(const MSGS_StrAppendAN*);
      // A count of 0 is answered here, since MSG_StrAppendA passes OnAppendA a 0 when it has no
      // count to give.
      return RtnBool(!r->text || r->n == 0 || OnAppendA(r->text, r->n));
    }
    case MSG_StrCompact:
      return RtnBool(OnCompact());
    case MSG_StrReplace:
      return RtnInt(OnReplace(MPARMPTR(const MSGS_StrReplace*)));
    case MSG_StrCharAt: {
      auto i = static_cast<uint32_t>(mp);
      // An index at or past the length answers 0 instead of reading the buffer.
      return RtnU32(i < m_nLen ? m_pText[i] : 0);
    }
    case MSG_StrSaveFile:
      return RtnBool(OnSaveFile(MPARMPTR(const char16_t*)));
    case MSG_StrDropLast:
      return RtnBool(OnDropLast(static_cast<char16_t>(mp)));
    case MSG_StrRemoveChar:
      OnRemoveChar(static_cast<char16_t>(mp));
      return IM_RTN_NOTHING;
    case MSG_StrLower:
      return OnLower();
    case MSG_StrCutAtChar:
      return RtnBool(OnCutAtChar(static_cast<char16_t>(mp)));
    case MSG_StrUpper:
      return OnUpper();
    case MSG_StrLineStart:
      return RtnU32(OnLineStart(static_cast<uint32_t>(mp)));
    case MSG_StrLineOfPos:
      return RtnU32(OnLineOfPos(static_cast<uint32_t>(mp)));
    case MSG_StrTrimLeft:
      OnTrimLeft();
      return IM_RTN_NOTHING;
    case MSG_StrTrimRight:
      OnTrimRight();
      return IM_RTN_NOTHING;
    case MSG_StrTrim:
      OnTrimRight();
      OnTrimLeft();
      return IM_RTN_NOTHING;
    case MSG_StrAppendLF:
      return RtnBool(AppendUnits(u"\n", 1));
  }
  using Family = void* (CStr::*)(MSGID, MPPTR, bool*);
  static constexpr Family kFamilies[] = {&CStr::MsgParse,  &CStr::MsgNumber, &CStr::MsgValue,
                                         &CStr::MsgEscape, &CStr::MsgPath,   &CStr::MsgIni};
  // The families are asked in table order and the first to set the flag ends the search. The flag
  // is needed because a null result can be a valid answer.
  bool handled = false;
  for (Family family : kFamilies) {
    void* r = (this->*family)(idMsg, mp, &handled);
    if (handled) return r;
  }
  // The string has no base class to hand other ids to.
  return IM_RTN_IGNORED;
}

void* CStr::OnObjCopy() {
  // The copy takes over the text alone; the grow step and the position are not carried across.
  CStr* s = Make();
  if (!s) return nullptr;
  if (!s->SetUnits(m_pText, m_nLen)) {
    s->Release();
    return nullptr;
  }
  // The result travels as void*, so it is turned into IStr* first for the receiver to cast back
  // from the same type.
  return static_cast<IStr*>(s);
}

bool CStr::OnSerialize(IArray* pAr) {
  CArray* ar = CArray::From(pAr);
  if (!ar) return false;
  // Remembered so that a write failing half way can be taken back, count included.
  uint32_t start = ar->m_nPos, count = ar->m_nCount;
  uint8_t n[4];
  // Length in units, lowest byte first: 258 is stored as 2, 1, 0, 0. The closing zero is not
  // written.
  for (int i = 0; i < 4; ++i) n[i] = static_cast<uint8_t>(m_nLen >> (8 * i));
  if (ar->PutBytes(n, 4) && ar->PutBytes(m_pText, m_nLen * 2)) return true;
  ar->m_nPos = start;
  ar->m_nCount = count;
  return false;
}

bool CStr::OnDeserialize(IArray* pAr) {
  CArray* ar = CArray::From(pAr);
  if (!ar) return false;
  uint32_t start = ar->m_nPos;
  uint8_t b[4];
  if (!ar->GetBytes(b, 4)) return false;
  // The top byte is made unsigned before the shift, because it could otherwise reach the sign bit
  // of an int.
  uint32_t n = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  // The count comes from outside: it must fit what the array still holds.
  if (static_cast<uint64_t>(n) * 2 > ar->Remaining() || !Reserve(n)) {
    // Only a count larger than the remaining data marks the array as failed; a lack of memory does
    // not. Either way the position returns to before the count, and the string keeps its text.
    if (static_cast<uint64_t>(n) * 2 > ar->Remaining()) ar->MarkGetFailed();
    ar->m_nPos = start;
    return false;
  }
  // The remaining size was checked above, so the result is not tested.
  ar->GetBytes(m_pText, n * 2);
  m_nPos = 0;
  SetLen(n);
  return true;
}

// ---------------------------------------------------------------------------
// Factories

namespace {

// A new string set by fn, or null when it or its text could not be made.
template <class Fn>
IStr* MakeWith(Fn fn) {
  CStr* s = CStr::Make();
  if (!s) return nullptr;
  // A function that has nothing to set returns true, which leaves an empty string and not null.
  if (!fn(s)) {
    s->Release();
    return nullptr;
  }
  return s;
}

// The limit is tested before the unit is read, so text without a zero is not read past max.
uint32_t StrNLen16(const char16_t* p, uint32_t max) {
  uint32_t n = 0;
  while (n < max && p[n]) ++n;
  return n;
}

}  // namespace

IStr* MakeStr() { return CStr::Make(); }

IStr* MakeStr(const char* text) {
  return MakeWith([&](CStr* s) { return s->StrSetA(text) != STR_NOMEM; });
}

IStr* MakeStr(const char16_t* text) {
  // Null text gives an empty string.
  return MakeWith([&](CStr* s) { return !text || s->SetUnits(text, StrLen16(text)); });
}

IStr* MakeStr(const char* text, uint32_t n) {
  return MakeWith([&](CStr* s) { return s->StrSetAN(text, n) != STR_NOMEM; });
}

IStr* MakeStr(const char16_t* text, uint32_t n) {
  return MakeWith([&](CStr* s) { return s->StrSetN(text, n) != STR_NOMEM; });
}

IStr* MakeSubStr(const char16_t* text, uint32_t start, uint32_t n) {
  return MakeWith([&](CStr* s) {
    uint32_t len = StrLen16(text);
    // Null text has length 0 and so ends here too, with an empty string.
    if (start >= len) return true;
    // n may exceed what is left: hello from 3 with n = 10 gives lo.
    return s->SetUnits(text + start, StrNLen16(text + start, n));
  });
}

IStr* MakeSubStr(IStr* other, uint32_t start, uint32_t n) {
  return MakeWith([&](CStr* s) {
    if (!other) return true;
    uint32_t len = other->StrLen();
    if (start >= len) return true;
    // The limit comes from the stored length, so a zero unit inside the text does not end the part
    // early.
    if (n > len - start) n = len - start;
    return s->SetUnits(other->StrPtr() + start, n);
  });
}

IStr* MakeStr(IStr* other) {
  return MakeWith([&](CStr* s) { return !other || s->SetUnits(other->StrPtr(), other->StrLen()); });
}

IStr* MakeStr(uint32_t n) {
  // Makes room for n units and the zero, while the text stays empty.
  return MakeWith([&](CStr* s) { return s->Reserve(n); });
}

IStr* MakeStr(IArray* a) {
  // Here a null array gives null, unlike the factories above that turn a null source into an empty
  // string.
  return MakeWith([&](CStr* s) { return a && s->Deserialize(a); });
}

IStr* MakeStr(int32_t kind, void* value, const char16_t* names, int32_t* values) {
  return MakeWith([&](CStr* s) {
    MSGS_StrAppendValue r{kind, value, names, reinterpret_cast<uintptr_t>(values)};
    // The answer is not looked at, so a null result means that the empty string itself could not
    // be made.
    s->Msg(MSG_StrAppendValue, MpPtr(&r));
    return true;
  });
}

IStr* MakeStrSized(const char16_t* text, uint32_t n) {
  // Keeps n + 1 within the limit and refuses a count that comes without text.
  if (n >= CStr::kMaxCap || (n && !text)) return nullptr;
  CStr* s = CStr::Make(n + 1);
  if (s && n) s->SetUnits(text, n);  // within the room made: cannot fail
  return s;
}

bool StrSetSized(IStr* str, const char16_t* text, uint32_t n) {
  // Null or another kind of IStr yields null from the cast and is answered with false.
  auto* s = dynamic_cast<CStr*>(str);
  return s && n < CStr::kMaxCap && (text || !n) && s->SetSized(text, n);
}

IStr* MakeStr16(const uint16_t* units, uint32_t n) {
  return MakeWith([&](CStr* s) {
    if (!units) return true;
    auto* p = reinterpret_cast<const char16_t*>(units);
    // A count of 0 means that the units run up to their closing zero.
    return s->SetUnits(p, n ? n : StrLen16(p));
  });
}
