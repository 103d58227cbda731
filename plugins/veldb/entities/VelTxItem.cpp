/*
 * Reads, sizes and writes the body of a text field and works out the text it shows. The three body
 * methods must agree on field order and on when the tag name is present; the shown text is not
 * written, so FillIn has to run after a read.
 */
#include "entities/VelTxItem.h"

#include "entities/ReadFiniteImpl.h"
#include "entities/VelText2.h"

namespace veldb {

namespace {
constexpr uint32_t kVelTxItemOwnSize = 47;
constexpr uint32_t kVelTxItemFirstVersion = 25;
}  // namespace

bool TxItem::ReadBody(CBDScan& c, uint32_t version) {
  if (version < kVelTxItemFirstVersion) {
    c.Fail();
    return false;
  }
  // Read into a local, so a failed read leaves this record as it was; a successful one also
  // empties the shown text.
  TxItem t;
  t.item_type = c.Read32();
  t.item_fmt = c.Read32();
  t.origin.x = ReadFinite(c);
  t.origin.y = ReadFinite(c);
  ReadTextStyleFields(c, version, &t.style, &t.font);
  if (c.Failed()) return false;
  if (t.item_type == TXITEM_TAG && !ReadRecStr(c, version, &t.tag_name)) return false;
  *this = std::move(t);
  return true;
}

uint32_t TxItem::BodySize(uint32_t version) const {
  return kVelTxItemOwnSize +
         (item_type == TXITEM_TAG ? static_cast<uint32_t>(RecStrSize(version, tag_name)) : 0);
}

void TxItem::WriteBody(RecWriter& w, uint32_t version) const {
  w.Put32(item_type);
  w.Put32(item_fmt);
  w.PutDouble(origin.x);
  w.PutDouble(origin.y);
  WriteTextStyleFields(w, version, style, font);
  if (item_type == TXITEM_TAG) WriteRecStr(w, version, tag_name);
}

void TxItem::FillIn(const TxItemSources& src) {
  text.clear();
  switch (item_type) {
    case TXITEM_DATE:
      if (src.date) text = src.date();
      break;
    case TXITEM_TIME:
      if (src.time) text = src.time();
      break;
    case TXITEM_FILENAME:
      if (src.path) text = src.path();
      if (item_fmt == TXFMT_SHORT) {
        // Keeps what follows the last separator: "a/b.vmdwg" becomes "b.vmdwg".
        const size_t cut = text.find_last_of(u"/\\:");
        if (cut != std::u16string::npos) text.erase(0, cut + 1);
      }
      break;
    case TXITEM_TAG: {
      const char16_t* v = src.tag ? src.tag(tag_name) : nullptr;
      // Only a null answer counts as not found; an empty value falls through to the tag name
      // below.
      text = v ? v : u"*Not found*";
      break;
    }
    default:
      break;
  }
  if (text.empty()) text = tag_name;
}

}  // namespace veldb
