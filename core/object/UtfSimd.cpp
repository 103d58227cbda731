// The SSE4.1 and AVX2 quick paths of the UTF converters. They are compiled
// for those instruction sets function by function and chosen at run time, so
// the build needs no flags and other processors never run them. Apart from
// long ASCII runs they don't branch on the kind of character: mixed text
// would make such branches guess wrong.
//
// UTF-8 to UTF-16 works on blocks of 64 bytes that start on a character. A
// block is checked as a whole: a table of the first byte's high and low
// nibble and the second byte's high nibble flags every ill-formed pair, and
// the bytes two and three after a long lead must be continuations. Each byte
// position gets the UTF-16 unit of the character that ends there (of a
// four-byte character, the low surrogate; two bytes earlier, the high one),
// and a table keyed by which positions hold a unit packs them. A block that
// fails the check is left to the checked step, which finds the fault.
//
// UTF-16 to UTF-8 takes eight units at a time: each becomes its bytes in a
// 32-bit lane of its own (a surrogate pair two bytes in each of its lanes),
// and a table keyed by the units' lengths packs the lanes.
//
// The AVX2 paths do the same 32 bytes or sixteen units at a time.
#include "object/UtfSimdImpl.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstdint>

#define UTF_SSE41 __attribute__((target("sse4.1,popcnt")))

namespace {

struct Tables {
  // By which of eight 16-bit lanes to keep: the shuffle that moves them to
  // the front.
  uint8_t keep[256][16];
  // By the lengths of four UTF-16 units, two bits a unit (bit 0: one byte,
  // bit 1: up to two): the bytes they make, then the shuffle that packs
  // them out of their lanes. A lane holds the ASCII or last byte, the last
  // byte, the lead of three, and the lead of two or middle of three.
  uint8_t pack[256][17];
};

constexpr Tables MakeTables() {
  Tables t{};
  for (int m = 0; m < 256; ++m) {
    int n = 0;
    for (int i = 0; i < 16; ++i) t.keep[m][i] = 0x80;
    for (int k = 0; k < 8; ++k)
      if (m >> k & 1) {
        t.keep[m][n++] = static_cast<uint8_t>(2 * k);
        t.keep[m][n++] = static_cast<uint8_t>(2 * k + 1);
      }

    n = 0;
    for (int i = 0; i < 16; ++i) t.pack[m][1 + i] = 0x80;
    for (int k = 0; k < 4; ++k) {
      int code = m >> (2 * k) & 3;
      auto put = [&](int b) { t.pack[m][1 + n++] = static_cast<uint8_t>(4 * k + b); };
      if (code & 1) {
        put(0);
      } else if (code & 2) {
        put(3), put(1);
      } else {
        put(2), put(3), put(1);
      }
    }
    t.pack[m][0] = static_cast<uint8_t>(n);
  }
  return t;
}

constexpr Tables kTables = MakeTables();

// The faults a pair of bytes can show, as bits; a pair is ill-formed when
// its first byte's high nibble, low nibble and second byte's high nibble
// share a bit.
constexpr uint8_t kTooShort = 1 << 0;      // lead, then no continuation
constexpr uint8_t kTooLong = 1 << 1;       // ASCII, then a continuation
constexpr uint8_t kOverlong3 = 1 << 2;     // E0 80..9F
constexpr uint8_t kTooLarge = 1 << 3;      // F4 90..BF, F5 and above
constexpr uint8_t kSurrogate = 1 << 4;     // ED A0..BF
constexpr uint8_t kOverlong2 = 1 << 5;     // C0, C1
constexpr uint8_t kTooLarge1000 = 1 << 6;  // F5 and above, then 80..8F
constexpr uint8_t kOverlong4 = 1 << 6;     // F0 80..8F
constexpr uint8_t kTwoConts = 1 << 7;      // a continuation after one that ends a character
constexpr uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

// clang-format off
alignas(16) constexpr uint8_t kByte1High[16] = {
    kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,  //
    kTwoConts, kTwoConts, kTwoConts, kTwoConts,                                      //
    kTooShort | kOverlong2,                                                          //
    kTooShort,                                                                       //
    kTooShort | kOverlong3 | kSurrogate,                                             //
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4,
};
alignas(16) constexpr uint8_t kByte1Low[16] = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4,    //
    kCarry | kOverlong2,                              //
    kCarry,                                           //
    kCarry,                                           //
    kCarry | kTooLarge,                               //
    kCarry | kTooLarge | kTooLarge1000,               //
    kCarry | kTooLarge | kTooLarge1000,               //
    kCarry | kTooLarge | kTooLarge1000,               //
    kCarry | kTooLarge | kTooLarge1000,               //
    kCarry | kTooLarge | kTooLarge1000,               //
    kCarry | kTooLarge | kTooLarge1000,               //
    kCarry | kTooLarge | kTooLarge1000,               //
    kCarry | kTooLarge | kTooLarge1000,               //
    kCarry | kTooLarge | kTooLarge1000 | kSurrogate,  //
    kCarry | kTooLarge | kTooLarge1000,               //
    kCarry | kTooLarge | kTooLarge1000,
};
alignas(16) constexpr uint8_t kByte2High[16] = {
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,  //
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,              //
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,                               //
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,                               //
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,                               //
    kTooShort, kTooShort, kTooShort, kTooShort,
};
// clang-format on

