// The engine's event-driven XML reader: one pass over a UTF-16 text,
// reporting tags, attributes, quoted texts, processing instructions, the
// DOCTYPE declaration and comments to a sink as messages of MSGC_XML.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc/ObjectModel.h"
#include "tarnc/Str.h"
#include "tarne/Export.h"

// The parser's result codes.
enum XMLERROR : int32_t {
  XMLERR_NONE = 0,
  XMLERR_LT_AT_END = 1,         // "<" is the last character of the text
  XMLERR_COMMENT = 2,           // "<!-" without a second "-", or no closing "-->"
  XMLERR_QUOTE = 3,             // a quoted string without its closing quote
  XMLERR_SLASH = 4,             // "/" not followed by ">"
  XMLERR_QUESTION = 5,          // "?" not followed by ">"
  XMLERR_BAD_CHAR = 6,          // a character that begins no token
  XMLERR_NAME_EXPECTED = 8,     // after "<", "</" or "<?"
  XMLERR_END_TAG_MISMATCH = 9,  // the end tag names another element
  XMLERR_END_TAG_GT = 10,       // ">" expected after the end tag's name
  XMLERR_START_TAG_GT = 11,     // ">" or "/>" expected after the attributes
  XMLERR_EQUALS_EXPECTED = 12,  // "=" expected after an attribute name
  XMLERR_VALUE_EXPECTED = 13,   // a quoted value expected after "="
  XMLERR_NO_TEXT = 15,          // null or empty text
  XMLERR_PI_END = 17,           // "?>" expected at the end of a processing instruction
  XMLERR_DOCTYPE_NAME = 18,     // a name expected after "DOCTYPE"
  XMLERR_DOCTYPE_TOKEN = 19,    // another token inside the declaration
  XMLERR_BANG = 20,             // "<!" followed by neither "--" nor "DOCTYPE"
  XMLERR_TOP_LEVEL = 21,        // a stray or unreadable token at the top level
  XMLERR_TOO_LONG = 22,         // a name, comment or quoted string longer than kXml... below
};

// The longest tokens the parser takes, in UTF-16 code units; longer ones are
// refused with XMLERR_TOO_LONG rather than cut.
constexpr uint32_t kXmlMaxName = 263;
constexpr uint32_t kXmlMaxComment = 8191;
constexpr uint32_t kXmlMaxValue = 16385;

// Messages to the sink. Names and texts are zero-terminated copies that live
// for the duration of the call; a name's length is its own.
enum : MSGID {
  MSG_XMLStartElement = MSGC_XML | 0x00,   // const char16_t* element name
  MSG_XMLEndElement = MSGC_XML | 0x01,     // const char16_t* element name
  MSG_XMLAttribute = MSGC_XML | 0x02,      // MSGS_XMLAttribute*
  MSG_XMLPIStart = MSGC_XML | 0x03,        // const char16_t* target name
  MSG_XMLPIEnd = MSGC_XML | 0x04,          // const char16_t* target name
  MSG_XMLDocTypeStart = MSGC_XML | 0x05,   // const char16_t* declared name
  MSG_XMLDocTypeEnd = MSGC_XML | 0x06,     // const char16_t* declared name
  MSG_XMLDocTypeName = MSGC_XML | 0x07,    // const char16_t* a name inside the declaration
  MSG_XMLDocTypeString = MSGC_XML | 0x08,  // const char16_t* a quoted string inside it
  MSG_XMLComment = MSGC_XML | 0x09,        // const char16_t* comment text
  MSG_XMLText = MSGC_XML | 0x0A,           // const char16_t* element content
  MSG_XMLDone = MSGC_XML | 0x0B,           // MSGS_XMLDone*
};
static_assert(MSG_XMLStartElement == 9728 && MSG_XMLDone == 9739);

struct MSGS_XMLAttribute {
  const char16_t* name;
  const char16_t* value;
};
static_assert(sizeof(MSGS_XMLAttribute) == 16 && offsetof(MSGS_XMLAttribute, value) == 8);

struct MSGS_XMLDone {
  int32_t code;  // XMLERROR
  uint32_t reserved;
  const char16_t* stop;  // start of the token where parsing stopped, or the end of the text
};
static_assert(sizeof(MSGS_XMLDone) == 16 && offsetof(MSGS_XMLDone, stop) == 8);

// Parses the whole text, reporting to sink; the result also goes to *out when
// out is not null. A null or empty text answers XMLERR_NO_TEXT and sends
// nothing.
TARNE_API XMLERROR ParseXML(IMObject* sink, IStr* text, XMLERROR* out);

// The same over a buffer of n code units (zero units inside are ordinary
// characters that begin no token).
TARNE_API XMLERROR ParseXMLText(IMObject* sink, const char16_t* text, size_t n, XMLERROR* out);

class IEntity;

// XML exchange of an entity tree. ExportXML writes the entity and its
// sub-lists, field by field, to the file at path, or to the clipboard when
// path is null or empty; it answers 0, or 1 when the text could not be
// written. ImportXML reads such a text (the file, or the clipboard) into the
// entities of the entity's document that carry the same ids and answers the
// parse result (XMLERR_NO_TEXT when there is no text). Read-only fields are
// never set; an event attribute's action type and script change only when
// the trust gate allows it.
TARNE_API int32_t ExportXML(IEntity* entity, const char16_t* path);
TARNE_API int32_t ImportXML(IEntity* entity, const char16_t* path);
