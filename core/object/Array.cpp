// The array object: storage, dispatch, element messages and factories.
#include <cstring>
#include <new>

#include "object/ArrayImpl.h"
#include "object/StrAllocImpl.h"
#include "object/StrImpl.h"
#include "tarnc/ArraySized.h"

// Rounds the element size up to the alignment: 12 bytes aligned to 8 give (12 + 7) / 8 * 8 = 16.
// The sum is formed in 64 bits so that it can't wrap; 0 answers a stride above kMaxBytes, which
// Make turns into a failure.
uint32_t ArStride(uint32_t elemSize, uint32_t align) {
  uint64_t s = (static_cast<uint64_t>(elemSize) + align - 1) / align * align;
  return s > CArray::kMaxBytes ? 0 : static_cast<uint32_t>(s);
}

// Zero arguments select defaults here: one-byte elements, steps of 256, alignment 1, a computed
// stride and a first capacity of one growth step. A stride that is given is taken as it is, even
// where the alignment would ask for more.
CArray* CArray::Make(uint32_t elemSize, uint32_t growBy, uint32_t align, bool owns, uint32_t stride,
                     uint32_t first) {
  if (elemSize == 0) elemSize = 1;
  if (growBy == 0) growBy = 256;
  if (align == 0) align = 1;
  if (stride == 0) stride = ArStride(elemSize, align);
  if (first == 0) first = growBy;
  if (stride == 0 || static_cast<uint64_t>(growBy) * stride > kMaxBytes ||
      static_cast<uint64_t>(first) * stride > kMaxBytes)
    return nullptr;
  auto* a = new (std::nothrow) CArray;
  if (!a) return nullptr;
  // The fields come before Resize, which multiplies by m_nStride and looks at m_fOwns to decide
  // whether new slots are zeroed.
  a->m_nElemSize = elemSize;
  a->m_nGrow = growBy;
  a->m_nAlign = align;
  a->m_nStride = stride;
  a->m_fOwns = owns ? 1 : 0;
  if (!a->Resize(first)) {
    delete a;
    return nullptr;
  }
  return a;
}

// Null for a null pointer and for an object of another class, so callers test the answer instead
// of the type.
CArray* CArray::From(IMObject* p) { return dynamic_cast<CArray*>(p); }

CArray::~CArray() {
  if (m_fOwns) ReleaseElems(0, m_nCount);
  StrMemFree(m_pData);
}

// Both members change only after the reallocation succeeded, so a failure leaves the array usable
// with its old block. Pointers into the data taken before the call may be stale after it.
bool CArray::Resize(uint32_t cap) {
  size_t bytes = static_cast<size_t>(cap) * m_nStride;
  auto* p = static_cast<uint8_t*>(StrMemRealloc(m_pData, bytes));
  if (!p) return false;
  // Pointer slots of an owning array must never hold garbage to release.
  size_t old = static_cast<size_t>(m_nCap) * m_nStride;
  if (m_fOwns && bytes > old) std::memset(p + old, 0, bytes - old);
  m_pData = p;
  m_nCap = cap;
  return true;
}

// Grows in steps and does nothing when the room is there already. The limit is counted in
// elements, so a larger stride allows fewer of them.
bool CArray::Reserve(uint64_t n) {
  if (m_pData && m_nCap >= n) return true;
  uint64_t maxCap = kMaxBytes / m_nStride;
  if (n > maxCap) return false;
  uint64_t cap = StrGrowCapacity(n, m_nGrow, m_nCap);
  if (cap > maxCap) cap = n;  // no room for whole steps: exactly what is asked
  return Resize(static_cast<uint32_t>(cap));
}

bool CArray::ReserveExact(uint64_t n) {
  if (m_pData && m_nCap >= n) return true;
  return n <= kMaxBytes / m_nStride && Resize(static_cast<uint32_t>(n));
}

// Tests against the capacity, not the count, because a source in the unused tail moves with the
// block too. The addresses are compared as integers since p may belong to an unrelated block.
bool CArray::Owns(const void* p) const {
  auto a = reinterpret_cast<uintptr_t>(p), b = reinterpret_cast<uintptr_t>(m_pData);
  return a >= b && a < b + static_cast<uintptr_t>(m_nCap) * m_nStride;
}