UTF_SSE41 inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

UTF_SSE41 inline __m128i Bytes(int b) { return _mm_set1_epi8(static_cast<char>(b)); }

UTF_SSE41 inline __m128i Units(int u) { return _mm_set1_epi16(static_cast<short>(u)); }

// Where x is F0 or above.
UTF_SSE41 inline __m128i FourByteLead(__m128i x) { return _mm_cmpeq_epi8(_mm_max_epu8(x, Bytes(0xF0)), x); }

// Sixteen bytes of UTF-8 with the one, two and three bytes before each.
struct Lanes {
  __m128i in, prev1, prev2, prev3;
};

UTF_SSE41 inline Lanes Shift(__m128i in, __m128i before) {
  return {in, _mm_alignr_epi8(in, before, 15), _mm_alignr_epi8(in, before, 14),
          _mm_alignr_epi8(in, before, 13)};
}

// Nonzero where the bytes are not well-formed. A lead whose continuations
// lie past the sixteen is not flagged.
UTF_SSE41 inline __m128i Faults(const Lanes& v) {
  const __m128i nibble = Bytes(0x0F);
  __m128i b1h = _mm_shuffle_epi8(Load(kByte1High), _mm_and_si128(_mm_srli_epi16(v.prev1, 4), nibble));
  __m128i b1l = _mm_shuffle_epi8(Load(kByte1Low), _mm_and_si128(v.prev1, nibble));
  __m128i b2h = _mm_shuffle_epi8(Load(kByte2High), _mm_and_si128(_mm_srli_epi16(v.in, 4), nibble));
  __m128i pair = _mm_and_si128(_mm_and_si128(b1h, b1l), b2h);
  // Bytes two after E0..FF and three after F0..FF must be continuations,
  // which the pair table marks as two continuations in a row.
  __m128i third = _mm_subs_epu8(v.prev2, Bytes(0xE0 - 0x80));
  __m128i fourth = _mm_subs_epu8(v.prev3, Bytes(0xF0 - 0x80));
  __m128i must = _mm_and_si128(_mm_or_si128(third, fourth), Bytes(0x80));
  return _mm_xor_si128(must, pair);
}

