// The source-code tools (slot hCodeTools): they read the framework's header
// files, whose interfaces are documented in a fixed comment style, and make
// the material of the development kit from them: the documentation of a
// class and of each inline message wrapper, and each wrapper's argument
// record.
//
// The comment style: a comment line begins with "//" after blanks; "//" and
// '=' is a border, "//" and '-' a separator, any other comment line text. A
// class is documented by a border, a line "name - description", optionally a
// separator and more text lines, and a border.
//
// A cursor is the address of the caller's text pointer; the messages that
// read move it.
#pragma once

#include "tarnc/Export.h"
#include "tarnc/FileGroup.h"
#include "tarnc/ObjectModel.h"

class IArray;
class IStr;

enum : MSGID {
  MSG_CodeIsCodeTools = 0x5401,
  MSG_CodeFindClass = 0x5402,
  MSG_CodeScanClass = 0x5403,
  MSG_CodeOnClass = 0x5404,  // sent to the requester of a class scan
  MSG_CodeParseDoc = 0x5405,
  MSG_CodeFindDoc = 0x5406,
  MSG_CodeLibOf = 0x5407,
  MSG_CodeReadLine = 0x5415,
  MSG_CodeMatchWord = 0x5416,
  MSG_CodeMatchToken = 0x5417,
  MSG_CodeFindInLine = 0x5418,
  MSG_CodeReadToken = 0x5419,
  MSG_CodeParseArgs = 0x541A,
  MSG_CodeMakeMsgs = 0x541B,
};

// Answers of MSG_CodeReadLine.
enum : int32_t {
  CODE_LINE_END = 0,
  CODE_LINE_CODE = 1,
  CODE_LINE_BORDER = 2,
  CODE_LINE_SEPARATOR = 3,
  CODE_LINE_TEXT = 4,
};

// Answers of MSG_CodeLibOf: the library a text names.
enum : int32_t {
  CODE_LIB_CORE = 1,     // "tarnc"
  CODE_LIB_WINDOWS = 2,  // "tarnw"
  CODE_LIB_ENGINE = 3,   // anything else: "tarne"
};

// Argument records.
struct MSGS_CodeFindClass {
  IFileGroup* group;
  const char16_t* name;
  FGFILE** out;  // the file that declares the class; may be null
};
// The scan record: what a class scan collected for one wrapper.
struct MSGS_CodeScanClass {
  IMObject* requester;  // receives MSG_CodeOnClass for each wrapper
  IStr* header;         // the header's text
  IStr* comment;        // the comment lines, each followed by CR LF
  IStr* first;          // the first comment line after a border
  IStr* note;           // the comment line after a separator
  IStr* decl;           // the wrapper's declaration, blanks squeezed
  int32_t line;         // where the scan starts; the wrapper's line when sent
};
using MSGS_CodeOnClass = MSGS_CodeScanClass;
struct MSGS_CodeParseDoc {
  IStr* text;
  IStr* description;  // out
  IStr* body;         // out
  IStr* handle;       // out: the global handle of a singleton class
};
struct MSGS_CodeFindDoc {
  const char16_t** cursor;
  const char16_t* name;
};
struct MSGS_CodeReadLine {
  const char16_t** cursor;
  IStr* out;
  int32_t* line;        // counts the lines passed; may be null
  uint32_t skipBlanks;  // a code line is stored without its leading blanks
};
// MSG_CodeMatchWord, MSG_CodeMatchToken and MSG_CodeFindInLine.
struct MSGS_CodeMatchWord {
  const char16_t** cursor;
  const char16_t* word;
};
using MSGS_CodeMatchToken = MSGS_CodeMatchWord;
using MSGS_CodeFindInLine = MSGS_CodeMatchWord;
struct MSGS_CodeReadToken {
  const char16_t** cursor;
  IStr* out;
};
struct MSGS_CodeParseArgs {
  const char16_t** cursor;
  IArray* types;  // of IStr; the arrays take the references
  IArray* names;
};
static_assert(sizeof(MSGS_CodeFindClass) == 24 && offsetof(MSGS_CodeFindClass, out) == 16);
static_assert(sizeof(MSGS_CodeScanClass) == 56 && offsetof(MSGS_CodeScanClass, header) == 8 &&
              offsetof(MSGS_CodeScanClass, decl) == 40 && offsetof(MSGS_CodeScanClass, line) == 48);
