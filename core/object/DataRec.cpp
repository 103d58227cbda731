// CData, the data record behind IData.
#include "tarnc/DataRec.h"

#include <new>

#include "tarnc/Array.h"
#include "tarnc/Str.h"

namespace {

// Interfaces are single-inheritance IMObjects; IImage is not declared in
// full here, so its pointer is taken as the object it is.
IMObject* AsObj(IImage* p) { return reinterpret_cast<IMObject*>(p); }

// Takes the pointer by reference so the field itself becomes null; releasing the same field again,
// as the destructor may after a reset, then does nothing.
template <class T>
void ReleaseObj(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// Holds one value tagged with its kind, plus a name, an info text, two further objects and some
// numbers. The record owns a reference to each object it holds: a get message lends the pointer
// and leaves that reference here, while a take message hands the value's reference to the caller.
class CData final : public IData {
 public:
  static CData* Make() { return new (std::nothrow) CData; }

  ~CData() override {
    ReleaseObj(m_pObj);
    ReleaseObj(m_pObj2);
    ReleaseObj(m_pValue);
    ReleaseObj(m_pName);
    ReleaseObj(m_pInfo);
  }

  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_ObjCopy:
      case MSG_DataDup:
        return OnDup();
      case MSG_DataIsData:
        return RtnBool(true);
      case MSG_DataType:
        return RtnInt(m_nKind);
      case MSG_DataSetStr:
        return OnSetValue(MPARMPTR(IMObject*), DATATYPE_STRING);
      case MSG_DataSetArray:
        return OnSetValue(MPARMPTR(IMObject*), DATATYPE_ARRAY);
      case MSG_DataSetImage:
        return OnSetValue(MPARMPTR(IMObject*), DATATYPE_IMAGE);
      case MSG_DataGetStr:
        return OnGetValue(DATATYPE_STRING);
      case MSG_DataGetArray:
        return OnGetValue(DATATYPE_ARRAY);
      case MSG_DataGetImage:
        return OnGetValue(DATATYPE_IMAGE);
      case MSG_DataTakeStr:
        return OnTakeValue(DATATYPE_STRING);
      case MSG_DataTakeArray:
        return OnTakeValue(DATATYPE_ARRAY);
      case MSG_DataTakeImage:
        return OnTakeValue(DATATYPE_IMAGE);
      case MSG_DataSetName:
        return OnSetName(MPARMPTR(const char16_t*));
      case MSG_DataSetNameStr:
        return OnSetText(m_pName, MPARMPTR(IStr*));
      case MSG_DataGetName:
        return m_pName;
      case MSG_DataSetInfo:
        return OnSetInfo(MPARMPTR(IStr*));
      case MSG_DataGetInfo:
        return m_pInfo;
      case MSG_DataSetError:
        return RtnInt(m_nError = MPARMINT);
      case MSG_DataGetError:
        return RtnInt(m_nError);
      case MSG_DataSetStatus:
        return RtnInt(m_nStatus = MPARMINT);
      case MSG_DataGetStatus:
        return RtnInt(m_nStatus);
      case MSG_DataSetNum:
        // The whole message parameter is the number, so it is not narrowed to an int as the error,
        // status and job are.
        return RtnI64(m_nNum = static_cast<int64_t>(mp));
      case MSG_DataGetNum:
        return RtnI64(m_nNum);
      case MSG_DataSetJob:
        return RtnInt(m_nJob = MPARMINT);
      case MSG_DataGetJob:
        return RtnInt(m_nJob);
      case MSG_DataSetObj:
        return OnSetObj(m_pObj, MPARMPTR(IMObject*));
      case MSG_DataGetObj:
        return m_pObj;
      case MSG_DataSetObj2:
        return OnSetObj(m_pObj2, MPARMPTR(IMObject*));
      case MSG_DataGetObj2:
        return m_pObj2;
      case MSG_DataSetNum2:
        return RtnI64(m_nNum2 = static_cast<int64_t>(mp));
      case MSG_DataGetNum2:
        return RtnI64(m_nNum2);
      case MSG_DataReset:
        return OnReset();
    }
    return IM_RTN_IGNORED;
  }

  // The fields the factories fill.
  void SetValue(IMObject* p, DATATYPE kind) {
    // Overwrites without releasing, so the old value must already be gone: the factories call this
    // on a fresh record, OnSetValue after its release.
    m_pValue = p;
    m_nKind = kind;
  }
  IStr* m_pName = nullptr;
  IStr* m_pInfo = nullptr;
  int32_t m_nError = 0;

 private:
  CData() = default;

  // The number travels as the pointer's own bits; the receiver must cast it back and never
  // dereference it.
  static void* RtnI64(int64_t v) { return reinterpret_cast<void*>(static_cast<uintptr_t>(v)); }

