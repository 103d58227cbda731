// The engine's XML reader fed whatever the fuzzer makes. Every text ends with
// exactly one done message, whose stopping position lies inside the text, and
// every name and value the sink sees is within the reader's limits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "tarne/Xml.h"

namespace {

// Counts units up to the first zero, so a string the reader failed to terminate would be read past
// its end here.
size_t Len(const char16_t* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Holds bare pointers into the caller's text, so that text must outlive the sink and stay
// unchanged during the parse.
class Sink : public IMObject {
 public:
  Sink(const char16_t* begin, const char16_t* end) : m_begin(begin), m_end(end) {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_XMLStartElement:
      case MSG_XMLEndElement:
      case MSG_XMLPIStart:
      case MSG_XMLPIEnd:
      case MSG_XMLDocTypeStart:
      case MSG_XMLDocTypeEnd:
      case MSG_XMLDocTypeName:
        // The limits are inclusive: a name of exactly kXmlMaxName units passes, one unit more
        // fails.
        if (Len(reinterpret_cast<const char16_t*>(mp)) > kXmlMaxName) Fail("name over the limit");
        break;
      case MSG_XMLComment:
        if (Len(reinterpret_cast<const char16_t*>(mp)) > kXmlMaxComment) Fail("comment over the limit");
        break;
      case MSG_XMLDocTypeString:
      case MSG_XMLText:
        if (Len(reinterpret_cast<const char16_t*>(mp)) > kXmlMaxValue) Fail("value over the limit");
        break;
      case MSG_XMLAttribute: {
        auto* a = reinterpret_cast<const MSGS_XMLAttribute*>(mp);
        if (Len(a->name) > kXmlMaxName || Len(a->value) > kXmlMaxValue) Fail("attribute over the limit");
        break;
      }
      case MSG_XMLDone: {
        auto* d = reinterpret_cast<const MSGS_XMLDone*>(mp);
        // m_end itself is allowed, one past the last unit, as a stop there means the whole text
        // was consumed.
        if (d->stop < m_begin || d->stop > m_end) Fail("stopping position outside the text");
        ++done;
        break;
      }
      default:
        // A message kind added to the reader needs a case above, or the first text that triggers
        // it fails here.
        Fail("unknown message");
    }
    return nullptr;
  }
  int done = 0;

 private:
  const char16_t* m_begin;
  const char16_t* m_end;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text = FuzzTextToZero(data, size);
  Sink sink(text.data(), text.data() + text.size());
  XMLERROR out = XMLERR_NONE;
  XMLERROR r = ParseXMLText(&sink, text.data(), text.size(), &out);
  if (r != out) Fail("answer and out differ");
  // Empty text is the exception: the parse must answer XMLERR_NO_TEXT and send no done message,
  // while other text, well formed or not, needs exactly one.
  if (text.empty() ? (sink.done != 0 || r != XMLERR_NO_TEXT) : sink.done != 1) Fail("done not sent once");
  return 0;
}
