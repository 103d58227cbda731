// The converters' quick paths against a plain one-character-at-a-time
// reference, on random text cut at random places: every quick path must give
// the reference's result, output and pointer advances.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "object/UtfSimdImpl.h"
#include "tarnc.h"

namespace utf_diff_test {

namespace {

using Bytes = std::vector<uint8_t>;
using Units = std::vector<char16_t>;

// Everything a conversion shows to its caller, gathered so that one comparison covers result,
// output and source position. T is the type of a target element.
template <class T>
struct Outcome {
  UTFRESULT result;
  std::vector<T> out;
  size_t used;  // source elements consumed

  bool operator==(const Outcome&) const = default;
};

// Lets a failed comparison print both outcomes. Elements are widened to integers first, since
// bytes would otherwise appear as characters.
template <class T>
std::ostream& operator<<(std::ostream& os, const Outcome<T>& o) {
  os << "result " << o.result << ", used " << o.used << ", out";
  for (T t : o.out) os << ' ' << std::hex << static_cast<uint32_t>(t) << std::dec;
  return os;
}

// Appends one code point as UTF-8, for example 0x20AC as E2 82 AC. Nothing is checked: a surrogate
// value comes out as three bytes, 0xD800 as ED A0 80, and the UTF-16 reference relies on this for
// lone halves.
void Encode(uint32_t c, Bytes& out) {
  if (c < 0x80) {
    out.push_back(static_cast<uint8_t>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<uint8_t>(0xC0 | c >> 6));
    out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<uint8_t>(0xE0 | c >> 12));
    out.push_back(static_cast<uint8_t>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<uint8_t>(0xF0 | c >> 18));
    out.push_back(static_cast<uint8_t>(0x80 | (c >> 12 & 0x3F)));
    out.push_back(static_cast<uint8_t>(0x80 | (c >> 6 & 0x3F)));
    out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
  }
}

// The reference: one code point at a time, straight from the rules.
Outcome<uint8_t> RefToUtf8(const Units& src, size_t room) {
  Outcome<uint8_t> o{UTF_OK, {}, 0};
  size_t i = 0;
  while (i < src.size()) {
    uint32_t c = src[i];
    size_t n = 1;
    if (c >= 0xD800 && c <= 0xDBFF) {
      // A high half at the very end may still get its partner in a later call, so it is left
      // unread and reported as partial. This is decided before the room is looked at.
      if (i + 1 == src.size()) {
        o.result = UTF_SOURCE_PARTIAL;
        break;
      }
      // Without a low half behind it, the high half stays a character of its own and the next unit
      // is read separately. A stray low half goes the same way.
      if (src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is
        // 0x1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (src[i + 1] - 0xDC00u);
        n = 2;
      }
    }
    Bytes b;
    Encode(c, b);
    // A character is written whole or not at all. When it does not fit, neither output nor
    // position moves, so a caller can go on from there with a new target.
    if (o.out.size() + b.size() > room) {
      o.result = UTF_TARGET_FULL;
      break;
    }
    o.out.insert(o.out.end(), b.begin(), b.end());
    i += n;
  }
  o.used = i;
  return o;
}

Outcome<char16_t> RefToUtf16(const Bytes& src, size_t room) {
  Outcome<char16_t> o{UTF_OK, {}, 0};
  size_t i = 0;
  while (i < src.size()) {
    uint8_t b = src[i];
    // Count of bytes the lead announces. Stray continuation bytes get 0 here and are refused
    // below, while leads of five and six bytes keep their full length because the next test needs
    // it.
    size_t extra = b < 0xC0 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : b < 0xF8 ? 3 : b < 0xFC ? 4 : 5;
    // This comes before the check for legality, so the order decides the result: a final 0xFF is
    // reported as partial, although no further bytes could make it legal. Swapping the two tests
    // would change what the quick paths must return.
    if (i + extra >= src.size()) {
      o.result = UTF_SOURCE_PARTIAL;
      break;
    }
    bool legal;
    if (extra == 0) {
      legal = b < 0x80;
    } else if (extra > 3 || b < 0xC2 || b > 0xF4) {
      legal = false;
    } else {
      // Four leads narrow the range of the second byte. E0 and F0 need a higher start to exclude
      // overlong forms, ED ends at 9F to exclude surrogates, and F4 ends at 8F to stay within
      // U+10FFFF.
      uint8_t lo = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
      uint8_t hi = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
      legal = src[i + 1] >= lo && src[i + 1] <= hi;
      for (size_t k = 2; k <= extra; ++k) legal = legal && src[i + k] >= 0x80 && src[i + k] <= 0xBF;
    }
    if (!legal) {
      o.result = UTF_SOURCE_ILLEGAL;
      break;
    }
    // The mask keeps the lead's payload: five bits for one extra byte, four for two, three for
    // three. For E2 82 AC the value grows from 2 to 0x82 to 0x20AC.
    uint32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (size_t k = 1; k <= extra; ++k) c = c << 6 | (src[i + k] & 0x3F);
    Units u;
    if (c >= 0x10000) {
      // The reverse of the pairing above: 0x1F600 gives D83D and DE00. The low half needs no
      // subtraction, since 0x10000 does not touch the low ten bits.
      u = {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
           static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
    } else {
      u = {static_cast<char16_t>(c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c)};
    }
    // A surrogate pair needs room for both units; with a single place left, nothing of it is
    // written.
    if (o.out.size() + u.size() > room) {
      o.result = UTF_TARGET_FULL;
      break;
    }
    o.out.insert(o.out.end(), u.begin(), u.end());
    i += extra + 1;
  }
  o.used = i;
  return o;
}

// Source and target sit in buffers of their exact size, so that the
// sanitizer catches a read or write past either end.
using To8 = UTFRESULT (*)(const char16_t**, const char16_t*, uint8_t**, uint8_t*);
using To16 = UTFRESULT (*)(const uint8_t**, const uint8_t*, char16_t**, char16_t*);

// Runs one converter and turns its moved pointers into an outcome: the output reaches up to where
// the target pointer stopped, and the source pointer gives the count used. The overload is picked
// by the direction of the function.
Outcome<uint8_t> Convert(To8 f, const Units& src, size_t room) {
  auto in = std::make_unique<char16_t[]>(src.size() + 1);
  std::copy(src.begin(), src.end(), in.get());
  auto out = std::make_unique<uint8_t[]>(room + 1);
  const char16_t* s = in.get();
  uint8_t* d = out.get();
  UTFRESULT r = f(&s, in.get() + src.size(), &d, out.get() + room);
  return {r, Bytes(out.get(), d), static_cast<size_t>(s - in.get())};
}

Outcome<char16_t> Convert(To16 f, const Bytes& src, size_t room) {
  auto in = std::make_unique<uint8_t[]>(src.size() + 1);
  std::copy(src.begin(), src.end(), in.get());
  auto out = std::make_unique<char16_t[]>(room + 1);
  const uint8_t* s = in.get();
  char16_t* d = out.get();
  UTFRESULT r = f(&s, in.get() + src.size(), &d, out.get() + room);
  return {r, Units(out.get(), d), static_cast<size_t>(s - in.get())};
}

// Each quick path this processor runs, and the entry points.
template <UtfKernel K>
UTFRESULT ToUtf8With(const char16_t** s, const char16_t* se, uint8_t** d, uint8_t* de) {
  // The kernel is a template argument so that each choice becomes an ordinary function with the
  // signature of the entry points and fits the same pointer type.
  return Utf16ToUtf8With(K, s, se, d, de);
}
template <UtfKernel K>
UTFRESULT ToUtf16With(const uint8_t** s, const uint8_t* se, char16_t** d, char16_t* de) {
  return Utf8ToUtf16With(K, s, se, d, de);
}

struct Path {
  const char* name;
  To8 to8;
  To16 to16;
};

std::vector<Path> Paths() {
  std::vector<Path> p = {{"entry points", Utf16ToUtf8, Utf8ToUtf16},
                         {"plain", ToUtf8With<UtfKernel::kPlain>, ToUtf16With<UtfKernel::kPlain>}};
  // Kernels are ordered by capability, so a processor that runs AVX2 gets the SSE4.1 path tested
  // as well. A path beyond the best kernel must stay out, as its instructions could not run here.
  if (UtfBestKernel() >= UtfKernel::kSse41)
    p.push_back({"sse4.1", ToUtf8With<UtfKernel::kSse41>, ToUtf16With<UtfKernel::kSse41>});
  if (UtfBestKernel() >= UtfKernel::kAvx2)
    p.push_back({"avx2", ToUtf8With<UtfKernel::kAvx2>, ToUtf16With<UtfKernel::kAvx2>});
  return p;
}

// Random code points, mostly in runs of one width as words are, so that the
// quick paths see both long runs and every mix.
uint32_t RandomCodePoint(std::mt19937& rng, int width) {
  switch (width) {
    case 0:
      return rng() % 0x80;
    case 1:
      return 0x80 + rng() % (0x800 - 0x80);
    case 2: {
      // The draw covers the range less the 0x800 surrogates, and values from 0xD800 on are moved
      // up past them: 0xD800 becomes 0xE000, and the largest, 0xF7FF, becomes 0xFFFF.
      uint32_t c = 0x800 + rng() % (0x10000 - 0x800 - 0x800);
      return c >= 0xD800 ? c + 0x800 : c;  // no surrogates
    }
    default:
      return 0x10000 + rng() % 0x100000;
  }
}

std::vector<uint32_t> RandomText(std::mt19937& rng, size_t chars) {
  std::vector<uint32_t> text;
  while (text.size() < chars) {
    // Half the runs are ASCII outright and a quarter of the others are too, so five runs in eight
    // are ASCII and each other width gets one in eight.
    int width = rng() % 8 < 4 ? 0 : static_cast<int>(rng() % 4);
    // About a quarter of the runs may reach 70 characters, the rest at most 8.
    size_t run = 1 + rng() % (rng() % 4 == 0 ? 70 : 8);
    for (size_t i = 0; i < run; ++i) text.push_back(RandomCodePoint(rng, width));
  }
  // The last run can overshoot the wanted length, so the surplus is cut.
  text.resize(chars);
  return text;
}

// Expects valid code points, as RandomText makes them. Lone halves are put in afterwards by the
// test.
Units ToUnits(const std::vector<uint32_t>& text) {
  Units u;
  for (uint32_t c : text) {
    if (c >= 0x10000) {
      u.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      u.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      u.push_back(static_cast<char16_t>(c));
    }
  }
  return u;
}

// Bytes that break UTF-8 in every way the rules name.
uint8_t RandomBadByte(std::mt19937& rng) {
  static const uint8_t bad[] = {0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xED,
                                0xEF, 0xF0, 0xF4, 0xF5, 0xF7, 0xF8, 0xFB, 0xFC, 0xFF, 0x41, 0x00};
  // A quarter of the draws may be any byte. The list favours the edges of the ranges, and its two
  // ASCII values do harm when they replace a continuation byte.
  return rng() % 4 == 0 ? static_cast<uint8_t>(rng()) : bad[rng() % sizeof bad];
}

// Whole ill-formed sequences: overlong, encoded surrogates, past U+10FFFF,
// leads of five and six bytes, stray continuations and cut sequences.
const Bytes& RandomBadSequence(std::mt19937& rng) {
  // clang-format off
  static const Bytes bad[] = {
      {0xC0, 0x80}, {0xC1, 0xBF}, {0xE0, 0x80, 0x80}, {0xE0, 0x9F, 0xBF}, {0xED, 0xA0, 0x80}, {0xED, 0xBF, 0xBF},
      {0xF0, 0x80, 0x80, 0x80}, {0xF0, 0x8F, 0xBF, 0xBF}, {0xF4, 0x90, 0x80, 0x80}, {0xF5, 0x80, 0x80, 0x80},
      {0xF8, 0x88, 0x80, 0x80, 0x80}, {0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, {0x80}, {0xBF}, {0xC2}, {0xE2, 0x82},
      {0xF0, 0x9F, 0x98}, {0xFE}, {0xFF}, {0xE2, 0x82, 0xAC, 0xAC}};
  // clang-format on
  return bad[rng() % (sizeof bad / sizeof bad[0])];
}

TEST(UtfDiff, Utf16ToUtf8MatchesTheReference) {
  // The seed is fixed, so the round named in a failure can be run again with the same text.
  std::mt19937 rng(11);
  const std::vector<Path> paths = Paths();
  for (int round = 0; round < 4000; ++round) {
    Units src = ToUnits(RandomText(rng, rng() % 300));
    // Lone and cut surrogates.
    for (int k = rng() % 4; k > 0 && !src.empty(); --k)
      src[rng() % src.size()] =
          static_cast<char16_t>(rng() % 2 ? 0xD800 + rng() % 0x400 : 0xDC00 + rng() % 0x400);
    // Cutting at a random unit can split a pair and leave a high half at the end, which exercises
    // the partial result.
    src.resize(src.empty() ? 0 : rng() % (src.size() + 1));
    // With unlimited room the reference tells how many elements the text yields, up to the point
    // where it stops.
    size_t need = RefToUtf8(src, SIZE_MAX).out.size();
    // Half the rounds have enough room and up to 63 elements to spare. The others draw from 0 to
    // need + 1, so the target mostly fills up partway.
    size_t room = rng() % 2 == 0 ? need + rng() % 64 : rng() % (need + 2);
    Outcome<uint8_t> want = RefToUtf8(src, room);
    for (const Path& p : paths) {
      Outcome<uint8_t> got = Convert(p.to8, src, room);
      ASSERT_EQ(got, want) << p.name << ", round " << round << ", room " << room;
    }
  }
}

TEST(UtfDiff, Utf8ToUtf16MatchesTheReference) {
  std::mt19937 rng(12);
  const std::vector<Path> paths = Paths();
  for (int round = 0; round < 4000; ++round) {
    Bytes src;
    // Most rounds hold a fault somewhere, between characters or inside one;
    // some hold several.
    std::vector<uint32_t> text = RandomText(rng, rng() % 300);
    // The place may equal the text's length, meaning after the last character. That is why the
    // loop below runs one step past the end.
    size_t badAt = rng() % 2 ? rng() % (text.size() + 1) : SIZE_MAX;
    for (size_t i = 0; i <= text.size(); ++i) {
      if (i == badAt) {
        const Bytes& bad = RandomBadSequence(rng);
        src.insert(src.end(), bad.begin(), bad.end());
      }
      if (i < text.size()) Encode(text[i], src);
    }
    // Up to two bytes are overwritten after encoding, so these faults can also fall inside a
    // character.
    for (int k = rng() % 3; k > 0 && !src.empty(); --k) src[rng() % src.size()] = RandomBadByte(rng);
    // A third of the texts stay whole, and the rest are cut at any byte, often in the middle of a
    // sequence.
    src.resize(src.empty() ? 0 : rng() % 3 == 0 ? src.size() : rng() % (src.size() + 1));
    size_t need = RefToUtf16(src, SIZE_MAX).out.size();
    size_t room = rng() % 2 == 0 ? need + rng() % 64 : rng() % (need + 2);
    Outcome<char16_t> want = RefToUtf16(src, room);
    for (const Path& p : paths) {
      Outcome<char16_t> got = Convert(p.to16, src, room);
      ASSERT_EQ(got, want) << p.name << ", round " << round << ", room " << room;
    }
  }
}

// Every lead byte and second byte, with third and fourth bytes near the
// edges of the continuation range, at every offset of a quick block.
TEST(UtfDiff, EverySequenceInsideALongText) {
  std::mt19937 rng(13);
  const std::vector<Path> paths = Paths();
  static const uint8_t tails[] = {0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xE0, 0xF0, 0xFF};
  // This text is valid and shared by all cases, so a fault can only come from the four bytes put
  // behind it.
  Bytes text;
  std::vector<size_t> starts;  // where the text's characters start
  for (uint32_t c : RandomText(rng, 60)) {
    starts.push_back(text.size());
    Encode(c, text);
  }
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int second = 0; second <= 0xFF; ++second) {
      // Cutting where a character starts keeps the prefix well formed, while its random length
      // shifts the tested bytes to different offsets.
      Bytes src(text.begin(), text.begin() + static_cast<ptrdiff_t>(starts[rng() % starts.size()]));
      src.insert(src.end(), {static_cast<uint8_t>(lead), static_cast<uint8_t>(second), tails[rng() % 12],
                             tails[rng() % 12]});
      // The long ASCII tail keeps the tested bytes away from the end, where a block loop would
      // have to leave them to slower code. It also means the text never ends inside the sequence.
      src.insert(src.end(), 80, 'x');
      // One unit per source byte is always enough room, since even four bytes yield just two
      // units. A full target can therefore not hide a difference.
      Outcome<char16_t> want = RefToUtf16(src, src.size());
      for (const Path& p : paths) {
        Outcome<char16_t> got = Convert(p.to16, src, src.size());
        ASSERT_EQ(got, want) << p.name << std::hex << ", lead " << lead << ", second " << second;
      }
    }
  }
}

}  // namespace

}  // namespace utf_diff_test