// Null slots are skipped. The slots keep their stale pointers, so the caller has to overwrite or
// zero them, or free the block, before they can be released again.
void CArray::ReleaseElems(uint32_t index, uint32_t n) {
  for (uint32_t i = index; i < index + n; ++i) {
    IMObject* p;
    std::memcpy(&p, m_pData + static_cast<size_t>(i) * m_nStride, sizeof p);
    if (p) p->Release();
  }
}

// The cursor can stand beyond the elements, for instance after a delete; that counts as nothing
// left instead of wrapping to a huge number.
uint32_t CArray::Remaining() const {
  uint64_t used = UsedBytes();
  return m_nPos < used ? static_cast<uint32_t>(used - m_nPos) : 0;
}

void* CArray::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_ObjCopy:
    case MSG_ArDup:
      return OnDup();
    case MSG_ObjDType:
      return RtnInt(DATATYPE_ARRAY);
    case MSG_ObjSerialize:
      return RtnBool(OnSerialize(MPARMPTR(IArray*)));
    case MSG_ObjDeserialize:
      return RtnBool(OnDeserialize(MPARMPTR(IArray*)));
    case MSG_ArIsArray:
      return RtnBool(true);
    case MSG_ArClear:
      OnClear();
      return IM_RTN_NOTHING;
    case MSG_ArCount:
      return RtnU32(m_nCount);
    case MSG_ArSetCount:
      return RtnBool(OnSetCount(static_cast<uint32_t>(mp)));
    case MSG_ArReserve:
      // The argument is the room wanted beyond the present count: with 10 elements, 5 asks for a
      // capacity of at least 15. A negative number is refused before it is widened.
      return RtnBool(MPARMINT >= 0 && Reserve(static_cast<uint64_t>(m_nCount) + MPARMINT));
    case MSG_ArReserveExact:
      return RtnBool(MPARMINT >= 0 && ReserveExact(static_cast<uint64_t>(m_nCount) + MPARMINT));
    case MSG_ArGrow:
      return RtnBool(OnGrow(MPARMINT));
    case MSG_ArData:
      return m_pData;
    case MSG_ArDataEnd:
      // This is the end of the capacity, not of the elements in use.
      return m_pData + static_cast<size_t>(m_nCap) * m_nStride;
    case MSG_ArAt:
      return At(static_cast<uint32_t>(mp));
    case MSG_ArCompact:
      return RtnBool(OnCompact());
    case MSG_ArAppend:
      return OnAppend(MPARMPTR(const MSGS_ArAppend*));
    case MSG_ArInsert: {
      auto* r = MPARMPTR(const MSGS_ArInsert*);
      return OnInsert(r->src, r->n, r->index);
    }
    case MSG_ArInsertSpace: {
      auto* r = MPARMPTR(const MSGS_ArInsertSpace*);
      return OnInsert(nullptr, r->n, r->index);
    }
    case MSG_ArDelete:
      return RtnBool(OnDelete(MPARMPTR(const MSGS_ArDelete*)));
    case MSG_ArAppendArray:
      return OnAppendArray(MPARMPTR(IArray*));
    case MSG_ArLoadPacked:
      // A bare cursor tells nothing of where its block ends, so the header's
      // counts would be trusted: the packed form is read through a scanner
      // only.
      return RtnBool(false);
    case MSG_ArLoadPackedScan:
      return RtnBool(OnLoadPacked(MPARMPTR(IBDScan*)));
    case MSG_ArSavePacked:
      return RtnBool(OnSavePacked(MPARMPTR(uint8_t**)));
    case MSG_ArPackedSize:
      // Packed sizes count bare elements, without the padding between strides: three elements of
      // 12 bytes in strides of 16 give 36 bytes plus the header.
      return RtnU32(m_nElemSize * m_nCount + AR_PACKED_HEADER);
    case MSG_ArElemSize:
      return RtnU32(m_nElemSize);
    case MSG_ArByteCount:
      return RtnU32(m_nElemSize * m_nCount);
    case MSG_ArCapacity:
      return RtnU32(m_nCap);
    case MSG_ArGetPtrAt:
    case MSG_ArGetPtrAt2: {
      auto* r = MPARMPTR(const MSGS_ArGetPtrAt*);
      // Pointer access works only on strides of exactly 8 and the 32-bit messages below only on 4;
      // another stride or a bad index answers false and leaves the output untouched.
      void* e = ElemOfStride(r->index, 8);
      if (e) std::memcpy(r->out, e, 8);
      return RtnBool(e != nullptr);
    }
    case MSG_ArSetPtrAt:
    case MSG_ArSetPtrAt2: {
      auto* r = MPARMPTR(const MSGS_ArSetPtrAt*);
      void* e = ElemOfStride(r->index, 8);
      if (e) std::memcpy(e, &r->value, 8);
      return RtnBool(e != nullptr);
    }
    case MSG_ArGetU32At: {
      auto* r = MPARMPTR(const MSGS_ArGetU32At*);
      void* e = ElemOfStride(r->index, 4);
      if (e) std::memcpy(r->out, e, 4);
      return RtnBool(e != nullptr);
    }
    case MSG_ArSetU32At: {
      auto* r = MPARMPTR(const MSGS_ArSetU32At*);
      void* e = ElemOfStride(r->index, 4);
      if (e) std::memcpy(e, &r->value, 4);
      return RtnBool(e != nullptr);
    }
    case MSG_ArLoadFile:
      return RtnBool(OnLoadFile(MPARMPTR(const char16_t*)));
    case MSG_ArSaveFile:
      return RtnBool(OnSaveFile(MPARMPTR(const char16_t*)));
    case MSG_ArGetPos:
      return RtnU32(m_nPos);
    case MSG_ArSetPos:
      SetPos(static_cast<uint32_t>(mp));
      return IM_RTN_NOTHING;
    case MSG_ArPosToEnd:
      SetPos(static_cast<uint32_t>(UsedBytes()));
      return IM_RTN_NOTHING;
    case MSG_ArPosPtr:
      return m_pData + m_nPos;
    case MSG_ArSetPosPtr:
      OnSetPosPtr(MPARMPTR(const void*));
      return IM_RTN_NOTHING;
    case MSG_ArWriteSizePrefix:
      return RtnBool(OnWriteSizePrefix());
    case MSG_ArPutU8: {
      auto v = static_cast<uint8_t>(mp);
      return RtnBool(PutBytes(&v, 1));
    }
    case MSG_ArPutU16: {
      // Built byte by byte, low byte first: 0x1234 is stored as 34 12.
      uint8_t v[2] = {static_cast<uint8_t>(mp), static_cast<uint8_t>(mp >> 8)};
      return RtnBool(PutBytes(v, 2));
    }
    case MSG_ArPutU32: {
      uint8_t v[4] = {static_cast<uint8_t>(mp), static_cast<uint8_t>(mp >> 8), static_cast<uint8_t>(mp >> 16),
                      static_cast<uint8_t>(mp >> 24)};
      return RtnBool(PutBytes(v, 4));
    }
    // The values travel by address; the data is little-endian like the machine.
    case MSG_ArPutU64:
    case MSG_ArPutDouble:
      return RtnBool(mp && PutBytes(MPARMPTR(const void*), 8));
    case MSG_ArPutFloat:
      return RtnBool(mp && PutBytes(MPARMPTR(const void*), 4));
    case MSG_ArPutPoint2:
      return RtnBool(mp && PutBytes(MPARMPTR(const void*), 16));
    case MSG_ArPutPoint3:
      return RtnBool(mp && PutBytes(MPARMPTR(const void*), 24));
    case MSG_ArGetU8:
      return RtnBool(mp && GetBytes(MPARMPTR(void*), 1));
    case MSG_ArGetU16:
      return RtnBool(mp && GetBytes(MPARMPTR(void*), 2));
    case MSG_ArGetU32:
    case MSG_ArGetFloat:
      return RtnBool(mp && GetBytes(MPARMPTR(void*), 4));
    case MSG_ArGetU64:
    case MSG_ArGetDouble:
      return RtnBool(mp && GetBytes(MPARMPTR(void*), 8));
    case MSG_ArGetPoint2:
      return RtnBool(mp && GetBytes(MPARMPTR(void*), 16));
    case MSG_ArGetPoint3:
      return RtnBool(mp && GetBytes(MPARMPTR(void*), 24));
    case MSG_ArMoveElem:
      return RtnBool(OnMoveElem(MPARMPTR(const MSGS_ArMoveElem*)));
    case MSG_ArSwap:
      return RtnBool(OnSwap(MPARMPTR(const MSGS_ArSwap*)));
    case MSG_ArPutStrA:
      return RtnBool(OnPutStrA(MPARMPTR(IStr*)));
    case MSG_ArPutStr:
      return RtnBool(OnPutStr(MPARMPTR(IStr*)));
    case MSG_ArPatchSize:
      return RtnBool(OnPatchSize(static_cast<uint32_t>(mp)));
    case MSG_ArGetFailed:
      // A successful get doesn't clear the flag, so a reader can make a run of gets and ask once
      // at the end whether one of them fell short.
      return RtnBool(m_wFlags & kGetFailed);
  }
  return IM_RTN_IGNORED;
}

