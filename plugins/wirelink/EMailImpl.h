// One e-mail message: composed from a subject, a body and attachments and
// written out as MIME text, or read from the bytes of a fetched message and
// taken apart into its header values and parts.
#pragma once

#include <string>
#include <vector>

#include "tarnc.h"
#include "wirelink/NetMsgs.h"

class CEMail : public IMObject {
 public:
  // A composed message; null texts give empty ones.
  static CEMail* MakeComposed(const char16_t* subject, const char16_t* body);
  // A message read from the bytes of a fetched one.
  static CEMail* MakeFetched(const uint8_t* data, size_t n);

  void* Msg(MSGDISPATCH) override;

  // The boundary of the next write; a test sets a clock it controls.
  static void SetClockForTests(int64_t (*clock)());

 private:
  CEMail() = default;

  IStr* OnHeaderValue(const char16_t* key);
  IData* OnPart(uint32_t n);
  uint32_t OnAttach(const MSGS_NetMailAttach* r);
  uint32_t OnWrite(const MSGS_NetMailWrite* r);

  bool AttachText(IStr* text, const std::u16string& name);
  bool AttachImage(IImage* image, const std::u16string& name);
  bool AttachBytes(IArray* bytes, const std::u16string& name);

  MRef<IStr> m_header{MakeStr()};
  MRef<IStr> m_subject{MakeStr()};
  MRef<IStr> m_body{MakeStr()};
  std::vector<MRef<IStr>> m_parts;    // finished MIME part texts, in order of attaching
  std::vector<uint32_t> m_positions;  // boundary lines found in a fetched body
};
