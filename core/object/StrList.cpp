// The string list: one double-zero buffer, grown in 512-byte steps.
#include <cstring>
#include <new>

#include "object/StrAllocImpl.h"
#include "object/StrImpl.h"
#include "object/StrListImpl.h"
#include "services/text/SvcTextImpl.h"

namespace {

constexpr uint64_t kMaxUsed = 0xFFFFFE00u;  // the rounded size must still fit 32 bits

// The addresses are compared as integers because the order of pointers into unrelated buffers
// isn't defined. The address just behind the buffer counts as outside.
bool Inside(const char16_t* p, const char16_t* buf, uint32_t units) {
  auto a = reinterpret_cast<uintptr_t>(p), b = reinterpret_cast<uintptr_t>(buf);
  return a >= b && a < b + static_cast<uintptr_t>(units) * sizeof(char16_t);
}

// Uses memmove because the list mostly shifts units within its own buffer, where source and target
// overlap.
void CopyUnits(char16_t* dst, const char16_t* src, uint32_t n) {
  std::memmove(dst, src, static_cast<size_t>(n) * sizeof(char16_t));
}

// A text the list is about to take, copied aside when it lies in the list's
// own buffer, which may move or shift under it.
class Incoming {
 public:
  Incoming(const char16_t* text, const char16_t* buf, uint32_t bufUnits) : m_p(text), m_n(StrLen16(text)) {
    // A text from elsewhere is used where it lies, without a copy, so it must stay valid for as
    // long as this object is in use.
    if (m_n == 0 || !Inside(text, buf, bufUnits)) return;
    // The copy has no zero unit at its end, so it must be read together with Len.
    m_pCopy = static_cast<char16_t*>(StrMemAlloc(static_cast<size_t>(m_n) * sizeof(char16_t)));
    if (m_pCopy) CopyUnits(m_pCopy, text, m_n);
    m_p = m_pCopy;
  }
  ~Incoming() { StrMemFree(m_pCopy); }
  Incoming(const Incoming&) = delete;
  Incoming& operator=(const Incoming&) = delete;
  const char16_t* Text() const { return m_p; }  // null when the copy failed
  uint32_t Len() const { return m_n; }

 private:
  const char16_t* m_p;
  uint32_t m_n;
  char16_t* m_pCopy = nullptr;
};

}  // namespace

CStrList* CStrList::Make() {
  auto* l = new (std::nothrow) CStrList;
  if (!l) return nullptr;
  l->m_pBuf = static_cast<char16_t*>(StrMemAlloc(kFirstCap));
  if (!l->m_pBuf) {
    delete l;
    return nullptr;
  }
  l->m_nCap = kFirstCap;
  // Writes the end item; until then the buffer isn't a list that can be walked.
  l->OnClear();
  return l;
}

IStrList* MakeStrList() { return CStrList::Make(); }

CStrList::~CStrList() { StrMemFree(m_pBuf); }

void* CStrList::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_SLIsStrList:
      return RtnBool(true);
    case MSG_SLClear:
      OnClear();
      return IM_RTN_NOTHING;
    case MSG_SLCount:
      return RtnU32(m_nCount);
    case MSG_SLDup:
      return OnDup();
    case MSG_SLPtr:
      return m_pBuf;
    case MSG_SLGet:
      return OnGet(static_cast<uint32_t>(mp));
    case MSG_SLFind:
      return RtnU32(svc::MultiStrFind(m_pBuf, MPARMPTR(const char16_t*)));
    case MSG_SLAdd:
      return RtnU32(OnAdd(MPARMPTR(const char16_t*)));
    case MSG_SLAppendToLast:
      return RtnU32(OnAppendToLast(MPARMPTR(const char16_t*)));
    case MSG_SLRemove:
      OnRemove(static_cast<uint32_t>(mp));
      return IM_RTN_NOTHING;
    case MSG_SLNext:
      return OnNext(MPARMPTR(const char16_t*));
    case MSG_SLFindPrefix: {
      auto* r = MPARMPTR(const MSGS_SLFindPrefix*);
      return RtnU32(svc::MultiStrFindPrefix(m_pBuf, r->pattern, r->oddOnly != 0));
    }
    case MSG_SLInsert:
      return RtnU32(OnInsert(MPARMPTR(const MSGS_SLInsert*)));
    case MSG_SLSwap:
      return RtnBool(OnSwap(MPARMPTR(const MSGS_SLSwap*)));
    case MSG_SLMove:
      return RtnBool(OnMove(MPARMPTR(const MSGS_SLMove*)));
  }
  return IM_RTN_IGNORED;
}