// Writes the units of the well-formed bytes at the positions keep marks and
// moves d past them.
UTF_SSE41 inline void Decode(const Lanes& v, uint32_t keep, char16_t*& d) {
  const __m128i cont0 = _mm_cmplt_epi8(v.in, Bytes(0xC0));
  const __m128i cont1 = _mm_cmplt_epi8(v.prev1, Bytes(0xC0));
  // The character ending here, of one to three bytes: six bits from each
  // continuation, the rest from the lead.
  __m128i low = _mm_or_si128(_mm_and_si128(v.in, Bytes(0x7F)),
                             _mm_and_si128(cont0, _mm_and_si128(_mm_slli_epi16(v.prev1, 6), Bytes(0xC0))));
  __m128i high = _mm_and_si128(
      cont0, _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v.prev1, 2), Bytes(0x0F)),
                          _mm_and_si128(cont1, _mm_slli_epi16(_mm_and_si128(v.prev2, Bytes(0x0F)), 4))));
  // Four-byte characters: the low surrogate at the last byte, the high one
  // (less 0xD7C0, added below) at the third.
  const __m128i four2 = FourByteLead(v.prev2);
  const __m128i four3 = FourByteLead(v.prev3);
  high = _mm_blendv_epi8(high, _mm_or_si128(_mm_and_si128(high, Bytes(0x03)), Bytes(0xDC)), four3);
  const __m128i highLow = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(v.prev1, 2), Bytes(0xFC)),
                                       _mm_and_si128(_mm_srli_epi16(v.in, 4), Bytes(0x03)));
  low = _mm_blendv_epi8(low, highLow, four2);
  high = _mm_blendv_epi8(high, _mm_and_si128(v.prev2, Bytes(0x07)), four2);
  const __m128i base = Units(0xD7C0);
  const __m128i u0 =
      _mm_add_epi16(_mm_unpacklo_epi8(low, high), _mm_and_si128(_mm_unpacklo_epi8(four2, four2), base));
  const __m128i u1 =
      _mm_add_epi16(_mm_unpackhi_epi8(low, high), _mm_and_si128(_mm_unpackhi_epi8(four2, four2), base));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(u0, Load(kTables.keep[keep & 0xFF])));
  d += __builtin_popcount(keep & 0xFF);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(u1, Load(kTables.keep[keep >> 8 & 0xFF])));
  d += __builtin_popcount(keep >> 8 & 0xFF);
}

UTF_SSE41 inline uint64_t Movemask(__m128i x) { return static_cast<uint16_t>(_mm_movemask_epi8(x)); }

// Converts the eight units at s, or the seven before a high surrogate in the
// last lane, which must wait for its partner.
UTF_SSE41 inline void Eight(const char16_t*& s, uint8_t*& d) {
  const __m128i in = Load(s);
  const __m128i zero = _mm_setzero_si128();
  const __m128i oneByte = _mm_cmpeq_epi16(_mm_and_si128(in, Units(0xFF80)), zero);
  const __m128i upToTwo = _mm_cmpeq_epi16(_mm_and_si128(in, Units(0xF800)), zero);
  // A unit [aaaabbbb bbcccccc] gets the bytes [0ccccccc 10cccccc] and
  // [1110aaaa, 110bbbbb or 10bbbbbb].
  __m128i last = _mm_or_si128(
      _mm_and_si128(_mm_shuffle_epi8(in, _mm_setr_epi8(0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14)),
                    Units(0x3F7F)),
      Units(0x8000));
  __m128i lead = _mm_xor_si128(
      _mm_or_si128(_mm_maddubs_epi16(_mm_and_si128(_mm_srli_epi16(in, 4), Units(0x0FFC)), Units(0x0140)),
                   Units(0xC0E0)),
      _mm_andnot_si128(upToTwo, Units(0x4000)));
  // A surrogate pair: with x = high - 0xD7C0 (the code point over 2^10),
  // the high lane holds [11110xxx 10xxxxxx] and the low lane the last two
  // bytes, taking two bits of its partner.
  const __m128i high = _mm_cmpeq_epi16(_mm_and_si128(in, Units(0xFC00)), Units(0xD800));
  const __m128i low = _mm_cmpeq_epi16(_mm_and_si128(in, Units(0xFC00)), Units(0xDC00));
  const __m128i pairHigh = _mm_and_si128(high, _mm_srli_si128(low, 2));
  const __m128i pairLow = _mm_slli_si128(pairHigh, 2);
  const __m128i x = _mm_sub_epi16(in, Units(0xD7C0));
  last = _mm_blendv_epi8(
      last, _mm_or_si128(_mm_and_si128(_mm_slli_epi16(x, 6), Units(0x3F00)), Units(0x8000)), pairHigh);
  lead = _mm_blendv_epi8(lead, _mm_or_si128(_mm_and_si128(x, Units(0x0700)), Units(0xF000)), pairHigh);
  const __m128i lowLead =
      _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(_mm_slli_si128(in, 2), Units(0x0003)), 12),
                                _mm_and_si128(_mm_slli_epi16(in, 2), Units(0x0F00))),
                   Units(0x8000));
  lead = _mm_blendv_epi8(lead, lowLead, pairLow);

  const uint32_t lengths =
      (static_cast<uint32_t>(Movemask(oneByte)) & 0x5555) |
      (static_cast<uint32_t>(Movemask(_mm_or_si128(upToTwo, _mm_or_si128(pairHigh, pairLow)))) & 0xAAAA);
  const uint8_t* row0 = kTables.pack[lengths & 0xFF];
  const uint8_t* row1 = kTables.pack[lengths >> 8];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                   _mm_shuffle_epi8(_mm_unpacklo_epi16(last, lead), Load(row0 + 1)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + row0[0]),
                   _mm_shuffle_epi8(_mm_unpackhi_epi16(last, lead), Load(row1 + 1)));
  // A high surrogate in the last lane came out as three bytes.
  const uint32_t wait = static_cast<uint32_t>(Movemask(high) >> 15);
  d += row0[0] + row1[0] - 3 * wait;
  s += 8 - wait;
}

