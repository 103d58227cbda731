// CServices: the services object of slot 2. Its handlers hold the object's
// state (the token buffer and the base path) and hand the work to the
// helpers of SvcTextImpl.h, PathImpl.h, TokenImpl.h, DateImpl.h and
// SvcFilesImpl.h.
#pragma once

#include "tarnc/Svc.h"

class CServices : public IServices {
 public:
  // A new object that is not registered in any slot.
  static CServices* Make();
  ~CServices() override;

  void* Msg(MSGDISPATCH) override;

  // The last token read by the token-based scanners.
  const char16_t* Token() const { return m_szToken; }
  const char16_t* BasePath() const { return m_szBasePath; }

 private:
  CServices() = default;

  // The message families: each answers its own messages and sets *handled.
  void* MsgPaths(MSGID idMsg, MPPTR mp, bool* handled);    // ServicesPaths.cpp
  void* MsgText(MSGID idMsg, MPPTR mp, bool* handled);     // ServicesText.cpp
  void* MsgTokens(MSGID idMsg, MPPTR mp, bool* handled);   // ServicesTokens.cpp
  void* MsgWriters(MSGID idMsg, MPPTR mp, bool* handled);  // ServicesWriters.cpp
  void* MsgDates(MSGID idMsg, MPPTR mp, bool* handled);    // ServicesDates.cpp
  void* MsgFiles(MSGID idMsg, MPPTR mp, bool* handled);    // ServicesFiles.cpp

  // Paths.
  void* OnExpandPath(MSGS_SvcExpandPath* r);
  void* OnStripFileName(char16_t* path);
  void* OnMakeAppPath(MSGS_SvcMakeAppPath* r);
  void* OnProgramFile(MSGS_SvcProgramFile* r);
  void* OnSetExt(MSGS_SvcSetExt* r);
  void* OnMakeRelPath(MSGS_SvcMakeRelPath* r);
  void* OnSetBasePathA(const char* path);
  void* OnSetBasePath(const char16_t* path);

  // Text and lists.
  void* OnStrCopyN(MSGS_SvcStrCopyN* r);
  void* OnStrCat(MSGS_SvcStrCat* r);
  void* OnSubStr(MSGS_SvcSubStr* r);
  void* OnMultiStrCopy(MSGS_SvcMultiStrCopy* r);
  void* OnAppendDigits(MSGS_SvcAppendDigits* r);

  // Tokenizer.
  void* OnScanKeyword(MSGS_SvcScanKeyword* r);
  void* OnScanBool(MSGS_SvcScanBool* r);
  void* OnSkipToken(MSGS_SvcSkipToken* r);
  void* OnTokenStartsWith(const char16_t* text);
  void* OnScanCtrlLoc(MSGS_SvcScanCtrlLoc* r);
  void* OnScanSide(MSGS_SvcScanSide* r);
  void* OnScanPath(MSGS_SvcScanPath* r);
  void* OnScanPoint(MSGS_SvcScanPoint2* r, uint32_t count);

  // Value writers.
  void* OnPutText(char16_t** cursor, const char16_t* text, uint32_t n);
  void* OnPutInt64(char16_t** cursor, int64_t v);
  void* OnPutUInt64(char16_t** cursor, uint64_t v);
  void* OnPutHexBare(MSGS_SvcPutHexBare* r);
  void* OnPutHex(char16_t** cursor, uint64_t v, int32_t width);
  void* OnPutDouble(char16_t** cursor, double v, int32_t width, int32_t precision);
  void* OnPutPoint(char16_t** cursor, const double* v, int n);
  void* OnPutIPv4(MSGS_SvcPutIPv4* r);
  void* OnPutAngle(MSGS_SvcPutAngle* r);
  void* OnPutDate(MSGS_SvcPutDate* r, uint32_t (*text)(char16_t*, int64_t));
  void* OnPutTwoDigits(MSGS_SvcPutTwoDigits* r);

  // Date and time.
  void* OnTimeText(MSGS_SvcDateText* r, uint32_t (*text)(char16_t*, int64_t));
  void* OnTimeToDate(MSGS_SvcTimeToDate* r);
  void* OnDateToTime(MSGS_SvcDateToTime* r);
  void* OnTimeUnit(MSGS_SvcTimeUnit* r);
  void* OnDayName(MSGS_SvcDayName* r);
  void* OnMonthName(MSGS_SvcMonthName* r);
  void* OnYearText(MSGS_SvcYearText* r);
  void* OnAddTime(MSGS_SvcAddTime* r, MSGID idMsg);
  void* OnTimeInPlace(int64_t* time, MSGID idMsg);

  // Files, text files and encodings.
  void* OnReadFile(MSGS_SvcReadFile* r);
  void* OnWriteFile(MSGS_SvcWriteFile* r);
  void* OnCopyFile(MSGS_SvcCopyFile* r);
  void* OnReadTextFile(const char16_t* path);
  void* OnWriteTextFile(MSGS_SvcWriteTextFile* r);
  void* OnReplace(MSGS_SvcReplace* r);
  void* OnUtf8ToStr(MSGS_SvcUtf8ToStr* r);
  void* OnToUtf8Buf(MSGS_SvcToUtf8Buf* r);
  void* OnFromUtf8Buf(MSGS_SvcFromUtf8Buf* r);
  void* OnHexDump(MSGS_SvcHexDump* r);
  void* OnDeleteTree(const char16_t* folder);
  void* OnDeleteTreeItem(MSGS_SvcDeleteTreeItem* r);

  char16_t m_szToken[SVC_MAX_TOKEN] = {};
  char16_t m_szBasePath[SVC_MAX_PATH] = {};
};

namespace svc {

// The argument record a message carries, and a pointer answer of a constant
// buffer: the shared shapes of the family dispatchers.
template <class T>
T* Rec(MPPTR mp) {
  return reinterpret_cast<T*>(mp);
}

inline void* Ptr(const void* p) { return const_cast<void*>(p); }

}  // namespace svc
