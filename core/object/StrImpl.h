// CStr, the string object behind IStr. Its families of messages live in the
// Str*.cpp files beside this one; all of them work on the fields below.
#pragma once

#include "tarnc/Array.h"
#include "tarnc/Str.h"

class CStr final : public IStr {
 public:
  static constexpr uint32_t kGrowStep = 260;
  // Largest capacity in units; the byte size of the text must fit 32 bits.
  static constexpr uint32_t kMaxCap = 0x7FFFFFFFu;

  // A string with its first buffer, or null when no memory was left.
  static CStr* Make();
  // An empty string whose first buffer holds cap units (at least 1).
  static CStr* Make(uint32_t cap);

  ~CStr() override;
  void* Msg(MSGDISPATCH) override;

  // Storage rules shared by every family. Each answers false, and leaves the
  // string as it was, when memory ran out.
  bool Reserve(uint32_t n);
  void Clear();
  bool SetUnits(const char16_t* p, uint32_t n);
  // As SetUnits, in a buffer of exactly n + 1 units; p outside the buffer.
  bool SetSized(const char16_t* p, uint32_t n);
  bool AppendUnits(const char16_t* p, uint32_t n);
  bool InsertUnits(uint32_t pos, const char16_t* p, uint32_t n);
  void DeleteUnits(uint32_t pos, uint32_t n);
  void SetLen(uint32_t n);  // n < capacity; terminates and keeps the cursor inside

  char16_t* m_pText = nullptr;  // never null once made; terminated at m_nLen
  uint32_t m_nCap = 0;          // units, terminator included
  uint32_t m_nLen = 0;          // units before the terminator
  uint32_t m_nGrow = kGrowStep;
  uint32_t m_nPos = 0;       // parse cursor
  uint32_t m_nLineMark = 0;  // start of the data line read last
  uint8_t m_bSkipLines = 0;  // CR and LF count as blanks while parsing

  // Families that dispatch their own ids; each sets *handled when it knew the id.
  void* MsgParse(MSGID idMsg, MPPTR mp, bool* handled);   // StrParse.cpp
  void* MsgNumber(MSGID idMsg, MPPTR mp, bool* handled);  // StrNumber.cpp
  void* MsgValue(MSGID idMsg, MPPTR mp, bool* handled);   // StrValue.cpp
  void* MsgEscape(MSGID idMsg, MPPTR mp, bool* handled);  // StrEscape.cpp
  void* MsgPath(MSGID idMsg, MPPTR mp, bool* handled);    // StrPath.cpp
  void* MsgIni(MSGID idMsg, MPPTR mp, bool* handled);     // StrIni.cpp

 private:
  CStr() = default;
  bool Resize(uint32_t cap);
  bool Owns(const void* p) const;  // p points into our buffer
  bool IsLarge() const;            // more than two grow steps
  bool InsertCopy(uint32_t pos, const char16_t* p, uint32_t n);

  // Object messages (Str.cpp).
  void* OnObjCopy();
  bool OnSerialize(IArray* pAr);
  bool OnDeserialize(IArray* pAr);

  // Setting and editing (StrEdit.cpp).
  uint32_t OnSetStr(IStr* s);
  uint32_t OnSetA(const char* text);
  uint32_t OnSet(const char16_t* text);
  uint32_t OnSetUntil(const MSGS_StrSetUntil* r);
  uint32_t OnSetAN(const MSGS_StrSetAN* r);
  uint32_t OnSetN(const MSGS_StrSetN* r);
  bool OnAppendStr(IStr* s);
  bool OnAppendA(const char* text, uint32_t n);
  bool OnInsertStr(const MSGS_StrInsertStr* r);
  bool OnInsert(const MSGS_StrInsert* r);
  bool OnInsertChar(const MSGS_StrInsertChar* r);
  uint32_t OnDelete(const MSGS_StrDelete* r);
  bool OnTypeChar(uint32_t key);
  bool OnAddLength(uint32_t n);
  bool OnSetLength(uint32_t n);
  uint32_t OnAppendChar(char16_t ch);
  bool OnCompact();
  int32_t OnReplace(const MSGS_StrReplace* r);
  uint32_t OnGetText(char16_t* buf);
  uint32_t OnGetTextA(char* buf);

  // Comparing and finding (StrCompare.cpp).
  int32_t OnCompareStr(IStr* s);
  int32_t OnCompare(const char16_t* text);
  int32_t OnCompareCase(const char16_t* text);
  int32_t OnCompareN(MSGS_StrCompareN* r);
  int32_t OnFind(const MSGS_StrFind* r);

  // Lines, case and trimming (StrLines.cpp).
  void OnSwapBytes();
  uint32_t OnLineCount();
  bool OnIsWide();
  bool OnSetLineEnds(uint32_t style);
  bool OnDropLast(char16_t ch);
  void OnRemoveChar(char16_t ch);
  char16_t* OnLower();
  char16_t* OnUpper();
  bool OnCutAtChar(char16_t ch);
  uint32_t OnLineStart(uint32_t line);
  uint32_t OnLineOfPos(uint32_t pos);
  void OnTrimLeft();
  void OnTrimRight();

  // Files (StrFile.cpp).
  bool OnSaveFile(const char16_t* path);
};

// Length of a terminated text; 0 for null.
uint32_t StrLen16(const char16_t* p);