#define UTF_AVX2 __attribute__((target("avx2,popcnt")))

UTF_AVX2 inline __m256i Units256(int u) { return _mm256_set1_epi16(static_cast<short>(u)); }

// The sixteen units of x one unit up (lane k holds unit k - 1, lane 0 zero)
// and one unit down (lane k holds unit k + 1, lane 15 zero).
UTF_AVX2 inline __m256i UnitUp(__m256i x) {
  return _mm256_alignr_epi8(x, _mm256_permute2x128_si256(x, x, 0x08), 14);
}
UTF_AVX2 inline __m256i UnitDown(__m256i x) {
  return _mm256_alignr_epi8(_mm256_permute2x128_si256(x, x, 0x81), x, 2);
}

UTF_AVX2 inline __m256i Rows(const uint8_t* lo, const uint8_t* hi) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lo))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi)), 1);
}

UTF_AVX2 inline __m256i Bytes256(int b) { return _mm256_set1_epi8(static_cast<char>(b)); }

UTF_AVX2 inline __m256i Table256(const uint8_t (&t)[16]) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t)));
}

UTF_AVX2 inline __m256i FourByteLead256(__m256i x) {
  return _mm256_cmpeq_epi8(_mm256_max_epu8(x, Bytes256(0xF0)), x);
}

UTF_AVX2 inline uint64_t Movemask256(__m256i x) { return static_cast<uint32_t>(_mm256_movemask_epi8(x)); }

// Lanes for 32 bytes of UTF-8.
struct Lanes256 {
  __m256i in, prev1, prev2, prev3;
};

UTF_AVX2 inline Lanes256 Shift256(__m256i in, __m256i before) {
  const __m256i across = _mm256_permute2x128_si256(before, in, 0x21);
  return {in, _mm256_alignr_epi8(in, across, 15), _mm256_alignr_epi8(in, across, 14),
          _mm256_alignr_epi8(in, across, 13)};
}

// Faults() for 32 bytes.
UTF_AVX2 inline __m256i Faults256(const Lanes256& v) {
  const __m256i nibble = Bytes256(0x0F);
  __m256i b1h =
      _mm256_shuffle_epi8(Table256(kByte1High), _mm256_and_si256(_mm256_srli_epi16(v.prev1, 4), nibble));
  __m256i b1l = _mm256_shuffle_epi8(Table256(kByte1Low), _mm256_and_si256(v.prev1, nibble));
  __m256i b2h =
      _mm256_shuffle_epi8(Table256(kByte2High), _mm256_and_si256(_mm256_srli_epi16(v.in, 4), nibble));
  __m256i pair = _mm256_and_si256(_mm256_and_si256(b1h, b1l), b2h);
  __m256i third = _mm256_subs_epu8(v.prev2, Bytes256(0xE0 - 0x80));
  __m256i fourth = _mm256_subs_epu8(v.prev3, Bytes256(0xF0 - 0x80));
  __m256i must = _mm256_and_si256(_mm256_or_si256(third, fourth), Bytes256(0x80));
  return _mm256_xor_si256(must, pair);
}