static_assert(sizeof(MSGS_CodeParseDoc) == 32 && offsetof(MSGS_CodeParseDoc, handle) == 24);
static_assert(sizeof(MSGS_CodeFindDoc) == 16 && offsetof(MSGS_CodeFindDoc, name) == 8);
static_assert(sizeof(MSGS_CodeReadLine) == 32 && offsetof(MSGS_CodeReadLine, line) == 16 &&
              offsetof(MSGS_CodeReadLine, skipBlanks) == 24);
static_assert(sizeof(MSGS_CodeMatchWord) == 16 && offsetof(MSGS_CodeMatchWord, word) == 8);
static_assert(sizeof(MSGS_CodeReadToken) == 16 && offsetof(MSGS_CodeReadToken, out) == 8);
static_assert(sizeof(MSGS_CodeParseArgs) == 24 && offsetof(MSGS_CodeParseArgs, names) == 16);

class TARNC_API ICodeTools : public IMObject {
 public:
  bool CodeIsCodeTools() { return AsBool(Msg(MSG_CodeIsCodeTools, 0)); }
  // The offset of the class's declaration in the text of the first file of
  // the group that declares it, or -1.
  int32_t CodeFindClass(IFileGroup* group, const char16_t* name, FGFILE** out) {
    MSGS_CodeFindClass r{group, name, out};
    return AsInt(Msg(MSG_CodeFindClass, MpPtr(&r)));
  }
  // Scans the class from the record's line to its closing "};"; true when
  // at least one wrapper was found.
  bool CodeScanClass(MSGS_CodeScanClass* rec) { return AsBool(Msg(MSG_CodeScanClass, MpPtr(rec))); }
  bool CodeParseDoc(IStr* text, IStr* description, IStr* body, IStr* handle) {
    MSGS_CodeParseDoc r{text, description, body, handle};
    return AsBool(Msg(MSG_CodeParseDoc, MpPtr(&r)));
  }
  bool CodeFindDoc(const char16_t** cursor, const char16_t* name) {
    MSGS_CodeFindDoc r{cursor, name};
    return AsBool(Msg(MSG_CodeFindDoc, MpPtr(&r)));
  }
  int32_t CodeLibOf(IStr* text) { return AsInt(Msg(MSG_CodeLibOf, MpPtr(text))); }
  int32_t CodeReadLine(const char16_t** cursor, IStr* out, int32_t* line, bool skipBlanks) {
    MSGS_CodeReadLine r{cursor, out, line, skipBlanks ? 1u : 0u};
    return AsInt(Msg(MSG_CodeReadLine, MpPtr(&r)));
  }
  bool CodeMatchWord(const char16_t** cursor, const char16_t* word) {
    return SendWord(MSG_CodeMatchWord, cursor, word);
  }
  bool CodeMatchToken(const char16_t** cursor, const char16_t* word) {
    return SendWord(MSG_CodeMatchToken, cursor, word);
  }
  bool CodeFindInLine(const char16_t** cursor, const char16_t* word) {
    return SendWord(MSG_CodeFindInLine, cursor, word);
  }
  // Answers the delimiter that ended the token (a tab as a blank).
  char16_t CodeReadToken(const char16_t** cursor, IStr* out) {
    MSGS_CodeReadToken r{cursor, out};
    return static_cast<char16_t>(AsU32(Msg(MSG_CodeReadToken, MpPtr(&r))));
  }
  bool CodeParseArgs(const char16_t** cursor, IArray* types, IArray* names) {
    MSGS_CodeParseArgs r{cursor, types, names};
    return AsBool(Msg(MSG_CodeParseArgs, MpPtr(&r)));
  }
  // Turns a wrapper's declaration into its argument record, in place.
  bool CodeMakeMsgs(IStr* decl) { return AsBool(Msg(MSG_CodeMakeMsgs, MpPtr(decl))); }

 private:
  bool SendWord(MSGID id, const char16_t** cursor, const char16_t* word) {
    MSGS_CodeMatchWord r{cursor, word};
    return AsBool(Msg(id, MpPtr(&r)));
  }
};

// Makes the source-code tools and registers them in slot hCodeTools; their
// end clears the slot. Null when no memory was left.
TARNC_API IMObject* MakeCodeTools();
