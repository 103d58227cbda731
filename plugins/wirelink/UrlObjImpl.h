// URL objects: a URL text split once, textually, into scheme "://" user ":"
// password "@" host ":" port "/" path "?" query. Nothing is decoded, checked
// or lower-cased. Each split takes the first occurrence of its separator, in
// the order query, path, user information, port, password, so that a query
// keeps any "/" or "@" it holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tarnc.h"
#include "wirelink/NetMsgs.h"

// The parts of a URL; an absent part is empty std::optional. A path, when
// present, begins with "/".
struct UrlParts {
  std::optional<std::u16string> scheme, user, password, host, port, path, query;
};
UrlParts SplitUrl(std::u16string_view url);
// The number at the start of a port text; 0 when it begins with no digit or
// does not fit in 32 bits.
uint32_t UrlPortNumber(std::u16string_view port);

class CURLObj : public IMObject {
 public:
  explicit CURLObj(const char16_t* url);
  ~CURLObj() override;
  void* Msg(MSGDISPATCH) override;

  // The parts as text, null when absent; valid while the object lives.
  const char16_t* Text() const { return Ptr(m_text); }
  const char16_t* Scheme() const { return Ptr(m_scheme); }
  const char16_t* User() const { return Ptr(m_user); }
  const char16_t* Password() const { return Ptr(m_password); }
  const char16_t* Host() const { return Ptr(m_host); }
  const char16_t* Path() const { return Ptr(m_path); }
  const char16_t* Query() const { return Ptr(m_query); }
  uint32_t Port() const { return m_port; }

 private:
  static const char16_t* Ptr(IStr* s) { return s ? s->StrPtr() : nullptr; }

  IStr* m_text = nullptr;
  IStr* m_scheme = nullptr;
  IStr* m_user = nullptr;
  IStr* m_password = nullptr;
  IStr* m_host = nullptr;
  IStr* m_portText = nullptr;
  IStr* m_path = nullptr;
  IStr* m_query = nullptr;
  uint32_t m_port = 0;
};