// Decode() for 32 bytes.
UTF_AVX2 inline void Decode256(const Lanes256& v, uint32_t keep, char16_t*& d) {
  const __m256i cont0 = _mm256_cmpgt_epi8(Bytes256(0xC0), v.in);
  const __m256i cont1 = _mm256_cmpgt_epi8(Bytes256(0xC0), v.prev1);
  __m256i low = _mm256_or_si256(
      _mm256_and_si256(v.in, Bytes256(0x7F)),
      _mm256_and_si256(cont0, _mm256_and_si256(_mm256_slli_epi16(v.prev1, 6), Bytes256(0xC0))));
  __m256i high = _mm256_and_si256(
      cont0, _mm256_or_si256(
                 _mm256_and_si256(_mm256_srli_epi16(v.prev1, 2), Bytes256(0x0F)),
                 _mm256_and_si256(cont1, _mm256_slli_epi16(_mm256_and_si256(v.prev2, Bytes256(0x0F)), 4))));
  const __m256i four2 = FourByteLead256(v.prev2);
  const __m256i four3 = FourByteLead256(v.prev3);
  high = _mm256_blendv_epi8(high, _mm256_or_si256(_mm256_and_si256(high, Bytes256(0x03)), Bytes256(0xDC)),
                            four3);
  const __m256i highLow = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(v.prev1, 2), Bytes256(0xFC)),
                                          _mm256_and_si256(_mm256_srli_epi16(v.in, 4), Bytes256(0x03)));
  low = _mm256_blendv_epi8(low, highLow, four2);
  high = _mm256_blendv_epi8(high, _mm256_and_si256(v.prev2, Bytes256(0x07)), four2);
  const __m256i base = Units256(0xD7C0);
  // The unpacks work within halves: bytes 0-7 and 16-23, then 8-15 and 24-31.
  const __m256i u0 = _mm256_add_epi16(_mm256_unpacklo_epi8(low, high),
                                      _mm256_and_si256(_mm256_unpacklo_epi8(four2, four2), base));
  const __m256i u1 = _mm256_add_epi16(_mm256_unpackhi_epi8(low, high),
                                      _mm256_and_si256(_mm256_unpackhi_epi8(four2, four2), base));
  const uint32_t k0 = keep & 0xFF, k1 = keep >> 8 & 0xFF, k2 = keep >> 16 & 0xFF, k3 = keep >> 24;
  const __m256i a = _mm256_shuffle_epi8(u0, Rows(kTables.keep[k0], kTables.keep[k2]));
  const __m256i b = _mm256_shuffle_epi8(u1, Rows(kTables.keep[k1], kTables.keep[k3]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(a));
  d += __builtin_popcount(k0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(b));
  d += __builtin_popcount(k1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_extracti128_si256(a, 1));
  d += __builtin_popcount(k2);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_extracti128_si256(b, 1));
  d += __builtin_popcount(k3);
}

