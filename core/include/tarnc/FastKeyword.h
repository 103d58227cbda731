// Keyword tables: a word is recognised character by character. Reset at the
// start of a word, feed its characters and a 0 at its end; the 0 answers the
// class the word was added with, or 0 when the word is not in the table.
// The text editor colours source text with the built-in set.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/ObjectModel.h"

enum : MSGID {
  MSG_FKReset = 0x5600,
  MSG_FKAdd = 0x5601,
  MSG_FKFeed = 0x5602,
  MSG_FKLoadBuiltIn = 0x5603,
};

// Classes of the built-in set.
enum : uint16_t {
  FK_CLASS_INCLUDE = 1,
  FK_CLASS_PREPROCESSOR = 2,
  FK_CLASS_LANGUAGE = 100,
  FK_CLASS_MSGMACRO = 1000,
  FK_CLASS_RETURN = 2000,
  FK_CLASS_FORWARD = 3000,
  FK_CLASS_OBJC = 4000,
};

struct MSGS_FKAdd {
  const char16_t* word;
  uint16_t cls;
};
static_assert(sizeof(MSGS_FKAdd) == 16 && offsetof(MSGS_FKAdd, cls) == 8);

class TARNC_API IFastKeyword : public IMObject {
 public:
  void FKReset() { Msg(MSG_FKReset, 0); }
  // False when the word is already there (or could not be added).
  bool FKAdd(const char16_t* word, uint16_t cls) {
    MSGS_FKAdd r{word, cls};
    return AsBool(Msg(MSG_FKAdd, MpPtr(&r)));
  }
  uint16_t FKFeed(char16_t c) { return static_cast<uint16_t>(AsU32(Msg(MSG_FKFeed, MpU32(c)))); }
  void FKLoadBuiltIn() { Msg(MSG_FKLoadBuiltIn, 0); }
};

// A new empty table whose nodes are reserved growBy at a time (0 gives
// 4096); null when no memory was left.
TARNC_API IFastKeyword* MakeFastKeyword(uint32_t growBy);