void* CArray::ElemOfStride(int32_t index, uint32_t stride) {
  if (m_nStride != stride || index < 0 || static_cast<uint32_t>(index) >= m_nCount) return nullptr;
  return m_pData + static_cast<size_t>(index) * stride;
}

// The stride is handed on explicitly because it need not follow from size and alignment (see the
// array over a caller's buffer). No reference is added to the objects pointed to, so the copy's
// pointers are good only while someone else holds them. The cursor isn't copied.
void* CArray::OnDup() {
  // The copy holds the same pointers without owning them.
  CArray* a = Make(m_nElemSize, m_nGrow, m_nAlign, false, m_nStride);
  if (!a) return nullptr;
  if (!a->Reserve(m_nCount)) {
    a->Release();
    return nullptr;
  }
  std::memcpy(a->m_pData, m_pData, UsedBytes());
  a->m_nCount = m_nCount;
  return static_cast<IArray*>(a);
}

// Releasing needs the old count, so it comes first. The block keeps its capacity and is zeroed
// over all of it, not just over the elements that were in use.
void CArray::OnClear() {
  if (m_fOwns) ReleaseElems(0, m_nCount);
  m_nCount = 0;
  SetPos(0);
  std::memset(m_pData, 0, static_cast<size_t>(m_nCap) * m_nStride);
}