// Eight() for sixteen units at once.
UTF_AVX2 inline void Sixteen(const char16_t*& s, uint8_t*& d) {
  const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i oneByte = _mm256_cmpeq_epi16(_mm256_and_si256(in, Units256(0xFF80)), zero);
  const __m256i upToTwo = _mm256_cmpeq_epi16(_mm256_and_si256(in, Units256(0xF800)), zero);
  __m256i last = _mm256_or_si256(
      _mm256_and_si256(
          _mm256_shuffle_epi8(in, _mm256_setr_epi8(0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14, 0, 0,
                                                   2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14)),
          Units256(0x3F7F)),
      Units256(0x8000));
  __m256i lead = _mm256_xor_si256(
      _mm256_or_si256(_mm256_maddubs_epi16(_mm256_and_si256(_mm256_srli_epi16(in, 4), Units256(0x0FFC)),
                                           Units256(0x0140)),
                      Units256(0xC0E0)),
      _mm256_andnot_si256(upToTwo, Units256(0x4000)));
  const __m256i high = _mm256_cmpeq_epi16(_mm256_and_si256(in, Units256(0xFC00)), Units256(0xD800));
  const __m256i low = _mm256_cmpeq_epi16(_mm256_and_si256(in, Units256(0xFC00)), Units256(0xDC00));
  const __m256i pairHigh = _mm256_and_si256(high, UnitDown(low));
  const __m256i pairLow = UnitUp(pairHigh);
  const __m256i x = _mm256_sub_epi16(in, Units256(0xD7C0));
  last = _mm256_blendv_epi8(
      last, _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(x, 6), Units256(0x3F00)), Units256(0x8000)),
      pairHigh);
  lead = _mm256_blendv_epi8(lead, _mm256_or_si256(_mm256_and_si256(x, Units256(0x0700)), Units256(0xF000)),
                            pairHigh);
  const __m256i lowLead =
      _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(UnitUp(in), Units256(0x0003)), 12),
                                      _mm256_and_si256(_mm256_slli_epi16(in, 2), Units256(0x0F00))),
                      Units256(0x8000));
  lead = _mm256_blendv_epi8(lead, lowLead, pairLow);

  const uint32_t lengths = (static_cast<uint32_t>(_mm256_movemask_epi8(oneByte)) & 0x55555555) |
                           (static_cast<uint32_t>(_mm256_movemask_epi8(
                                _mm256_or_si256(upToTwo, _mm256_or_si256(pairHigh, pairLow)))) &
                            0xAAAAAAAA);
  // The unpacks work within halves: units 0-3 and 8-11, then 4-7 and 12-15.
  const uint8_t* row0 = kTables.pack[lengths & 0xFF];
  const uint8_t* row1 = kTables.pack[lengths >> 8 & 0xFF];
  const uint8_t* row2 = kTables.pack[lengths >> 16 & 0xFF];
  const uint8_t* row3 = kTables.pack[lengths >> 24];
  const __m256i a = _mm256_shuffle_epi8(_mm256_unpacklo_epi16(last, lead), Rows(row0 + 1, row2 + 1));
  const __m256i b = _mm256_shuffle_epi8(_mm256_unpackhi_epi16(last, lead), Rows(row1 + 1, row3 + 1));
  uint8_t* p = d;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(a));
  p += row0[0];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(b));
  p += row1[0];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_extracti128_si256(a, 1));
  p += row2[0];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_extracti128_si256(b, 1));
  p += row3[0];
  // A high surrogate in the last lane came out as three bytes.
  const uint32_t wait = static_cast<uint32_t>(_mm256_movemask_epi8(high)) >> 31;
  d = p - 3 * wait;
  s += 16 - wait;
}

// The steps of the UTF-8 to UTF-16 loop below on 64 bytes, with sixteen
// bytes to a register.
struct Sse41Blocks {
  struct Block {
    __m128i v0, v1, v2, v3;
  };

  UTF_SSE41 static Block Read(const uint8_t* s) {
    return {Load(s), Load(s + 16), Load(s + 32), Load(s + 48)};
  }

