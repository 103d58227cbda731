// The text field: a single-line text whose content the system fills in
// (the date, the time, the drawing's file name or a tag of the field), drawn
// like a single-line text. The shown text is never stored.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "entities/VelTextStyle.h"
#include "file/FileFormat.h"

namespace veldb {

inline constexpr uint32_t kRecTxItem = 50;

enum : uint32_t { TXITEM_DATE = 0, TXITEM_TIME = 1, TXITEM_FILENAME = 2, TXITEM_TAG = 3 };
enum : uint32_t { TXFMT_DEFAULT = 0, TXFMT_SHORT = 1 };

// Where the filled-in texts come from: the clock's texts, the document's
// path and the field's own tags (null: no such tag).
struct TxItemSources {
  std::function<std::u16string()> date;
  std::function<std::u16string()> time;
  std::function<std::u16string()> path;
  std::function<const char16_t*(const std::u16string& tag)> tag;
};

struct TxItem {
  TSTY style;
  GPOINT2D origin{0.0, 0.0};
  uint32_t item_type = TXITEM_FILENAME;
  uint32_t item_fmt = TXFMT_DEFAULT;
  std::u16string tag_name;
  std::u16string text;  // shown, filled in
  uint32_t font = 0;

  bool ReadBody(CBDScan& c, uint32_t version);
  uint32_t BodySize(uint32_t version) const;
  void WriteBody(RecWriter& w, uint32_t version) const;

  // Fills in the shown text; an empty result shows "tag_name".
  void FillIn(const TxItemSources& src);
  GTEXT2D Rec() const { return MakeTextRec(style, origin.x, origin.y); }
};

}  // namespace veldb
