/*
 * Turns a file's bytes into the cells of a text buffer and a buffer's cells back into a file.
 * Loading checks the size, decodes to UTF-16 units and folds the line ends before it touches the
 * buffer, so a refusal in those steps leaves the old text in place. Saving collects the units,
 * adds carriage returns if asked, and picks 8-bit or UTF-16 by whether a unit passes 255. Both
 * reach the cells as raw bytes, with the cell size taken from the array.
 */
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "draw/text/TxFileImpl.h"

namespace {

// The text as code units from the file's bytes; false for a damaged file.
bool Decode(const std::vector<uint8_t>& bytes, std::u16string* text) {
  const size_t n = bytes.size();
  const bool le = n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
  const bool be = n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
  // Without a mark a byte becomes the unit of the same value, so 0xE9 loads as U+00E9. Files of no
  // or one byte come this way too.
  if (!le && !be) {
    text->assign(n, u'\0');
    for (size_t i = 0; i < n; ++i) (*text)[i] = bytes[i];
    return true;
  }
  if (n % 2) return false;
  // lo is the place of the low byte in a pair: FE FF 00 41 has lo = 1 and gives 0x0041.
  const int lo = le ? 0 : 1;
  text->resize((n - 2) / 2);
  for (size_t i = 0; i < text->size(); ++i)
    (*text)[i] = static_cast<char16_t>(bytes[2 + 2 * i + lo] | bytes[3 - lo + 2 * i] << 8);
  return true;
}

// CR LF and a lone CR become LF.
void ToLineFeeds(std::u16string* text) {
  size_t out = 0;
  const size_t n = text->size();
  // Works in place, since out never passes i. A CR before an LF is skipped and the LF copied on
  // the next turn, so CR CR LF becomes two line feeds.
  for (size_t i = 0; i < n; ++i) {
    char16_t c = (*text)[i];
    if (c == u'\r') {
      if (i + 1 < n && (*text)[i + 1] == u'\n') continue;
      c = u'\n';
    }
    (*text)[out++] = c;
  }
  text->resize(out);
}

}  // namespace

vplat::Status TxLoadFile(ITxBfr* bfr, const std::string& path) {
  using vplat::Err;
  using vplat::Status;
  if (!bfr) return Status(Err::kInvalidArgument, "no text buffer");
  IArray* cells = bfr->TxArray();
  const uint32_t elemSize = cells->ArElemSize();
  vplat::FileInfo info;
  if (Status st = vplat::GetFileInfo(path, &info); !st) return st;
  if (info.attributes & vplat::kAttrFolder) return Status(Err::kIsAFolder, path + ": is a folder");
  // The most cells the buffer holds: its count is signed and its byte
  // count 32 bits wide. An 8-bit file gives one cell per byte, the most.
  const uint64_t maxCells = std::min<uint64_t>(INT32_MAX, UINT32_MAX / elemSize);
  // With 8-byte cells the limit is 536,870,911. A UTF-16 file is held to the same byte limit,
  // though it needs at most half as many cells.
  if (info.size > maxCells)
    return Status(Err::kRefused,
                  path + ": the file is too large to edit (" + std::to_string(info.size) + " bytes)");
  std::vector<uint8_t> bytes;
  // Read no more than the size taken: a file that grew since is refused.
  if (Status st = vplat::ReadWholeFile(path, &bytes, info.size); !st) return st;
  std::u16string text;
  if (!Decode(bytes, &text))
    return Status(Err::kBadData, path + ": the UTF-16 text ends in half a character");
  ToLineFeeds(&text);
  bfr->TxClear();
  if (text.empty()) return {};
  auto* base = static_cast<uint8_t*>(bfr->TxGrow(static_cast<uint32_t>(text.size())));
  if (!base) return Status(Err::kFailed, path + ": not enough memory for the text");
  std::memset(base, 0, text.size() * elemSize);
  const uint32_t color = TX_COLOR_TEXT;
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t* cell = base + i * elemSize;
    const auto u = static_cast<uint16_t>(text[i]);
    std::memcpy(cell, &u, elemSize < 2 ? elemSize : 2);
    if (elemSize >= 8) std::memcpy(cell + 4, &color, 4);
  }
  return {};
}

vplat::Status TxSaveFile(ITxBfr* bfr, const std::string& path, TxLineEnds ends) {
  using vplat::Err;
  using vplat::Status;
  if (!bfr) return Status(Err::kInvalidArgument, "no text buffer");
  IArray* cells = bfr->TxArray();
  const uint32_t elemSize = cells->ArElemSize(), n = cells->ArCount();
  if (elemSize < 2) return Status(Err::kInvalidArgument, "the buffer's cells hold no text");
  const auto* base = static_cast<const uint8_t*>(cells->ArData());
  std::u16string text;
  text.reserve(n + n / 16);
  bool wide = false;
  for (uint32_t i = 0; i < n; ++i) {
    uint16_t u;
    std::memcpy(&u, base + size_t{i} * elemSize, 2);
    if (u == u'\n' && ends == TxLineEnds::kCrLf) text.push_back(u'\r');
    text.push_back(static_cast<char16_t>(u));
    // A single unit above 255 makes the whole file UTF-16; 255 itself still fits a byte.
    wide = wide || u > 255;
  }
  std::vector<uint8_t> bytes;
  if (wide) {
    bytes.resize(2 + 2 * text.size());
    bytes[0] = 0xFF;
    bytes[1] = 0xFE;
    for (size_t i = 0; i < text.size(); ++i) {
      bytes[2 + 2 * i] = static_cast<uint8_t>(text[i]);
      bytes[3 + 2 * i] = static_cast<uint8_t>(text[i] >> 8);
    }
  } else {
    bytes.assign(text.begin(), text.end());
  }
  return vplat::SaveFile(path, bytes.data(), bytes.size());
}
