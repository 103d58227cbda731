// Text files: UTF-16 after a byte-order mark (either byte order), else one
// character a byte; written as UTF-16 little-endian with the mark only when
// some unit needs more than 8 bits.
#include "object/StrAllocImpl.h"
#include "services/svc/SvcFilesImpl.h"
#include "tarnc/PlatFiles.h"
#include "tarnc/Str.h"

namespace svc {
namespace {

enum class TextForm { kEightBit, kUtf16, kUtf16Swapped };

TextForm FormOf(const uint8_t* text, uint32_t size) {
  if (size >= 2 && text[0] == 0xFF && text[1] == 0xFE) return TextForm::kUtf16;
  if (size >= 2 && text[0] == 0xFE && text[1] == 0xFF) return TextForm::kUtf16Swapped;
  return TextForm::kEightBit;
}

IStr* Failed(IStr* s) {
  if (s) s->Release();
  return nullptr;
}

}  // namespace

IStr* TextToStr(const uint8_t* text, uint32_t size) {
  if (!text) size = 0;
  IStr* s = MakeStr();
  if (!s) return nullptr;
  TextForm form = FormOf(text, size);
  if (form == TextForm::kEightBit) {
    // Exactly size bytes: zero bytes are characters like the rest.
    if (size && !s->StrAppendAN(reinterpret_cast<const char*>(text), size)) return Failed(s);
    return s;
  }
  uint32_t n = (size - 2) / 2;
  if (!s->StrSetLength(n)) return Failed(s);
  char16_t* t = s->StrPtr();
  const uint8_t* p = text + 2;
  // The mark tells the order of the two bytes of every unit.
  const int lo = form == TextForm::kUtf16 ? 0 : 1;
  for (uint32_t i = 0; i < n; ++i, p += 2) t[i] = static_cast<char16_t>(p[lo] | p[1 - lo] << 8);
  return s;
}

IStr* TextToStr(const uint8_t* text) {
  if (!text) return TextToStr(nullptr, 0);
  // Measured up to the terminator: a zero unit after a mark, else a zero byte.
  uint32_t size = 0;
  if ((text[0] == 0xFF && text[1] == 0xFE) || (text[0] == 0xFE && text[1] == 0xFF)) {
    size = 2;
    while (size < UINT32_MAX - 2 && (text[size] || text[size + 1])) size += 2;
  } else {
    while (size < UINT32_MAX && text[size]) ++size;
  }
  return TextToStr(text, size);
}

IStr* ReadTextFile(const char16_t* path, IMObject* by) {
  uint8_t* block = nullptr;
  uint32_t size = 0;
  if (!ReadFile(path, &block, &size, by)) return nullptr;
  IStr* s = TextToStr(block, size);
  FreeFileBlock(block);
  return s;
}

bool WriteTextFile(const char16_t* path, IStr* text, IMObject* by, const vplat::SaveOptions& options) {
  if (!text) return false;
  const char16_t* t = text->StrPtr();
  uint32_t n = t ? text->StrLen() : 0;
  bool wide = false;
  for (uint32_t i = 0; i < n && !wide; ++i) wide = t[i] > 255;
  uint64_t bytes = wide ? 2 + uint64_t{n} * 2 : n;
  if (bytes > UINT32_MAX) return false;
  auto* buf = static_cast<uint8_t*>(StrMemAlloc(bytes));
  if (!buf) return false;
  if (wide) {
    buf[0] = 0xFF;
    buf[1] = 0xFE;
    for (uint32_t i = 0; i < n; ++i) {
      buf[2 + 2 * i] = static_cast<uint8_t>(t[i]);
      buf[3 + 2 * i] = static_cast<uint8_t>(t[i] >> 8);
    }
  } else {
    for (uint32_t i = 0; i < n; ++i) buf[i] = static_cast<uint8_t>(t[i]);
  }
  bool ok = WriteFile(path, buf, static_cast<uint32_t>(bytes), by, options);
  StrMemFree(buf);
  return ok;
}

}  // namespace svc