// Finds an item by walking over all those before it, so the cost grows with the index. For an
// index equal to the count it arrives at the end item, which is where an added item goes.
uint32_t CStrList::UnitOf(uint32_t index) const {
  uint32_t at = 0;
  for (; index; --index) at += StrLen16(m_pBuf + at) + 1;
  return at;
}

// The sum is made in 64 bits so that it can't wrap before the check, then rounded up to the growth
// step. With 5190 bytes used and 10 more units, 5210 bytes are needed and 11 steps, 5632 bytes,
// are asked for.
bool CStrList::Reserve(uint32_t n) {
  uint64_t used = m_nUsed + static_cast<uint64_t>(n) * 2;
  if (used > kMaxUsed) return false;
  uint64_t want = (used + kGrowStep - 1) / kGrowStep * kGrowStep;
  if (m_nCap >= want) return true;
  // A failed reallocation leaves the old block in place, so m_pBuf is replaced only after success.
  void* p = StrMemRealloc(m_pBuf, want);
  if (!p) return false;
  m_pBuf = static_cast<char16_t*>(p);
  m_nCap = static_cast<uint32_t>(want);
  return true;
}

// The text must not lie in the list's buffer, since both the growth and the shift would disturb
// it; callers pass it through Incoming. Reserve comes first because the buffer may move.
bool CStrList::InsertUnits(uint32_t index, const char16_t* text, uint32_t n) {
  if (!Reserve(n + 1)) return false;
  uint32_t at = UnitOf(index);
  // The + 1 takes the end item along. With the one item "ab" the end item sits at unit 3, so
  // inserting "x" in front moves 4 units up by 2 and gives "x", "ab" and the end item.
  CopyUnits(m_pBuf + at + n + 1, m_pBuf + at, EndUnit() - at + 1);
  CopyUnits(m_pBuf + at, text, n);
  m_pBuf[at + n] = 0;
  m_nUsed += (n + 1) * 2;
  ++m_nCount;
  return true;
}

// Closes the gap by moving the later items and the end item down. The index must be below the
// count; the buffer keeps its size.
void CStrList::RemoveItem(uint32_t index) {
  uint32_t at = UnitOf(index), next = at + StrLen16(m_pBuf + at) + 1;
  CopyUnits(m_pBuf + at, m_pBuf + next, EndUnit() - next + 1);
  m_nUsed -= (next - at) * 2;
  --m_nCount;
}

// Two zero units are written although only the first is counted, so an empty list also ends in a
// double zero.
void CStrList::OnClear() {
  m_pBuf[0] = m_pBuf[1] = 0;
  m_nUsed = 2;
  m_nCount = 0;
}

IStrList* CStrList::OnDup() {
  auto* l = new (std::nothrow) CStrList;
  if (!l) return nullptr;
  l->m_pBuf = static_cast<char16_t*>(StrMemAlloc(m_nCap));
  if (!l->m_pBuf) {
    delete l;
    return nullptr;
  }
  // The whole capacity is copied, not just the used part, so the copy has the same room to grow as
  // this list.
  std::memcpy(l->m_pBuf, m_pBuf, m_nCap);
  l->m_nCap = m_nCap;
  l->m_nUsed = m_nUsed;
  l->m_nCount = m_nCount;
  return l;
}

// The pointer leads into the list's buffer and holds only until the list next changes.
char16_t* CStrList::OnGet(uint32_t index) { return index < m_nCount ? m_pBuf + UnitOf(index) : nullptr; }

// Returns the new count, which is the 1-based position of the added text, or 0 when nothing was
// added. An empty text is refused because it would read as the end of the list.
uint32_t CStrList::OnAdd(const char16_t* text) {
  Incoming in(text, m_pBuf, m_nUsed / 2);
  if (in.Len() == 0 || !in.Text() || !InsertUnits(m_nCount, in.Text(), in.Len())) return 0;
  return m_nCount;
}

uint32_t CStrList::OnAppendToLast(const char16_t* text) {
  // On an empty list the text becomes the first item, so that the count
  // stays the number of items.
  if (m_nCount == 0) return OnAdd(text) ? m_nCount + 1 : 0;
  Incoming in(text, m_pBuf, m_nUsed / 2);
  // An empty text needs no room and passes through the steps below without changing anything.
  if (in.Len() && (!in.Text() || !Reserve(in.Len()))) return 0;
  uint32_t at = EndUnit() - 1;  // the last item's zero unit
  // The last item's zero unit and the end item make way for the text. With "ab" they sit at units
  // 2 and 3; adding "c" moves them to 3 and 4.
  CopyUnits(m_pBuf + at + in.Len(), m_pBuf + at, 2);
  CopyUnits(m_pBuf + at, in.Text(), in.Len());
  m_nUsed += in.Len() * 2;
  return m_nCount + 1;
}

