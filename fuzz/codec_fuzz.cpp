// The byte codecs fed whatever the fuzzer makes, each with the property it
// must keep: Base64 and zlib round trips, our inflater agreeing with zlib's,
// and the UTF converters' quick paths agreeing with the plain one.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "object/UtfSimdImpl.h"
#include "tarnc.h"

namespace {

const uint8_t* Bytes(IArray* a) { return static_cast<const uint8_t*>(a->ArData()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const auto n = static_cast<uint32_t>(size);
#if defined(FUZZ_TARGET_base64)
  // Any text decodes or is refused; bytes encode and decode to themselves.
  if (IArray* d = MakeArrayFromBase64(data, n)) {
    volatile uint32_t sum = 0;
    for (uint32_t i = 0; i < d->ArCount(); ++i) sum = sum + Bytes(d)[i];
    d->Release();
  }
  IArray* text = MakeArrayToBase64(data, n);
  if (!text) Fail("encoding failed");
  // The count includes the text's terminator.
  IArray* back = MakeArrayFromBase64(Bytes(text), text->ArCount() - 1);
  if (!back || back->ArCount() != n || (n && std::memcmp(Bytes(back), data, n) != 0))
    Fail("base64 round trip");
  back->Release();
  text->Release();
#elif defined(FUZZ_TARGET_utf)
  // Both directions with every kernel this processor runs, from a target that
  // fits and one cut short: all give the same status, cursors and units.
  std::vector<UtfKernel> kernels{UtfKernel::kPlain};
  if (UtfBestKernel() >= UtfKernel::kSse41) kernels.push_back(UtfKernel::kSse41);
  if (UtfBestKernel() >= UtfKernel::kAvx2) kernels.push_back(UtfKernel::kAvx2);
  const size_t cut = size ? data[0] : 0;
  for (size_t room : {size + 1, cut}) {
    std::vector<char16_t> first(room + 1);
    const uint8_t* firstSrc = nullptr;
    char16_t* firstDst = nullptr;
    UTFRESULT firstRc = UTF_OK;
    for (UtfKernel k : kernels) {
      std::vector<char16_t> out(room + 1);
      const uint8_t* s = data;
      char16_t* d = out.data();
      UTFRESULT rc = Utf8ToUtf16With(k, &s, data + size, &d, out.data() + room);
      if (k == UtfKernel::kPlain) {
        first = out, firstSrc = s, firstDst = first.data() + (d - out.data()), firstRc = rc;
      } else if (rc != firstRc || s != firstSrc || d - out.data() != firstDst - first.data() ||
                 !std::equal(out.data(), d, first.data())) {
        Fail("UTF-8 kernels disagree");
      }
    }
    // What converted back gives the same bytes.
    if (firstRc == UTF_OK && room > size) {
      std::vector<uint8_t> again(size + 1);
      const char16_t* s = first.data();
      uint8_t* d = again.data();
      if (Utf16ToUtf8(&s, firstDst, &d, again.data() + again.size()) != UTF_OK ||
          static_cast<size_t>(d - again.data()) != size || std::memcmp(again.data(), data, size) != 0)
        Fail("UTF-8 round trip");
    }
  }
  // The bytes as UTF-16 units.
  const auto* units = reinterpret_cast<const char16_t*>(data);
  std::vector<char16_t> copy(units, units + size / 2);
  for (size_t room : {size * 2 + 1, cut}) {
    std::vector<uint8_t> first;
    ptrdiff_t firstSrc = 0, firstDst = 0;
    UTFRESULT firstRc = UTF_OK;
    for (UtfKernel k : kernels) {
      std::vector<uint8_t> out(room + 1);
      const char16_t* s = copy.data();
      uint8_t* d = out.data();
      UTFRESULT rc = Utf16ToUtf8With(k, &s, copy.data() + copy.size(), &d, out.data() + room);
      if (k == UtfKernel::kPlain) {
        first = out, firstSrc = s - copy.data(), firstDst = d - out.data(), firstRc = rc;
      } else if (rc != firstRc || s - copy.data() != firstSrc || d - out.data() != firstDst ||
                 !std::equal(out.data(), d, first.data())) {
        Fail("UTF-16 kernels disagree");
      }
    }
  }
#elif defined(FUZZ_TARGET_zlib)
  // Our one-call inflater and zlib's agree on any input; the inflating
  // stream ends with the same bytes or with a status; what we deflate
  // inflates to itself.
  std::vector<uint8_t> ours(1 << 16), theirs(1 << 16);
  const uint32_t got = UnCompressZLib(data, n, ours.data(), static_cast<uint32_t>(ours.size()));
  uLongf theirLen = theirs.size();
  uLong srcLen = size;
  const int zrc = uncompress2(theirs.data(), &theirLen, data, &srcLen);
  if (got && (zrc != Z_OK || theirLen != got || std::memcmp(ours.data(), theirs.data(), got) != 0))
    Fail("inflaters disagree");
  if (!got && zrc == Z_OK && theirLen > 0 && srcLen == size) Fail("our inflater refused what zlib took");

  IArray* sinkData = MakeArray(0u);
  IDStream* src = MakeDSMemSource(const_cast<uint8_t*>(data), n, false);
  IDStream* inflate = MakeUncompressZLib();
  IDStream* sink = MakeDSArySink(sinkData);
  inflate->DSConnect(src);
  sink->DSConnect(inflate);
  src->DSRun();
  const bool streamOk = sink->DSStatus(0) == DS_OK;
  if (streamOk && size == 0) Fail("empty input inflated");
  if (streamOk != (zrc == Z_OK) && theirLen < theirs.size()) Fail("stream and zlib disagree on the status");
  if (streamOk && zrc == Z_OK &&
      (sinkData->ArCount() != theirLen || std::memcmp(Bytes(sinkData), theirs.data(), theirLen) != 0))
    Fail("stream and zlib disagree on the bytes");
  sink->Release();
  inflate->Release();
  src->Release();
  sinkData->Release();

  if (n == 0) return 0;
  std::vector<uint8_t> z(n + n / 10 + 64), back(n + 1);
  const uint32_t zn = CompressZLib(data, n, z.data(), static_cast<uint32_t>(z.size()));
  if (!zn) Fail("deflate failed");
  if (UnCompressZLib(z.data(), zn, back.data(), static_cast<uint32_t>(back.size())) != n ||
      (n && std::memcmp(back.data(), data, n) != 0))
    Fail("zlib round trip");
#else
#error "no target chosen"
#endif
  return 0;
}
