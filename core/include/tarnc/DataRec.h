// The data record: one value (a string, a byte array or an image) with two
// texts, two numbers, two objects, an error code, a status and a job kind.
// Asynchronous jobs fill one and post it back to whoever asked; that side
// reads it, takes the value over when it wants it, and releases the record.
//
// The record owns everything it holds: the value, both texts and both
// objects are released with it, and every set releases what it replaces.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

class IStr;
class IArray;
class IImage;  // the image object; like every interface, an IMObject at offset 0

enum : MSGID {
  MSG_DataIsData = 0x2B00,
  MSG_DataDup = 0x2B01,
  MSG_DataType = 0x2B02,
  MSG_DataSetStr = 0x2B0A,
  MSG_DataSetArray = 0x2B0B,
  MSG_DataSetImage = 0x2B0C,
  MSG_DataGetStr = 0x2B1E,
  MSG_DataGetArray = 0x2B1F,
  MSG_DataGetImage = 0x2B20,
  MSG_DataTakeStr = 0x2B28,
  MSG_DataTakeArray = 0x2B29,
  MSG_DataTakeImage = 0x2B2A,
  MSG_DataSetName = 0x2B64,
  MSG_DataSetNameStr = 0x2B65,
  MSG_DataGetName = 0x2B66,
  MSG_DataSetInfo = 0x2B6E,
  MSG_DataGetInfo = 0x2B6F,
  MSG_DataSetError = 0x2B70,
  MSG_DataGetError = 0x2B71,
  MSG_DataSetStatus = 0x2B72,
  MSG_DataGetStatus = 0x2B73,
  MSG_DataSetNum = 0x2B74,
  MSG_DataGetNum = 0x2B75,
  MSG_DataSetJob = 0x2B76,
  MSG_DataGetJob = 0x2B77,
  MSG_DataSetObj = 0x2B78,
  MSG_DataGetObj = 0x2B79,
  MSG_DataSetObj2 = 0x2B7A,
  MSG_DataGetObj2 = 0x2B7B,
  MSG_DataSetNum2 = 0x2B7C,
  MSG_DataGetNum2 = 0x2B7D,
  MSG_DataReset = 0x2BC8,
};

class TARNC_API IData : public IMObject {
 public:
  bool DataIsData() { return AsBool(Msg(MSG_DataIsData, 0)); }
  IData* DataDup() { return static_cast<IData*>(Msg(MSG_DataDup, 0)); }
  // The DATATYPE of the value: 0 none, 1 string, 2 image, 3 array.
  DATATYPE DataType() { return static_cast<DATATYPE>(AsInt(Msg(MSG_DataType, 0))); }

  // The record takes over the caller's reference and releases the old value.
  void DataSetStr(IStr* s) { Msg(MSG_DataSetStr, MpPtr(s)); }
  void DataSetArray(IArray* a) { Msg(MSG_DataSetArray, MpPtr(a)); }
  void DataSetImage(IImage* image) { Msg(MSG_DataSetImage, MpPtr(image)); }
  // The value when it is of that kind, else null; the record keeps it.
  IStr* DataGetStr() { return static_cast<IStr*>(Msg(MSG_DataGetStr, 0)); }
  IArray* DataGetArray() { return static_cast<IArray*>(Msg(MSG_DataGetArray, 0)); }
  IImage* DataGetImage() { return static_cast<IImage*>(Msg(MSG_DataGetImage, 0)); }
  // The record gives up its value whatever the kind; the caller owns the
  // answer, which is null when the value was of another kind.
  IStr* DataTakeStr() { return static_cast<IStr*>(Msg(MSG_DataTakeStr, 0)); }
  IArray* DataTakeArray() { return static_cast<IArray*>(Msg(MSG_DataTakeArray, 0)); }
  IImage* DataTakeImage() { return static_cast<IImage*>(Msg(MSG_DataTakeImage, 0)); }

  // A copy of the text becomes the name; null leaves no name.
  void DataSetName(const char16_t* text) { Msg(MSG_DataSetName, MpPtr(text)); }
  // The string becomes the name (reference taken over).
  void DataSetNameStr(IStr* s) { Msg(MSG_DataSetNameStr, MpPtr(s)); }
  IStr* DataGetName() { return static_cast<IStr*>(Msg(MSG_DataGetName, 0)); }
  // A copy of the string becomes the info; null leaves no info.
  void DataSetInfo(IStr* s) { Msg(MSG_DataSetInfo, MpPtr(s)); }
  IStr* DataGetInfo() { return static_cast<IStr*>(Msg(MSG_DataGetInfo, 0)); }

  int32_t DataSetError(int32_t v) { return AsInt(Msg(MSG_DataSetError, MpI32(v))); }
  int32_t DataGetError() { return AsInt(Msg(MSG_DataGetError, 0)); }
  int32_t DataSetStatus(int32_t v) { return AsInt(Msg(MSG_DataSetStatus, MpI32(v))); }
  int32_t DataGetStatus() { return AsInt(Msg(MSG_DataGetStatus, 0)); }
  int64_t DataSetNum(int64_t v) { return AsI64(Msg(MSG_DataSetNum, static_cast<MPPTR>(v))); }
  int64_t DataGetNum() { return AsI64(Msg(MSG_DataGetNum, 0)); }
  int32_t DataSetJob(int32_t v) { return AsInt(Msg(MSG_DataSetJob, MpI32(v))); }
  int32_t DataGetJob() { return AsInt(Msg(MSG_DataGetJob, 0)); }
  // The record owns the object from now on and releases the one it held.
  IMObject* DataSetObj(IMObject* p) { return static_cast<IMObject*>(Msg(MSG_DataSetObj, MpPtr(p))); }
  IMObject* DataGetObj() { return static_cast<IMObject*>(Msg(MSG_DataGetObj, 0)); }
  IMObject* DataSetObj2(IMObject* p) { return static_cast<IMObject*>(Msg(MSG_DataSetObj2, MpPtr(p))); }
  IMObject* DataGetObj2() { return static_cast<IMObject*>(Msg(MSG_DataGetObj2, 0)); }
  int64_t DataSetNum2(int64_t v) { return AsI64(Msg(MSG_DataSetNum2, static_cast<MPPTR>(v))); }
  int64_t DataGetNum2() { return AsI64(Msg(MSG_DataGetNum2, 0)); }

  // Releases the value, the name and the info; clears the error code and the
  // kind. Numbers, objects, status and job kind stay.
  void DataReset() { Msg(MSG_DataReset, 0); }

 private:
  static MPPTR MpI32(int32_t v) noexcept { return static_cast<MPPTR>(static_cast<uint32_t>(v)); }
  static int64_t AsI64(void* r) noexcept { return static_cast<int64_t>(reinterpret_cast<uintptr_t>(r)); }
};

// Factories. Each answers a new record with one reference, or null when no
// memory was left; every field not named is 0 or null.
TARNC_API IData* MakeData();
// Kind 1 holding s (the reference is taken over).
TARNC_API IData* MakeStrData(IStr* s);
// Kind 1 holding a new string of the text.
TARNC_API IData* MakeStrData(const char16_t* text);
// Kind 3 holding a (the reference is taken over).
TARNC_API IData* MakeAryData(IArray* a);
// Kind 3 holding a new array of len bytes copied from data.
TARNC_API IData* MakeAryData(const uint8_t* data, uint32_t len);
// Kind 2 holding the image (the reference is taken over).
TARNC_API IData* MakeImgData(IImage* image);
// Kind 0 with copies of the texts that are not null and the error code.
TARNC_API IData* MakeErrData(const char16_t* name, const char16_t* info, int32_t error);