  // For a block of ASCII alone, writes its 64 units.
  UTF_SSE41 static bool WidenAscii(const Block& b, char16_t* d) {
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(b.v0, b.v1), _mm_or_si128(b.v2, b.v3))) != 0)
      return false;
    const __m128i zero = _mm_setzero_si128();
    auto* out = reinterpret_cast<__m128i*>(d);
    _mm_storeu_si128(out, _mm_unpacklo_epi8(b.v0, zero));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(b.v0, zero));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi8(b.v1, zero));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi8(b.v1, zero));
    _mm_storeu_si128(out + 4, _mm_unpacklo_epi8(b.v2, zero));
    _mm_storeu_si128(out + 5, _mm_unpackhi_epi8(b.v2, zero));
    _mm_storeu_si128(out + 6, _mm_unpacklo_epi8(b.v3, zero));
    _mm_storeu_si128(out + 7, _mm_unpackhi_epi8(b.v3, zero));
    return true;
  }

  UTF_SSE41 static uint64_t Continuations(const Block& b) {
    const __m128i c0 = Bytes(0xC0);
    return Movemask(_mm_cmplt_epi8(b.v0, c0)) | Movemask(_mm_cmplt_epi8(b.v1, c0)) << 16 |
           Movemask(_mm_cmplt_epi8(b.v2, c0)) << 32 | Movemask(_mm_cmplt_epi8(b.v3, c0)) << 48;
  }

  UTF_SSE41 static uint64_t FourByteLeads(const Block& b) {
    return Movemask(FourByteLead(b.v0)) | Movemask(FourByteLead(b.v1)) << 16 |
           Movemask(FourByteLead(b.v2)) << 32 | Movemask(FourByteLead(b.v3)) << 48;
  }

  // Writes the kept units and moves d past them; false when the block is
  // not well-formed.
  UTF_SSE41 static bool Decode(const Block& b, uint64_t keep, char16_t*& d) {
    const Lanes l0 = Shift(b.v0, _mm_setzero_si128()), l1 = Shift(b.v1, b.v0), l2 = Shift(b.v2, b.v1),
                l3 = Shift(b.v3, b.v2);
    ::Decode(l0, static_cast<uint32_t>(keep), d);
    ::Decode(l1, static_cast<uint32_t>(keep >> 16), d);
    ::Decode(l2, static_cast<uint32_t>(keep >> 32), d);
    ::Decode(l3, static_cast<uint32_t>(keep >> 48), d);
    const __m128i faults =
        _mm_or_si128(_mm_or_si128(Faults(l0), Faults(l1)), _mm_or_si128(Faults(l2), Faults(l3)));
    return _mm_testz_si128(faults, faults);
  }
};

// The same with 32 bytes to a register.
struct Avx2Blocks {
  struct Block {
    __m256i v0, v1;
  };

  UTF_AVX2 static Block Read(const uint8_t* s) {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32))};
  }

  UTF_AVX2 static bool WidenAscii(const Block& b, char16_t* d) {
    if (_mm256_movemask_epi8(_mm256_or_si256(b.v0, b.v1)) != 0) return false;
    auto* out = reinterpret_cast<__m256i*>(d);
    _mm256_storeu_si256(out, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(b.v0)));
    _mm256_storeu_si256(out + 1, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(b.v0, 1)));
    _mm256_storeu_si256(out + 2, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(b.v1)));
    _mm256_storeu_si256(out + 3, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(b.v1, 1)));
    return true;
  }

  UTF_AVX2 static uint64_t Continuations(const Block& b) {
    const __m256i c0 = Bytes256(0xC0);
    return Movemask256(_mm256_cmpgt_epi8(c0, b.v0)) | Movemask256(_mm256_cmpgt_epi8(c0, b.v1)) << 32;
  }

  UTF_AVX2 static uint64_t FourByteLeads(const Block& b) {
    return Movemask256(FourByteLead256(b.v0)) | Movemask256(FourByteLead256(b.v1)) << 32;
  }

  UTF_AVX2 static bool Decode(const Block& b, uint64_t keep, char16_t*& d) {
    const Lanes256 l0 = Shift256(b.v0, _mm256_setzero_si256()), l1 = Shift256(b.v1, b.v0);
    Decode256(l0, static_cast<uint32_t>(keep), d);
    Decode256(l1, static_cast<uint32_t>(keep >> 32), d);
    const __m256i faults = _mm256_or_si256(Faults256(l0), Faults256(l1));
    return _mm256_testz_si256(faults, faults);
  }
};

