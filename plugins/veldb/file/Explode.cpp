#include "file/Explode.h"

#include <array>
#include <cstring>
#include <new>

namespace veldb {
namespace {

constexpr uint32_t kMaxBits = 13;  // the longest code of the three tables
constexpr uint32_t kWindow = 4096;
constexpr uint32_t kEndLength = 519;
constexpr uint32_t kTokenBits = 41;
constexpr uint64_t kCodeMask = (uint64_t{1} << 13) - 1;

// The format's code lengths in compact form: each byte gives (high nibble
// + 1) symbols of the code length in its low nibble.
constexpr uint8_t kLiteralLengths[] = {
    11, 124, 8,  7,  28, 7,  188, 13,  76,  4,   10,  8,   12, 10, 12, 10, 8,  23, 8,  9,  7,  6,  7,  8,  7,
    6,  55,  8,  23, 24, 12, 11,  7,   9,   11,  12,  6,   7,  22, 5,  7,  24, 6,  11, 9,  6,  7,  22, 7,  11,
    38, 7,   9,  8,  25, 11, 8,   11,  9,   12,  8,   12,  5,  38, 5,  38, 5,  11, 7,  5,  6,  21, 6,  10, 53,
    8,  7,   24, 10, 27, 44, 253, 253, 253, 252, 252, 252, 13, 12, 45, 12, 45, 12, 61, 12, 45, 44, 173};
constexpr uint8_t kLengthLengths[] = {2, 35, 36, 53, 38, 23};
constexpr uint8_t kDistanceLengths[] = {2, 20, 53, 230, 247, 151, 248};
static_assert(sizeof(kLiteralLengths) == 98 && sizeof(kLengthLengths) == 6 && sizeof(kDistanceLengths) == 7);

constexpr uint16_t kLengthBase[16] = {3, 2, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264};
constexpr uint8_t kLengthExtra[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};

// A code table read through the next 13 bits of the stream: each entry is
// (symbol << 4) | code length, 0 where no code starts with those bits.
struct CodeTable {
  std::array<uint16_t, size_t{1} << kMaxBits> entry{};
};

// Codes are canonical (shorter first, then by symbol) and stored in the
// stream bit-inverted, most significant bit first, while bits are taken
// from the least significant end: the first bits of a code are the low
// bits of the table index.
CodeTable BuildTable(const uint8_t* compact, size_t compactSize, uint32_t symbols) {
  std::array<uint8_t, 256> length{};
  uint32_t n = 0;
  for (size_t i = 0; i < compactSize; ++i)
    for (uint32_t k = 0; k <= uint32_t{compact[i]} >> 4 && n < symbols; ++k) length[n++] = compact[i] & 15;

  std::array<uint32_t, kMaxBits + 2> count{};
  for (uint32_t s = 0; s < symbols; ++s) ++count[length[s]];
  std::array<uint32_t, kMaxBits + 2> next{};
  uint32_t code = 0;
  count[0] = 0;
  for (uint32_t len = 1; len <= kMaxBits; ++len) {
    code = (code + count[len - 1]) << 1;
    next[len] = code;
  }
  CodeTable table;
  for (uint32_t s = 0; s < symbols; ++s) {
    const uint32_t len = length[s];
    if (len == 0 || len > kMaxBits) continue;
    const uint32_t c = next[len]++;
    uint32_t stream = 0;
    for (uint32_t j = 0; j < len; ++j) stream |= (((c >> (len - 1 - j)) & 1) ^ 1) << j;
    for (uint32_t i = stream; i < table.entry.size(); i += 1u << len)
      table.entry[i] = static_cast<uint16_t>((s << 4) | len);
  }
  return table;
}

struct Tables {
  CodeTable literal = BuildTable(kLiteralLengths, sizeof(kLiteralLengths), 256);
  CodeTable length = BuildTable(kLengthLengths, sizeof(kLengthLengths), 16);
  CodeTable distance = BuildTable(kDistanceLengths, sizeof(kDistanceLengths), 64);
};

const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

class Decoder {
 public:
  Decoder(ExplodeInput input, void* inContext, ExplodeOutput output, void* outContext)
      : m_input(input), m_inContext(inContext), m_output(output), m_outContext(outContext) {}

  int32_t Run() {
    int32_t status = Decode();
    // Whatever the status, what the window holds goes out.
    if (m_next != 0 && m_output(m_outContext, m_window, m_next) != 0 && status == kExplodeDone)
      status = kExplodeRefused;
    return status;
  }

