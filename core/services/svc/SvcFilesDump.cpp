// Hexadecimal dumps for diagnostics: lines of up to 16 bytes, optionally cut
// at the ends of length-prefixed records.
#include <cstring>

#include "services/svc/SvcFilesImpl.h"
#include "services/text/SvcNumTextImpl.h"
#include "tarnc/Str.h"

namespace svc {
namespace {

constexpr uint32_t kBytesPerLine = 16;
constexpr uint32_t kFieldUnits = 66;
constexpr uint32_t kCharColumn = 50;
// The address (at most "0x" and 16 digits), ":  ", the field, CR LF.
constexpr uint32_t kLineUnits = 18 + 3 + kFieldUnits + 2;

constexpr char16_t kHex[] = u"0123456789ABCDEF";

// The length that starts a record: 32 bits, little-endian, counting itself.
// A length of 0 counts as 4 so that the walk always moves on; a length past
// the data ends with the data.
uint32_t RecordLength(const uint8_t* p, uint32_t left) {
  if (left < 4) return left;
  uint32_t n = static_cast<uint32_t>(p[0]) | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
  if (n == 0) n = 4;
  return n < left ? n : left;
}

void PutLine(IStr* out, uint64_t address, const uint8_t* p, uint32_t n) {
  char16_t line[kLineUnits];
  char16_t* w = PutHexWidth(line, address, 10);
  *w++ = u':';
  *w++ = u' ';
  *w++ = u' ';
  char16_t* field = w;
  for (uint32_t i = 0; i < kFieldUnits; ++i) field[i] = u' ';
  for (uint32_t k = 0; k < n; ++k) {
    field[3 * k] = kHex[p[k] >> 4];
    field[3 * k + 1] = kHex[p[k] & 0xF];
    field[kCharColumn + k] = p[k] < 32 ? u'.' : static_cast<char16_t>(p[k]);
  }
  w = field + kFieldUnits;
  *w++ = u'\r';
  *w++ = u'\n';
  out->StrAppendN(line, static_cast<uint32_t>(w - line));
}

}  // namespace

void HexDump(IStr* out, const uint8_t* data, int32_t count, int32_t address, int32_t group) {
  if (!out || !data || count <= 0) return;
  const auto total = static_cast<uint32_t>(count);
  uint64_t addr = address < 0 ? reinterpret_cast<uintptr_t>(data) : static_cast<uint32_t>(address);
  // Bytes left in the current record; without records, all of them.
  uint32_t record = total;
  if (group == 0)
    record = RecordLength(data, total);
  else if (group > 0)
    record = static_cast<uint32_t>(group) < total ? static_cast<uint32_t>(group) : total;

  uint32_t pos = 0;
  while (pos < total) {
    uint32_t n = record < kBytesPerLine ? record : kBytesPerLine;
    PutLine(out, addr, data + pos, n);
    pos += n;
    addr += n;
    record -= n;
    if (record == 0 && group >= 0) {
      out->StrAppendCRLF();
      record = RecordLength(data + pos, total - pos);
    } else if (record == 0) {
      record = total - pos;
    }
  }
}

}  // namespace svc
