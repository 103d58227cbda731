// CArray, the array object behind IArray. Its families of messages live in
// the Array*.cpp files beside this one; all of them work on the fields below.
#pragma once

#include "tarnc/Array.h"

class CArray final : public IArray {
 public:
  // The data area must stay addressable by the 32-bit byte cursor.
  static constexpr uint64_t kMaxBytes = 0xFFFFFFFFull;
  // m_wFlags: a get ran past the elements in use.
  static constexpr uint16_t kGetFailed = 0x0001;

  // An array with capacity for one grow step (or for `first` elements when
  // that is not 0), or null when no memory was left or the sizes are beyond
  // the data area. growBy 0 gives 256, align 0 gives 1, elemSize 0 gives 1,
  // stride 0 gives elemSize rounded up to align.
  static CArray* Make(uint32_t elemSize, uint32_t growBy, uint32_t align, bool owns = false,
                      uint32_t stride = 0, uint32_t first = 0);
  // The array behind an interface pointer, or null for any other object.
  static CArray* From(IMObject* p);

  ~CArray() override;
  void* Msg(MSGDISPATCH) override;

  // Makes room for n elements; false, with the array unchanged, when memory
  // ran out or the area would pass kMaxBytes.
  bool Reserve(uint64_t n);
  // The same without rounding up to the grow step.
  bool ReserveExact(uint64_t n);
  uint64_t UsedBytes() const { return static_cast<uint64_t>(m_nCount) * m_nStride; }
  // Element i of those in use, or null past them.
  uint8_t* At(uint32_t i) const {
    return i < m_nCount ? m_pData + static_cast<size_t>(i) * m_nStride : nullptr;
  }
  // Bytes in use after the cursor.
  uint32_t Remaining() const;
  // The put step: grows the count by k, answers where the k bytes go at the
  // cursor and moves the cursor past them; null when that fails.
  uint8_t* PutSpace(uint32_t k);
  bool PutBytes(const void* p, uint32_t k);
  // The get step: k bytes at the cursor, or false with *out zeroed and the
  // array marked when fewer are left.
  bool GetBytes(void* out, uint32_t k);
  void MarkGetFailed() { m_wFlags |= kGetFailed; }
  void SetPos(uint32_t pos) {
    m_nPos = pos;
    m_wFlags &= static_cast<uint16_t>(~kGetFailed);
  }

  uint8_t* m_pData = nullptr;
  uint32_t m_nCap = 0;  // elements
  uint32_t m_nCount = 0;
  uint32_t m_nElemSize = 1;
  uint32_t m_nGrow = 256;
  uint32_t m_nAlign = 1;
  uint32_t m_nStride = 1;
  uint32_t m_fOwns = 0;
  uint32_t m_nPos = 0;  // byte cursor of the put and get messages

 private:
  CArray() = default;
  bool Resize(uint32_t cap);
  bool Owns(const void* p) const;  // p points into our data
  void ReleaseElems(uint32_t index, uint32_t n);

  // Elements (Array.cpp).
  void* OnDup();
  void OnClear();
  bool OnSetCount(uint32_t n);
  bool OnGrow(int32_t n);
  bool OnCompact();
  void* OnAppend(const MSGS_ArAppend* r);
  void* OnInsert(const void* src, uint32_t n, uint32_t index);
  bool OnDelete(const MSGS_ArDelete* r);
  void* OnAppendArray(IArray* other);
  bool OnMoveElem(const MSGS_ArMoveElem* r);
  bool OnSwap(const MSGS_ArSwap* r);
  void* ElemOfStride(int32_t index, uint32_t stride);

  // Cursor, put and get (ArrayCursor.cpp).
  void OnSetPosPtr(const void* p);
  bool OnWriteSizePrefix();
  bool OnPatchSize(uint32_t offset);
  bool OnPutStrA(IStr* s);
  bool OnPutStr(IStr* s);

  // Serialised and packed forms (ArrayPacked.cpp).
  bool OnSerialize(IArray* pAr);
  bool OnDeserialize(IArray* pAr);
  bool OnLoadPacked(IBDScan* scan);
  bool OnSavePacked(uint8_t** cursor);

  // Files (ArrayFile.cpp).
  bool OnLoadFile(const char16_t* path);
  bool OnSaveFile(const char16_t* path);
};

// The stride of elemSize bytes at alignment align; 0 when beyond the data area.
uint32_t ArStride(uint32_t elemSize, uint32_t align);