  // Nothing sends these; a copy carries no contents, since the objects it
  // holds need not know how to copy themselves.
  void* OnDup() { return static_cast<IData*>(Make()); }

  // Takes over the caller's reference to p. Setting the pointer already held skips the release,
  // which could otherwise end the object about to be stored; null just empties the value.
  void* OnSetValue(IMObject* p, DATATYPE kind) {
    if (p != m_pValue) ReleaseObj(m_pValue);
    SetValue(p, kind);
    return IM_RTN_NOTHING;
  }

  // A record holding a string answers null when asked for its array or image, so a caller never
  // gets an object of the wrong kind.
  void* OnGetValue(DATATYPE kind) { return m_nKind == kind ? m_pValue : nullptr; }

  // Empties the record whether or not the kind matches, but leaves the kind as it was: after a
  // string is taken, the type still reads DATATYPE_STRING while a get returns null.
  void* OnTakeValue(DATATYPE kind) {
    IMObject* p = m_pValue;
    m_pValue = nullptr;
    if (m_nKind == kind) return p;
    // Nobody takes a value of the other kind, so it goes now rather than leak.
    if (p) p->Release();
    return nullptr;
  }

  void* OnSetName(const char16_t* text) {
    ReleaseObj(m_pName);
    if (text) m_pName = MakeStr(text);
    return IM_RTN_NOTHING;
  }

  // Stores s itself along with the caller's reference, whereas OnSetName builds a new string from
  // plain text.
  void* OnSetText(IStr*& field, IStr* s) {
    if (s != field) ReleaseObj(field);
    field = s;
    return IM_RTN_NOTHING;
  }

  // What is stored is the string MakeStr returns; the caller's reference to s is not taken over.
  void* OnSetInfo(IStr* s) {
    ReleaseObj(m_pInfo);
    if (s) m_pInfo = MakeStr(s);
    return IM_RTN_NOTHING;
  }

  void* OnSetObj(IMObject*& field, IMObject* p) {
    if (p != field) ReleaseObj(field);
    field = p;
    return p;
  }

  // Clears only value, name, info, error and kind. The two objects, both numbers, the status and
  // the job survive a reset.
  void* OnReset() {
    ReleaseObj(m_pValue);
    ReleaseObj(m_pName);
    ReleaseObj(m_pInfo);
    m_nError = 0;
    m_nKind = DATATYPE_OTHER;
    return IM_RTN_NOTHING;
  }

  IMObject* m_pValue = nullptr;  // IStr, IArray or IImage, as the kind says
  int64_t m_nNum = 0;
  IMObject* m_pObj = nullptr;
  IMObject* m_pObj2 = nullptr;
  int64_t m_nNum2 = 0;
  int32_t m_nStatus = 0;
  int32_t m_nJob = 0;
  DATATYPE m_nKind = DATATYPE_OTHER;
};

// Consumes the reference to p on success and failure alike, so callers must not release it
// afterwards. A null p still yields a record of the given kind, with no value.
IData* MakeValueData(IMObject* p, DATATYPE kind) {
  CData* d = CData::Make();
  if (!d) {
    // The reference was handed to us; it must not leak with the record.
    if (p) p->Release();
    return nullptr;
  }
  d->SetValue(p, kind);
  return d;
}

}  // namespace

IData* MakeData() { return CData::Make(); }

IData* MakeStrData(IStr* s) { return MakeValueData(s, DATATYPE_STRING); }

IData* MakeStrData(const char16_t* text) {
  IStr* s = MakeStr(text);
  // A failed string gives no record at all, rather than a string record with a null value.
  return s ? MakeValueData(s, DATATYPE_STRING) : nullptr;
}

IData* MakeAryData(IArray* a) { return MakeValueData(a, DATATYPE_ARRAY); }

IData* MakeAryData(const uint8_t* data, uint32_t len) {
  IArray* a = MakeArrayCopy(data, len);
  return a ? MakeValueData(a, DATATYPE_ARRAY) : nullptr;
}

IData* MakeImgData(IImage* image) { return MakeValueData(AsObj(image), DATATYPE_IMAGE); }

IData* MakeErrData(const char16_t* name, const char16_t* info, int32_t error) {
  // The holder releases the half-filled record on an early return, and with it a name already made
  // when the info fails; detach hands the finished record to the caller.
  MRef<CData> d(CData::Make());
  if (!d) return nullptr;
  if (name && !(d->m_pName = MakeStr(name))) return nullptr;
  if (info && !(d->m_pInfo = MakeStr(info))) return nullptr;
  d->m_nError = error;
  return d.detach();
}