bool CArray::OnSetCount(uint32_t n) {
  if (!Reserve(n)) return false;
  m_nCount = n;
  return true;
}

// A negative number shortens the array: -3 takes 10 elements to 7, and more than there are is
// refused with the count unchanged. The negation runs in 64 bits because the smallest int32_t has
// no positive counterpart.
bool CArray::OnGrow(int32_t n) {
  if (n < 0) {
    uint32_t k = static_cast<uint32_t>(-static_cast<int64_t>(n));
    if (k > m_nCount) return false;
    m_nCount -= k;
    return true;
  }
  if (!Reserve(static_cast<uint64_t>(m_nCount) + static_cast<uint32_t>(n))) return false;
  m_nCount += static_cast<uint32_t>(n);
  return true;
}

// An empty array keeps one slot, so that the reallocation is never asked for zero bytes.
bool CArray::OnCompact() {
  uint32_t cap = m_nCount ? m_nCount : 1;
  return cap == m_nCap || Resize(cap);
}

// Answers the address of the first appended element, or null when the room can't be had. A count
// of 0 with a source means terminated text, measured here for strides of 1 and 2; the terminator
// is not appended.
void* CArray::OnAppend(const MSGS_ArAppend* r) {
  uint32_t n = r->n;
  if (n == 0 && r->src) {
    if (m_nStride == 1) n = static_cast<uint32_t>(std::strlen(static_cast<const char*>(r->src)));
    if (m_nStride == 2) n = StrLen16(static_cast<const char16_t*>(r->src));
  }
  // A source inside our own data moves with it.
  const uint8_t* src = static_cast<const uint8_t*>(r->src);
  // The offset has to be taken before Reserve, which may move the block and leave src pointing
  // into freed memory.
  bool own = src && Owns(src);
  size_t off = own ? static_cast<size_t>(src - m_pData) : 0;
  if (!Reserve(static_cast<uint64_t>(m_nCount) + n)) return nullptr;
  uint8_t* dst = m_pData + static_cast<size_t>(m_nCount) * m_nStride;
  // Without a source the call only makes room: the caller gets the address to fill, and the count
  // stays until it is raised separately.
  if (!src) return dst;
  if (own) src = m_pData + off;
  // A single element is read at its bare size, since a lone source object may have no padding
  // behind it; several must be laid out in strides. With size 12 and stride 16, one element reads
  // 12 bytes and three read 48.
  std::memmove(dst, src, n == 1 ? m_nElemSize : static_cast<size_t>(n) * m_nStride);
  m_nCount += n;
  return dst;
}