// UTF-8 to UTF-16 over blocks of 64 bytes with the steps of one width,
// inlined into the entry point compiled for that width.
template <class K>
[[gnu::always_inline]] inline size_t Utf8ToUtf16Blocks(const uint8_t*& sRef, const uint8_t* sEnd,
                                                       char16_t*& dRef, char16_t* dEnd) {
  // Kept in registers: the stores below may alias anything.
  const uint8_t* s = sRef;
  char16_t* d = dRef;
  size_t checked = SIZE_MAX;
  // A block writes at most one unit a byte, and a store at most eight units
  // past the last one it keeps.
  while (sEnd - s >= 64 && dEnd - d >= 64) {
    const typename K::Block v = K::Read(s);
    if (K::WidenAscii(v, d)) {
      s += 64;
      d += 64;
      continue;
    }
    // Byte i ends a character when byte i + 1 is no continuation. What
    // follows the block is unknown, so the block ends after the last byte
    // known to end a character, and the rest waits for the next block.
    const uint64_t ends = ~K::Continuations(v) >> 1;
    if (ends == 0) {
      checked = 64;
      break;
    }
    const int lastEnd = 63 - __builtin_clzll(ends);
    const uint64_t keep = (ends | K::FourByteLeads(v) << 2) & ((uint64_t{2} << lastEnd) - 1);
    // The block starts on a character, so nothing before it matters. The
    // units are written before the check is known; a block that fails it
    // keeps none of them.
    char16_t* out = d;
    if (!K::Decode(v, keep, out)) {
      checked = 64;
      break;
    }
    s += lastEnd + 1;
    d = out;
  }
  sRef = s;
  dRef = d;
  return checked;
}

}  // namespace

UTF_SSE41 size_t Utf8ToUtf16Sse41(const uint8_t*& s, const uint8_t* sEnd, char16_t*& d, char16_t* dEnd) {
  return Utf8ToUtf16Blocks<Sse41Blocks>(s, sEnd, d, dEnd);
}

UTF_SSE41 size_t Utf16ToUtf8Sse41(const char16_t*& sRef, const char16_t* sEnd, uint8_t*& dRef,
                                  uint8_t* dEnd) {
  // Kept in registers: the stores below may alias anything.
  const char16_t* s = sRef;
  uint8_t* d = dRef;
  // Sixteen units make at most 48 bytes, and a store writes at most 28
  // bytes past where it starts. ASCII goes 32 units at a time: shorter
  // runs, as in mixed text, would only make the branch guess wrong.
  while (sEnd - s >= 32 && dEnd - d >= 56) {
    const __m128i in0 = Load(s), in1 = Load(s + 8), in2 = Load(s + 16), in3 = Load(s + 24);
    if (_mm_testz_si128(_mm_or_si128(_mm_or_si128(in0, in1), _mm_or_si128(in2, in3)), Units(0xFF80))) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(in0, in1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_packus_epi16(in2, in3));
      s += 32;
      d += 32;
      continue;
    }
    Eight(s, d);
    Eight(s, d);
  }
  while (sEnd - s >= 16 && dEnd - d >= 56) {
    Eight(s, d);
    Eight(s, d);
  }
  sRef = s;
  dRef = d;
  return SIZE_MAX;
}

UTF_AVX2 size_t Utf16ToUtf8Avx2(const char16_t*& sRef, const char16_t* sEnd, uint8_t*& dRef, uint8_t* dEnd) {
  // Kept in registers: the stores below may alias anything.
  const char16_t* s = sRef;
  uint8_t* d = dRef;
  // Sixteen units make at most 48 bytes, and the last store writes at most
  // 52 bytes past where the first starts. ASCII goes 32 units at a time:
  // shorter runs, as in mixed text, would only make the branch guess wrong.
  while (sEnd - s >= 32 && dEnd - d >= 64) {
    const __m256i in0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    const __m256i in1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 16));
    if (_mm256_testz_si256(_mm256_or_si256(in0, in1), Units256(0xFF80))) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                          _mm256_permute4x64_epi64(_mm256_packus_epi16(in0, in1), 0xD8));
      s += 32;
      d += 32;
      continue;
    }
    Sixteen(s, d);
  }
  while (sEnd - s >= 16 && dEnd - d >= 64) Sixteen(s, d);
  sRef = s;
  dRef = d;
  return SIZE_MAX;
}

UTF_AVX2 size_t Utf8ToUtf16Avx2(const uint8_t*& s, const uint8_t* sEnd, char16_t*& d, char16_t* dEnd) {
  return Utf8ToUtf16Blocks<Avx2Blocks>(s, sEnd, d, dEnd);
}

#endif
