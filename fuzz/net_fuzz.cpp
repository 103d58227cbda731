// The network service's readers of outside data: HTTP answers (header end,
// status and framing, fields, the Digest challenge, chunked bodies) and URL
// texts. The chunk decoder must give the same body however the answer is cut
// into receives, and never more bytes than it was given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "HttpReplyImpl.h"
#include "UrlObjImpl.h"

namespace {

// Decodes a chunked body fed in pieces of the given sizes (cycled), in place.
std::string DecodeChunks(const uint8_t* data, size_t size, const std::vector<size_t>& cuts, bool* ok) {
  std::vector<uint8_t> buf(data, data + size);
  HttpChunkDecoder dec;
  std::string out;
  size_t pos = 0, k = 0;
  *ok = true;
  while (pos < size) {
    size_t n = cuts.empty() ? size - pos : std::min(size - pos, cuts[k++ % cuts.size()]);
    size_t written = 0, used = 0;
    auto r = dec.Feed(buf.data() + pos, n, buf.data() + pos, &written, &used);
    if (written > n) Fail("decoded more than given");
    out.append(reinterpret_cast<char*>(buf.data() + pos), written);
    if (r == HttpChunkDecoder::Result::Bad) {
      *ok = false;
      return out;
    }
    if (r == HttpChunkDecoder::Result::Done) return out;
    pos += n;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
#if defined(FUZZ_TARGET_httpreply)
  size_t end = HttpHeaderEnd(data, size, 0);
  if (end > size) Fail("header end past the data");
  if (end) {
    std::string_view head(reinterpret_cast<const char*>(data), end);
    HttpHead h;
    if (HttpParseHead(head, &h) && (h.status < 0 || h.status > 999)) Fail("status out of range");
    if (auto loc = HttpField(head, "Location"); loc && loc->size() > end)
      Fail("field longer than the header");
    DigestChallenge ch;
    HttpDigestChallenge(head, &ch);
    if (ch.realm.size() + ch.nonce.size() + ch.opaque.size() > 3 * end)
      Fail("challenge longer than the header");
  }
  // The body after the header, whole and cut into receives of odd sizes.
  const uint8_t* body = data + end;
  const size_t n = size - end;
  bool okWhole = false, okCut = false;
  std::string whole = DecodeChunks(body, n, {}, &okWhole);
  std::vector<size_t> cuts = {1 + (size % 7), 1, 3, 2 + (size % 13)};
  std::string cut = DecodeChunks(body, n, cuts, &okCut);
  if (okWhole != okCut || whole != cut) Fail("chunked body depends on how it was received");
  if (whole.size() > n) Fail("body longer than its chunks");
#elif defined(FUZZ_TARGET_url)
  std::u16string text = FuzzTextToZero(data, size);
  UrlParts p = SplitUrl(text);
  if (p.path && (p.path->empty() || (*p.path)[0] != u'/')) Fail("path without its slash");
  if (p.host && p.host->find_first_of(u"/?:") != std::u16string::npos) Fail("separator left in the host");
  if (p.path && p.path->find(u'?') != std::u16string::npos) Fail("query left in the path");
  if (p.port) UrlPortNumber(*p.port);
  CURLObj url(text.c_str());
  if (std::u16string_view(url.Text()) != text) Fail("URL text changed");
#endif
  return 0;
}