// An index past the end appends. The answer is the address of the first new element, or null with
// the array unchanged when memory runs out.
void* CArray::OnInsert(const void* src, uint32_t n, uint32_t index) {
  if (index > m_nCount) index = m_nCount;
  size_t bytes = n == 1 ? m_nElemSize : static_cast<size_t>(n) * m_nStride;
  // A source inside our own data is copied aside before anything moves.
  void* tmp = nullptr;
  if (src && Owns(src)) {
    if (!(tmp = StrMemAlloc(bytes))) return nullptr;
    std::memcpy(tmp, src, bytes);
    src = tmp;
  }
  uint8_t* at = nullptr;
  if (Reserve(static_cast<uint64_t>(m_nCount) + n)) {
    at = m_pData + static_cast<size_t>(index) * m_nStride;
    // Opens the gap: inserting 3 at index 2 of 5 elements moves elements 2 to 4 up to 5 to 7. The
    // ranges may overlap, hence memmove.
    std::memmove(at + static_cast<size_t>(n) * m_nStride, at,
                 static_cast<size_t>(m_nCount - index) * m_nStride);
    // With no source, an owning array zeroes the gap, because it still holds the pointers that
    // were just moved up and would release them twice. Other arrays leave the old bytes for the
    // caller to overwrite.
    if (src)
      std::memcpy(at, src, bytes);
    else if (m_fOwns)
      std::memset(at, 0, static_cast<size_t>(n) * m_nStride);
    m_nCount += n;
  }
  StrMemFree(tmp);
  return at;
}

// The range must lie wholly inside the elements; the 64-bit sum keeps a huge n from wrapping past
// the test. Objects are released before the tail closes over their slots: deleting 2 at index 1 of
// 6 moves elements 3 to 5 down to 1 to 3.
bool CArray::OnDelete(const MSGS_ArDelete* r) {
  if (static_cast<uint64_t>(r->index) + r->n > m_nCount) return false;
  if (m_fOwns) ReleaseElems(r->index, r->n);
  uint8_t* at = m_pData + static_cast<size_t>(r->index) * m_nStride;
  std::memmove(at, at + static_cast<size_t>(r->n) * m_nStride,
               static_cast<size_t>(m_nCount - r->index - r->n) * m_nStride);
  m_nCount -= r->n;
  // The vacated slots must not hold pointers that were released or moved.
  if (m_fOwns)
    std::memset(m_pData + static_cast<size_t>(m_nCount) * m_nStride, 0,
                static_cast<size_t>(r->n) * m_nStride);
  return true;
}

// Size and stride must both match, since the elements are copied as raw strides. An array may be
// appended to itself: OnAppend notices that the source lies in its own block.
void* CArray::OnAppendArray(IArray* other) {
  CArray* o = From(other);
  if (!o || o->m_nElemSize != m_nElemSize || o->m_nStride != m_nStride) return nullptr;
  // An empty array appends nothing (a count of 0 would mean a text here).
  if (o->m_nCount == 0) return m_pData + static_cast<size_t>(m_nCount) * m_nStride;
  MSGS_ArAppend r{o->m_pData, o->m_nCount};
  return OnAppend(&r);
}

