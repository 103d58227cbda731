/*
 * Parses HTTP answers from bytes already in memory, with no I/O of its own. A caller finds the
 * header's end first, then takes the status and body framing from that header, looks up fields or
 * the Digest challenge in it, and feeds a chunked body to the decoder. The header readers share
 * one walk over the field lines and keep nothing between calls. The decoder carries its place from
 * one Feed to the next, so one decoder serves one body.
 */
#include <cstring>

#include "HttpReplyImpl.h"

namespace {

// The first limit holds for one extension or trailer line, the second for the whole trailer with
// its line ends; neither kind of byte yields any body.
constexpr uint32_t kMaxChunkLine = 4096;
constexpr uint32_t kMaxTrailer = 64 * 1024;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Calls f(name, value) for each field line after the status line; stops
// when f answers false.
template <class F>
void ForEachField(std::string_view head, F f) {
  size_t pos = head.find('\n');
  while (pos != std::string_view::npos && pos + 1 < head.size()) {
    size_t start = pos + 1;
    size_t end = head.find('\n', start);
    std::string_view line =
        head.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    pos = end;
    // Only the first colon splits, so "Host: h:81" has the value "h:81". Lines without a name,
    // such as the blank one that ends the header, are passed over.
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) continue;
    if (!f(line.substr(0, colon), Trim(line.substr(colon + 1)))) return;
  }
}

int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the auth-params of a challenge: name=value or name="quoted".
void ReadDigestParams(std::string_view v, DigestChallenge* out) {
  size_t i = 0;
  while (i < v.size()) {
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t' || v[i] == ',')) ++i;
    size_t nameStart = i;
    while (i < v.size() && v[i] != '=' && v[i] != ',' && v[i] != ' ') ++i;
    std::string_view name = v.substr(nameStart, i - nameStart);
    while (i < v.size() && v[i] == ' ') ++i;
    if (i >= v.size() || v[i] != '=') continue;
    ++i;
    while (i < v.size() && v[i] == ' ') ++i;
    std::string value;
    // Inside quotes a comma or blank belongs to the value, and a backslash makes the next
    // character literal: "a\"b" yields a"b. A missing end quote takes the rest of the field.
    if (i < v.size() && v[i] == '"') {
      ++i;
      while (i < v.size() && v[i] != '"') {
        if (v[i] == '\\' && i + 1 < v.size()) ++i;
        value += v[i++];
      }
      if (i < v.size()) ++i;
    } else {
      while (i < v.size() && v[i] != ',' && v[i] != ' ') value += v[i++];
    }
    if (EqualNoCase(name, "realm"))
      out->realm = value;
    else if (EqualNoCase(name, "nonce"))
      out->nonce = value;
    else if (EqualNoCase(name, "opaque"))
      out->opaque = value;
    else if (EqualNoCase(name, "qop"))
      out->qop = value;
    else if (EqualNoCase(name, "algorithm"))
      out->algorithm = value;
  }
}

}  // namespace

size_t HttpHeaderEnd(const uint8_t* p, size_t n, size_t from) {
  if (n < 4) return 0;
  for (size_t i = from; i + 4 <= n; ++i) {
    // The search length n - 3 - i keeps the three bytes after a hit inside the buffer. For "A" CR
    // LF CR LF, n is 5: two bytes are searched, the hit is at 1 and the answer is 5. A search
    // resumed with more bytes has to start three before the old end, as the mark may be split.
    const void* hit = std::memchr(p + i, '\r', n - 3 - i);
    if (!hit) return 0;
    i = static_cast<size_t>(static_cast<const uint8_t*>(hit) - p);
    if (p[i + 1] == '\n' && p[i + 2] == '\r' && p[i + 3] == '\n') return i + 4;
  }
  return 0;
}

bool HttpParseHead(std::string_view head, HttpHead* out) {
  *out = HttpHead{};
  // "HTTP/" digit "." digit SP three digits
  if (head.size() < 12 || head.substr(0, 5) != "HTTP/") return false;
  // For "HTTP/1.1 404 Not Found" sp is 8, the digits at 9 to 11 build 4, 40, 404, and the
  // character at 12 has to be a blank or CR, so a fourth digit is refused.
  size_t sp = head.find(' ');
  if (sp == std::string_view::npos || sp + 4 > head.size()) return false;
  int32_t status = 0;
  for (size_t i = sp + 1; i < sp + 4; ++i) {
    if (head[i] < '0' || head[i] > '9') return false;
    status = status * 10 + (head[i] - '0');
  }
  if (sp + 4 < head.size() && head[sp + 4] != ' ' && head[sp + 4] != '\r') return false;
  out->status = status;
  bool bad = false;
  ForEachField(head, [&](std::string_view name, std::string_view value) {
    if (EqualNoCase(name, "Content-Length")) {
      uint64_t v = 0;
      if (value.empty()) bad = true;
      for (char c : value) {
        // The test comes before the multiplication: v may be at most 1844674407370955160, so that
        // v * 10 + 9 still fits in 64 bits.
        if (c < '0' || c > '9' || v > (UINT64_MAX - 9) / 10) {
          bad = true;
          break;
        }
        v = v * 10 + static_cast<uint64_t>(c - '0');
      }
      // Two lengths that differ leave the body's end unknown.
      if (out->hasLength && out->length != v) bad = true;
      out->hasLength = true;
      out->length = v;
    } else if (EqualNoCase(name, "Transfer-Encoding")) {
      // The last coding decides; only chunked ends the body by itself.
      size_t comma = value.rfind(',');
      std::string_view last = Trim(comma == std::string_view::npos ? value : value.substr(comma + 1));
      out->chunked = EqualNoCase(last, "chunked");
    }
    return !bad;
  });
  if (bad) return false;
  if (out->chunked) out->hasLength = false;  // the chunks say where it ends
  return true;
}

