// The string object's readers fed whatever the fuzzer makes: the parse
// cursor's token readers, numbers and typed values, INI-style text and the
// unescaping edits. Integer readers must read back what they wrote.
//
// The first byte chooses how the rest becomes text: even, one unit per byte;
// odd, UTF-16 little-endian. Zero units stay in the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzInput.h"
#include "tarnc.h"

namespace {

// Touches every unit, so that a text that is not terminated where its length
// says shows.
void Touch(IStr* s) {
  volatile uint32_t sum = 0;
  const char16_t* p = s->StrPtr();
  // The bound is inclusive: a text of length 3 reads p[0] to p[3], so the terminator is read too.
  // The volatile sum keeps the compiler from dropping the reads.
  for (uint32_t i = 0; i <= s->StrLen(); ++i) sum = sum + p[i];
}

// Runs 22 readers over the same text, each for at most 64 steps. The outputs are shared and not
// reset between steps, so a reader may meet what an earlier one left in them.
[[maybe_unused]] void ParseAll(IStr* s) {
  MRef<IStr> out(MakeStr());
  IStr* o = out.get();
  char16_t field[STR_MAX_FIELD];
  uint8_t flag = 0;
  int32_t i32 = 0;
  int64_t i64 = 0;
  uint32_t u32 = 0;
  uint64_t u64 = 0;
  double d = 0;
  GPOINT2D p2{};
  GPOINT3D p3{};
  // Each reader from the start, then again and again while it reads.
  for (int reader = 0; reader < 22; ++reader) {
    // The cursor lives in the string object, so without this a reader would start where the
    // previous one stopped.
    s->StrRewind();
    for (int step = 0; step < 64; ++step) {
      const uint32_t before = s->StrGetPos();
      bool ok = false;
      switch (reader) {
        case 0:
          ok = s->StrParseChar(u',');
          break;
        case 1:
          ok = s->StrParseWordI(u"yes");
          break;
        case 2:
          ok = s->StrReadUntil(u"\r\n", &o);
          break;
        case 3:
          ok = s->StrParseIdent(&o);
          break;
        case 4:
          ok = s->StrParsePath(&o);
          break;
        case 5:
          ok = s->StrParseQuoted(&o);
          break;
        case 6:
          // The keywords lie end to end, each closed by a zero; the literal's own terminator adds
          // the second zero after the last one. "ab" is also a prefix of "abc".
          ok = s->StrParseKeyword(u"ab\0abc\0b\0") != 0;
          break;
        case 7:
          ok = s->StrParseBool(&flag);
          break;
        case 8:
          ok = s->StrParseField(field) != 0;
          break;
        case 9:
          ok = s->StrReadLine(o) != 0;
          break;
        case 10:
          // The last argument is true only on the first step after the rewind.
          ok = s->StrReadKey(u"key", &o, step == 0);
          break;
        case 11:
          ok = s->StrParseArg(&o);
          break;
        case 12:
          ok = s->StrParseInt(&i32);
          break;
        case 13:
          ok = s->StrParseInt64(&i64);
          break;
        case 14:
          ok = s->StrParseUInt(&u32);
          break;
        case 15:
          ok = s->StrParseUInt64(&u64);
          break;
        case 16:
          ok = s->StrParseIPv4(&u32);
          break;
        case 17:
          // The second reader runs only after the first succeeds, so one good step reads two
          // numbers in a row.
          ok = s->StrParseDouble(&d) && s->StrParseReal(&d);
          break;
        case 18:
          // Here the second reader runs only when the first fails, from wherever that failure left
          // the cursor.
          ok = s->StrParseAngle(&d) || s->StrParseAngle2(&d);
          break;
        case 19:
          ok = s->StrParsePoint2(&p2) || s->StrParsePoint3(&p3);
          break;
        case 20:
          ok = s->StrParseTime(&i64);
          break;
        case 21:
          ok = s->StrReadDataLine(o) != 0;
          break;
      }
      // Comes before ok is looked at, so the text left by a failed read is walked as well.
      Touch(o);
      const uint32_t after = s->StrGetPos();
      // A cursor equal to the length is allowed: it stands at the end. A failed read must keep to
      // this bound too.
      if (after > s->StrLen()) Fail("cursor past the end");
      // A reader that succeeds without moving would only repeat itself, so it ends the steps just
      // as a failure does.
      if (!ok || after == before) break;
    }
  }
}

// A typed value read, written and read again: integer kinds keep their value.
[[maybe_unused]] void Values(IStr* s) {
  // Names and values pair up by position: Left is 5, Right 7 and Up 9, with -1 after the last.
  static constexpr char16_t kNames[] = u"Left\0Right\0Up\0";
  static constexpr int32_t kValues[] = {5, 7, 9, -1};
  // The values field holds a pointer to the table for the enum kind, the plain number 0x5 for the
  // flag kind and 0 for the rest. Only kinds marked exact must come back byte for byte.
  const struct {
    int32_t kind;
    bool exact;
    uintptr_t values;
  } kinds[] = {{ENTDATA_BOOL, true, 0},
               {ENTDATA_CHAR, true, 0},
               {ENTDATA_UCHAR, true, 0},
               {ENTDATA_SHORT, true, 0},
               {ENTDATA_USHORT, true, 0},
               {ENTDATA_INT, true, 0},
               {ENTDATA_UINT, true, 0},
               {ENTDATA_INT64, true, 0},
               {ENTDATA_UINT64, true, 0},
               {ENTDATA_IPADR, true, 0},
               {ENTDATA_HEX, true, 0},
               {ENTDATA_COLOR, true, 0},
               {ENTDATA_ENUM, true, reinterpret_cast<uintptr_t>(kValues)},
               {ENTDATA_BITFLAG, true, 0x5},
               {ENTDATA_TIME, false, 0},
               {ENTDATA_FLOAT, false, 0},
               {ENTDATA_DBL, false, 0},
               {ENTDATA_BRNG, false, 0},
               {ENTDATA_AWID, false, 0},
               {ENTDATA_DIST, false, 0},
               {ENTDATA_GPOINT2D, false, 0},
               {ENTDATA_GPOINT3D, false, 0}};
  for (const auto& k : kinds) {
    const char16_t* names = k.kind == ENTDATA_ENUM || k.kind == ENTDATA_BITFLAG ? kNames : nullptr;
    // Both buffers start as zeros because the comparison below covers all 64 bytes: those a kind
    // does not write must match too. The alignment suits 8-byte values.
    alignas(8) uint8_t first[64] = {}, second[64] = {};
    s->StrRewind();
    if (!s->StrParseValue(k.kind, first, names, k.values)) continue;
    MRef<IStr> written(MakeStr());
    written->StrAppendValue(k.kind, first, names, k.values);
    Touch(written.get());
    // Inexact kinds are still written and walked, but their result is not compared.
    if (!k.exact) continue;
    written->StrRewind();
    // The second parse has to succeed before the bytes are compared; either failure stops the run.
    if (!written->StrParseValue(k.kind, second, names, k.values) ||
        std::memcmp(first, second, sizeof first) != 0)
      Fail("a value written does not read back");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  const std::u16string text = FuzzText(data, size);
  // The length is passed explicitly because the text may hold zero units: "a", zero, "b" has to
  // arrive as three units, not one.
  MRef<IStr> s(MakeStr(text.data(), static_cast<uint32_t>(text.size())));
  if (!s) return 0;
#if defined(FUZZ_TARGET_strparse)
  ParseAll(s.get());
#elif defined(FUZZ_TARGET_values)
  Values(s.get());
#elif defined(FUZZ_TARGET_ini)
  // Sections and keys read out of the text, then set back into it.
  MRef<IStr> section(MakeStr()), key(MakeStr()), value(MakeStr());
  // An empty name, a plain one and one holding a closing bracket.
  for (const char16_t* name : {u"", u"Main", u"a]b"}) {
    if (s->StrGetSection(name, section.get())) {
      while (section->StrReadKeyValue(key.get(), value.get())) Touch(value.get());
    }
  }
  s->StrRewind();
  // Each pair costs a copy of the whole text, so the count is capped at 256.
  for (int n = 0; n < 256 && s->StrReadKeyValue(key.get(), value.get()); ++n) {
    // The edit goes into a copy, since changing s here would alter the text the loop is still
    // reading.
    MRef<IStr> copy(MakeStr(s.get()));
    copy->StrSetIniValue(u"Main", key->StrPtr(), value->StrPtr());
    Touch(copy.get());
  }
  // With the reading done, s itself is edited, the second time with an empty section name and an
  // empty value.
  s->StrSetIniValue(u"Main", u"key", u"value");
  s->StrSetIniValue(u"", u"k", u"");
  Touch(s.get());
#elif defined(FUZZ_TARGET_unescape)
  for (int edit = 0; edit < 6; ++edit) {
    // Each edit gets a fresh copy, so no case sees another's result.
    MRef<IStr> copy(MakeStr(s.get()));
    switch (edit) {
      case 0:
        copy->StrUnescape();
        break;
      case 1:
        copy->StrUnescapeLines();
        break;
      case 2:
        copy->StrDecodeEntities();
        break;
      case 3:
        copy->StrUrlEncode();
        break;
      case 4:
        // The unescape runs on the escaped text, and only if escaping returned true; case 5 chains
        // its two edits the same way.
        copy->StrEscapeSpaces() && copy->StrUnescape();
        break;
      case 5:
        copy->StrSqueeze() && copy->StrSafeName();
        break;
    }
    Touch(copy.get());
  }
#else
#error "no target chosen"
#endif
  return 0;
}