bool CArray::OnMoveElem(const MSGS_ArMoveElem* r) {
  if (r->from >= m_nCount) return false;
  // The target names the place in front of which the element goes, counted before the move. Taking
  // it out shifts later places down by one: in A B C D E, from 1 to 4 becomes 3 and gives A C D B
  // E. A target at or past the end means last.
  uint32_t to = r->to >= m_nCount ? m_nCount - 1 : r->to > r->from ? r->to - 1 : r->to;
  if (to == r->from) return true;
  // Rotating the run between the two places moves the element without
  // releasing or copying the object it may point to.
  uint8_t tmp[256];
  // Strides up to 256 bytes are kept on the stack; only larger ones need an allocation, and its
  // failure leaves the order as it was.
  void* big = m_nStride > sizeof tmp ? StrMemAlloc(m_nStride) : nullptr;
  if (m_nStride > sizeof tmp && !big) return false;
  auto* keep = big ? static_cast<uint8_t*>(big) : tmp;
  uint8_t* from = m_pData + static_cast<size_t>(r->from) * m_nStride;
  uint8_t* dest = m_pData + static_cast<size_t>(to) * m_nStride;
  std::memcpy(keep, from, m_nStride);
  if (to < r->from)
    std::memmove(dest + m_nStride, dest, static_cast<size_t>(from - dest));
  else
    std::memmove(from, from + m_nStride, static_cast<size_t>(dest - from));
  std::memcpy(dest, keep, m_nStride);
  StrMemFree(big);
  return true;
}

// Only the element bytes are exchanged, the padding stays. Equal indexes change nothing.
bool CArray::OnSwap(const MSGS_ArSwap* r) {
  if (r->a >= m_nCount || r->b >= m_nCount) return false;
  uint8_t* a = m_pData + static_cast<size_t>(r->a) * m_nStride;
  uint8_t* b = m_pData + static_cast<size_t>(r->b) * m_nStride;
  for (uint32_t i = 0; i < m_nElemSize; ++i) {
    uint8_t t = a[i];
    a[i] = b[i];
    b[i] = t;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Factories

IArray* MakeArray(uint32_t elemSize, uint32_t growBy, uint32_t align) {
  return CArray::Make(elemSize, growBy, align);
}

// A capacity of 0 becomes 1, because Make would read 0 as a whole growth step.
IArray* MakeArraySized(uint32_t elemSize, uint32_t growBy, uint32_t align, uint32_t capacity) {
  return CArray::Make(elemSize, growBy, align, false, 0, capacity ? capacity : 1);
}

// Size and alignment of 8 give the stride that the pointer messages insist on. With owns set, the
// array releases its objects when they are deleted, cleared or destroyed with it.
IArray* MakeObjArray(uint32_t growBy, bool owns) { return CArray::Make(8, growBy, 8, owns); }

IArray* MakeArray(uint32_t growBy) { return CArray::Make(1, growBy, 1); }

// Takes over the buffer instead of copying it. It is later resized and freed through StrMemRealloc
// and StrMemFree, so it must come from the same allocator. On a null answer it still belongs to
// the caller; null data gives an empty array with storage of its own.
IArray* MakeArray(uint8_t* data, uint32_t n) {
  // The caller's buffer is taken as it is: byte strides despite the alignment.
  CArray* a = CArray::Make(1, 1024, 16, false, 1);
  if (!a) return nullptr;
  if (data) {
    StrMemFree(a->m_pData);
    a->m_pData = data;
    a->m_nCap = n;
    a->m_nCount = n;
  }
  return a;
}

namespace {

// The text length doubles as growth step and first capacity, so the Reserve below normally finds
// the room already there. The terminator is not stored. An empty text gets room for 256 units.
IArray* MakeUnits(const char16_t* p, uint32_t n) {
  CArray* a = CArray::Make(2, n ? n : 256, 2);
  if (!a) return nullptr;
  if (n && !a->Reserve(n)) {
    a->Release();
    return nullptr;
  }
  if (n) std::memcpy(a->m_pData, p, static_cast<size_t>(n) * 2);
  a->m_nCount = n;
  return a;
}

}  // namespace

IArray* MakeArray(IStr* s) { return s ? MakeUnits(s->StrPtr(), s->StrLen()) : MakeUnits(nullptr, 0); }

IArray* MakeArray(const char16_t* text) { return MakeUnits(text, StrLen16(text)); }

IArray* MakeArrayCopy(const uint8_t* data, uint32_t n) {
  CArray* a = CArray::Make(1, 128, 4);
  if (!a) return nullptr;
  if (!a->Reserve(n)) {
    a->Release();
    return nullptr;
  }
  a->m_nCount = n;
  // Zeroed first, so that null data leaves n zero elements.
  std::memset(a->m_pData, 0, a->UsedBytes());
  if (data && n) std::memcpy(a->m_pData, data, n);
  return a;
}
