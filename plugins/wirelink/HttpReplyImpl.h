// Readers of HTTP answers: the end of the header, the status line, header
// fields, the Digest challenge and chunked bodies. They read only the bytes
// they are given, stop at the first inconsistency, and keep no state beyond
// the chunk decoder's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The offset just past the first CR LF CR LF in n bytes, searched from
// offset from on; 0 when there is none.
size_t HttpHeaderEnd(const uint8_t* p, size_t n, size_t from);

// What the header says about the answer.
struct HttpHead {
  int32_t status = 0;
  bool hasLength = false;
  uint64_t length = 0;
  bool chunked = false;
};
// Reads the status line ("HTTP/1.x" and three digits) and the framing fields
// (Content-Length, Transfer-Encoding). False for a header that is not HTTP or
// whose framing is contradictory or unreadable.
bool HttpParseHead(std::string_view head, HttpHead* out);

// The reason phrase of a status (as "Found" for 302); empty for a status
// this reader does not name.
std::string_view HttpReason(int32_t status);

// The value of the first field of that name (compared without case), without
// the blanks around it; nothing when the field is absent.
std::optional<std::string_view> HttpField(std::string_view head, std::string_view name);

// The parameters of a Digest challenge (WWW-Authenticate); absent ones stay
// empty.
struct DigestChallenge {
  std::string realm, nonce, opaque, qop, algorithm;
};
// Reads the first WWW-Authenticate field whose scheme is Digest (the first
// field of any scheme when none is); false when there is no such field.
bool HttpDigestChallenge(std::string_view head, DigestChallenge* out);

// Decodes a chunked body as it arrives. Output never runs ahead of input, so
// a body can be decoded in place (out may equal in).
class HttpChunkDecoder {
 public:
  enum class Result { More, Done, Bad };
  // Consumes all n bytes at in (or stops at the end of the body or at bad
  // input) and writes the body bytes to out; *written is how many. With
  // Done, *used tells how many input bytes belonged to the body.
  Result Feed(const uint8_t* in, size_t n, uint8_t* out, size_t* written, size_t* used);
  // The body bytes decoded so far.
  uint64_t Total() const { return m_total; }

 private:
  enum class State { Size, Ext, SizeLf, Data, DataCr, DataLf, Trailer, Done, Bad };
  State m_state = State::Size;
  uint64_t m_left = 0;     // bytes left of the current chunk
  uint32_t m_digits = 0;   // digits of the size read so far
  uint32_t m_lineLen = 0;  // bytes of the current extension or trailer line
  uint32_t m_trailer = 0;  // bytes of trailer read
  uint64_t m_total = 0;
};