void CStrList::OnRemove(uint32_t index) {
  if (index < m_nCount) RemoveItem(index);
}

char16_t* CStrList::OnNext(const char16_t* item) {
  // The place is checked before the item is read. The end item itself gives null, while the last
  // real item gives a pointer to the end item, an empty text.
  if (!Inside(item, m_pBuf, EndUnit() + 1) || *item == 0) return nullptr;
  return const_cast<char16_t*>(item) + StrLen16(item) + 1;
}

uint32_t CStrList::OnInsert(const MSGS_SLInsert* r) {
  // A negative index, or one at or past the count, adds the text at the end instead.
  if (r->index < 0 || static_cast<uint32_t>(r->index) >= m_nCount) return OnAdd(r->text);
  Incoming in(r->text, m_pBuf, m_nUsed / 2);
  if (in.Len() && in.Text()) InsertUnits(static_cast<uint32_t>(r->index), in.Text(), in.Len());
  return 0;
}

// Exchanges two items within the space they already take up together, so the buffer needn't grow
// and neither the used size nor the count changes.
bool CStrList::OnSwap(const MSGS_SLSwap* r) {
  if (r->a >= m_nCount || r->b >= m_nCount) return false;
  if (r->a == r->b) return true;
  uint32_t lo = r->a < r->b ? r->a : r->b, hi = r->a < r->b ? r->b : r->a;
  uint32_t loAt = UnitOf(lo), hiAt = UnitOf(hi);
  uint32_t loLen = StrLen16(m_pBuf + loAt) + 1, hiLen = StrLen16(m_pBuf + hiAt) + 1;
  // The lengths include the zero unit, and both items must fit the copies on the stack; a longer
  // one makes the swap fail before anything is moved.
  if (loLen > SL_ITEM_MAX || hiLen > SL_ITEM_MAX) return false;
  char16_t loItem[SL_ITEM_MAX], hiItem[SL_ITEM_MAX];
  CopyUnits(loItem, m_pBuf + loAt, loLen);
  CopyUnits(hiItem, m_pBuf + hiAt, hiLen);
  // The items between keep their order and shift by the difference in size.
  uint32_t midAt = loAt + loLen, midLen = hiAt - midAt;
  // Swapping the first and last of "a", "bb", "ccc" moves "bb" from unit 2 to 4, then puts "ccc"
  // at 0 and "a" at 7; the total stays 9 units.
  CopyUnits(m_pBuf + loAt + hiLen, m_pBuf + midAt, midLen);
  CopyUnits(m_pBuf + loAt, hiItem, hiLen);
  CopyUnits(m_pBuf + loAt + hiLen + midLen, loItem, loLen);
  return true;
}

bool CStrList::OnMove(const MSGS_SLMove* r) {
  if (r->from >= m_nCount) return false;
  // A target past the end means the last place. The subtraction can't wrap, since the check above
  // proves that the list has an item.
  uint32_t to = r->to < m_nCount - 1 ? r->to : m_nCount - 1;
  uint32_t fromAt = UnitOf(r->from), len = StrLen16(m_pBuf + fromAt) + 1;
  if (len > SL_ITEM_MAX) return false;
  if (to == r->from) return true;
  char16_t item[SL_ITEM_MAX];
  CopyUnits(item, m_pBuf + fromAt, len);
  if (to > r->from) {
    // The items up to and including to move down over the gap.
    uint32_t endAt = UnitOf(to + 1);
    // Moving "a" to the end of "a", "bb", "ccc" has endAt 9 and len 2: 7 units move down to 0 and
    // "a" goes to 7.
    CopyUnits(m_pBuf + fromAt, m_pBuf + fromAt + len, endAt - fromAt - len);
    CopyUnits(m_pBuf + endAt - len, item, len);
  } else {
    uint32_t toAt = UnitOf(to);
    // Moving towards the front shifts the items from to up to the one before from by the length of
    // the moved item, over its old place.
    CopyUnits(m_pBuf + toAt + len, m_pBuf + toAt, fromAt - toAt);
    CopyUnits(m_pBuf + toAt, item, len);
  }
  return true;
}