std::string_view HttpReason(int32_t status) {
  struct Row {
    int32_t status;
    std::string_view reason;
  };
  static constexpr Row kReasons[] = {
      {300, "Multiple Choices"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {303, "See Other"},
      {304, "Not Modified"},
      {305, "Use Proxy"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {406, "Not Acceptable"},
      {408, "Request Timeout"},
      {410, "Gone"},
      {429, "Too Many Requests"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
  };
  for (const Row& r : kReasons)
    if (r.status == status) return r.reason;
  return {};
}

// The result is a view into head and is valid only as long as head's bytes. An empty value differs
// from an absent field, which gives no value at all.
std::optional<std::string_view> HttpField(std::string_view head, std::string_view name) {
  std::optional<std::string_view> found;
  ForEachField(head, [&](std::string_view n, std::string_view v) {
    if (!EqualNoCase(n, name)) return true;
    found = v;
    return false;
  });
  return found;
}

bool HttpDigestChallenge(std::string_view head, DigestChallenge* out) {
  *out = DigestChallenge{};
  std::optional<std::string_view> chosen;
  ForEachField(head, [&](std::string_view n, std::string_view v) {
    if (!EqualNoCase(n, "WWW-Authenticate")) return true;
    if (!chosen) chosen = v;
    // The first field stays as a fallback until a Digest one replaces it and ends the walk. The
    // blank after the name keeps a longer scheme word from matching, and the size test guards
    // v[6].
    if (v.size() >= 7 && EqualNoCase(v.substr(0, 6), "Digest") && (v[6] == ' ' || v[6] == '\t')) {
      chosen = v;
      return false;
    }
    return true;
  });
  if (!chosen) return false;
  std::string_view v = *chosen;
  size_t sp = v.find(' ');
  ReadDigestParams(sp == std::string_view::npos ? std::string_view() : v.substr(sp + 1), out);
  return true;
}

// Takes one byte per step, except that data is copied in runs. For "5" CR LF "hello" CR LF "0" CR
// LF CR LF it writes 5 bytes and answers Done with *used 15. Input may be cut at any byte, since
// the state and counters live in members. On Bad, *used is 0 though *written may count bytes
// already put out.
HttpChunkDecoder::Result HttpChunkDecoder::Feed(const uint8_t* in, size_t n, uint8_t* out, size_t* written,
                                                size_t* used) {
  *written = 0;
  *used = 0;
  size_t i = 0;
  auto endOfSizeLine = [this] {
    m_state = m_left == 0 ? State::Trailer : State::Data;
    m_lineLen = 0;
  };
  while (i < n) {
    const uint8_t c = in[i];
    switch (m_state) {
      case State::Size: {
        int v = HexValue(c);
        if (v >= 0) {
          // Each digit shifts in four bits: "1A" gives 1, then 26. Sixteen digits fill the 64
          // bits, and a seventeenth would push the top ones out. m_left is 0 when a size begins,
          // as the chunk before it was used up.
          if (++m_digits > 16) m_state = State::Bad;
          m_left = (m_left << 4) | static_cast<uint64_t>(v);
          ++i;
        } else if (m_digits == 0) {
          m_state = State::Bad;
        } else if (c == ';' || c == ' ' || c == '\t') {
          m_state = State::Ext;
          m_lineLen = 0;
          ++i;
        } else if (c == '\r') {
          m_state = State::SizeLf;
          ++i;
        } else if (c == '\n') {
          endOfSizeLine();
          ++i;
        } else {
          m_state = State::Bad;
        }
        break;
      }
      case State::Ext:
        if (c == '\n')
          endOfSizeLine();
        else if (++m_lineLen > kMaxChunkLine)
          m_state = State::Bad;
        ++i;
        break;
      case State::SizeLf:
        if (c != '\n') {
          m_state = State::Bad;
          break;
        }
        endOfSizeLine();
        ++i;
        break;
      case State::Data: {
        size_t k = n - i;
        if (k > m_left) k = static_cast<size_t>(m_left);
        // In place the two ranges can overlap, as with "5" CR LF "hello", where five bytes move
        // from offset 3 to 0, hence memmove.
        std::memmove(out + *written, in + i, k);
        *written += k;
        m_total += k;
        m_left -= k;
        i += k;
        if (m_left == 0) m_state = State::DataCr;
        break;
      }
      case State::DataCr:
        if (c == '\r') {
          m_state = State::DataLf;
        } else if (c == '\n') {
          m_state = State::Size;
          m_digits = 0;
        } else {
          m_state = State::Bad;
          break;
        }
        ++i;
        break;
      case State::DataLf:
        if (c != '\n') {
          m_state = State::Bad;
          break;
        }
        m_state = State::Size;
        m_digits = 0;
        ++i;
        break;
      case State::Trailer:
        ++i;
        if (++m_trailer > kMaxTrailer) {
          m_state = State::Bad;
        } else if (c == '\n') {
          // m_lineLen leaves CR out, so a line holding only CR LF counts as empty and ends the
          // body.
          if (m_lineLen == 0) {
            m_state = State::Done;
            *used = i;
            return Result::Done;
          }
          m_lineLen = 0;
        } else if (c != '\r' && ++m_lineLen > kMaxChunkLine) {
          m_state = State::Bad;
        }
        break;
      case State::Done:
        *used = i;
        return Result::Done;
      case State::Bad:
        return Result::Bad;
    }
    if (m_state == State::Bad) return Result::Bad;
  }
  *used = n;
  return m_state == State::Done ? Result::Done : Result::More;
}