 private:
  // Adds input bytes above the held bits until at least n are held, or as
  // many as there are; false when fewer than n could be had.
  bool Fill(uint32_t n) {
    while (m_count < n) {
      if (m_left == 0 && !Refill()) return false;
      // Take as many whole bytes as fit, so that most calls find bits held.
      while (m_left != 0 && m_count <= 56) {
        m_bits |= uint64_t{*m_in++} << m_count;
        m_count += 8;
        --m_left;
      }
    }
    return true;
  }

  bool Refill() {
    if (m_ended) return false;
    const uint8_t* data = nullptr;
    const size_t n = m_input(m_inContext, &data);
    if (n == 0 || !data) {
      m_ended = true;
      return false;
    }
    m_in = data;
    m_left = n;
    return true;
  }

  uint32_t Take(uint32_t n) {
    const uint32_t v = static_cast<uint32_t>(m_bits & ((uint64_t{1} << n) - 1));
    m_bits >>= n;
    m_count -= n;
    return v;
  }

  // The next symbol of a table; -1 with the status in m_error when there
  // is none.
  int32_t Symbol(const CodeTable& table) {
    const bool full = Fill(kMaxBits);
    const uint16_t e = table.entry[m_bits & ((1u << kMaxBits) - 1)];
    const uint32_t len = e & 15;
    if (len == 0 || len > m_count) {
      m_error = len == 0 && full ? kExplodeBadCode : kExplodeShort;
      return -1;
    }
    Take(len);
    return e >> 4;
  }

  int32_t Flush() {
    const int32_t refused = m_output(m_outContext, m_window, kWindow);
    m_next = 0;
    m_first = false;
    return refused != 0 ? kExplodeRefused : kExplodeDone;
  }

  // One token near the end of the input, checking for bits at each step:
  // kTokenLiteral after a literal, kTokenCopy with a copy's length and
  // distance, or a status that ends decoding.
  static constexpr int32_t kTokenLiteral = 100;
  static constexpr int32_t kTokenCopy = 101;
  int32_t SlowToken(uint32_t mode, uint32_t dict, const Tables& t, uint32_t* len, uint32_t* dist) {
    if (!Fill(1)) return kExplodeShort;
    if (Take(1) == 0) {
      uint32_t literal;
      if (mode == 1) {
        const int32_t s = Symbol(t.literal);
        if (s < 0) return m_error;
        literal = static_cast<uint32_t>(s);
      } else {
        if (!Fill(8)) return kExplodeShort;
        literal = Take(8);
      }
      m_window[m_next++] = static_cast<uint8_t>(literal);
      if (m_next == kWindow && Flush() != kExplodeDone) return kExplodeRefused;
      return kTokenLiteral;
    }
    const int32_t ls = Symbol(t.length);
    if (ls < 0) return m_error;
    *len = kLengthBase[ls];
    if (const uint32_t extra = kLengthExtra[ls]; extra != 0) {
      if (!Fill(extra)) return kExplodeShort;
      *len += Take(extra);
    }
    if (*len == kEndLength) return kExplodeDone;
    const int32_t ds = Symbol(t.distance);
    if (ds < 0) return m_error;
    const uint32_t low = *len == 2 ? 2 : dict;
    if (!Fill(low)) return kExplodeShort;
    *dist = (static_cast<uint32_t>(ds) << low) + Take(low) + 1;
    return kTokenCopy;
  }

  int32_t Decode() {
    if (!Fill(16)) return kExplodeShort;
    const uint32_t mode = Take(8);
    if (mode > 1) return kExplodeBadMode;
    const uint32_t dict = Take(8);
    if (dict < 4 || dict > 6) return kExplodeBadDict;
    const Tables& t = GetTables();

    for (;;) {
      // A token takes at most 41 bits (the flag, a length code and its extra
      // bits, a distance code and its low bits); with that many held it is
      // decoded without asking for input at each step.
      if (m_count < kTokenBits) Fill(kTokenBits);
      uint32_t len = 0, dist = 0;
      if (m_count >= kTokenBits) {
        if (Take(1) == 0) {
          uint32_t literal;
          if (mode == 1) {
            const uint16_t e = t.literal.entry[m_bits & kCodeMask];
            if ((e & 15) == 0) return kExplodeBadCode;
            Take(e & 15);
            literal = e >> 4;
          } else {
            literal = Take(8);
          }
          m_window[m_next++] = static_cast<uint8_t>(literal);
          if (m_next == kWindow && Flush() != kExplodeDone) return kExplodeRefused;
          continue;
        }
        const uint16_t le = t.length.entry[m_bits & kCodeMask];
        if ((le & 15) == 0) return kExplodeBadCode;
        Take(le & 15);
        len = kLengthBase[le >> 4] + Take(kLengthExtra[le >> 4]);
        if (len == kEndLength) return kExplodeDone;
        const uint16_t de = t.distance.entry[m_bits & kCodeMask];
        if ((de & 15) == 0) return kExplodeBadCode;
        Take(de & 15);
        const uint32_t low = len == 2 ? 2 : dict;
        dist = (uint32_t{de} >> 4 << low) + Take(low) + 1;
      } else if (int32_t status = SlowToken(mode, dict, t, &len, &dist); status != kTokenCopy) {
        if (status == kTokenLiteral) continue;
        return status;
      }
      if (m_first && dist > m_next) return kExplodeBadDistance;

      // Copies run forward byte by byte, so an overlapping copy repeats
      // its source; the source wraps around the window.
      while (len != 0) {
        uint32_t from = m_next >= dist ? m_next - dist : m_next + kWindow - dist;
        uint32_t n = kWindow - m_next;
        if (n > len) n = len;
        if (n > kWindow - from) n = kWindow - from;
        uint8_t* to = m_window + m_next;
        const uint8_t* src = m_window + from;
        if (dist >= n && from + n <= m_next) {
          std::memcpy(to, src, n);
        } else {
          for (uint32_t i = 0; i < n; ++i) to[i] = src[i];
        }
        m_next += n;
        len -= n;
        if (m_next == kWindow && Flush() != kExplodeDone) return kExplodeRefused;
      }
    }
  }

  ExplodeInput m_input;
  void* m_inContext;
  ExplodeOutput m_output;
  void* m_outContext;
  const uint8_t* m_in = nullptr;
  size_t m_left = 0;
  bool m_ended = false;
  uint64_t m_bits = 0;
  uint32_t m_count = 0;
  uint32_t m_next = 0;
  int32_t m_error = kExplodeDone;
  bool m_first = true;  // until the window has been handed over once
  uint8_t m_window[kWindow];
};

struct BufferIn {
  const uint8_t* data;
  size_t size;
};

struct BufferOut {
  std::vector<uint8_t>* out;
  size_t cap;
  bool capped = false;
  bool outOfMemory = false;
};

size_t BufferInput(void* context, const uint8_t** data) {
  auto* in = static_cast<BufferIn*>(context);
  *data = in->data;
  const size_t n = in->size;
  in->size = 0;
  return n;
}

int32_t BufferOutput(void* context, const uint8_t* data, size_t count) {
  auto* o = static_cast<BufferOut*>(context);
  std::vector<uint8_t>& v = *o->out;
  if (count > o->cap - v.size()) {
    o->capped = true;
    return 1;
  }
  try {
    // The vector grows geometrically, up to the cap and no further.
    if (v.size() + count > v.capacity()) {
      size_t want = v.capacity() < o->cap / 2 ? v.capacity() * 2 : o->cap;
      if (want < v.size() + count) want = v.size() + count;
      v.reserve(want);
    }
    v.insert(v.end(), data, data + count);
  } catch (const std::bad_alloc&) {
    o->outOfMemory = true;
    return 1;
  }
  return 0;
}

}  // namespace

int32_t Explode(ExplodeInput input, void* inContext, ExplodeOutput output, void* outContext) {
  Decoder decoder(input, inContext, output, outContext);
  return decoder.Run();
}

ExplodeResult ExplodeBuffer(const uint8_t* data, size_t size, std::vector<uint8_t>* out, size_t cap) {
  out->clear();
  BufferIn in{data, data ? size : 0};
  BufferOut o{out, cap};
  try {
    // Twice the input, up to 64 MiB: a few doublings reach what drawings
    // usually decode to, and a stream that claims more earns it by decoding.
    size_t start = size < (size_t{1} << 25) ? size * 2 : (size_t{1} << 26);
    if (start < 65536) start = 65536;
    if (start > cap) start = cap;
    out->reserve(start);
  } catch (const std::bad_alloc&) {
    return {kExplodeRefused, false, true};
  }
  ExplodeResult r;
  r.status = Explode(BufferInput, &in, BufferOutput, &o);
  r.capped = o.capped;
  r.outOfMemory = o.outOfMemory;
  return r;
}

const char* ExplodeStatusText(int32_t status) {
  switch (status) {
    case kExplodeDone:
      return "complete";
    case kExplodeRefused:
      return "output stopped";
    case kExplodeShort:
      return "data ends before the end code";
    case kExplodeBadMode:
      return "unknown literal mode";
    case kExplodeBadDict:
      return "unknown dictionary size";
    case kExplodeBadDistance:
      return "copy reaches before the start of the data";
    case kExplodeBadCode:
      return "invalid code";
    default:
      return "unknown error";
  }
}

}  // namespace veldb
