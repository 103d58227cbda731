#include "platform/MemClipboardImpl.h"

namespace wplat {

bool MemClipboard::SetItems(std::vector<Item> items) {
  // One entry a type: a second one of the same type would never be read.
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].type.empty()) return false;
    for (size_t j = 0; j < i; ++j) {
      if (items[j].type == items[i].type) return false;
    }
  }
  m_items = std::move(items);
  return true;
}

bool MemClipboard::GetItem(const std::string& type, std::vector<uint8_t>* data) {
  for (const Item& item : m_items) {
    if (item.type == type) {
      *data = item.data;
      return true;
    }
  }
  return false;
}

std::vector<std::string> MemClipboard::Types() {
  std::vector<std::string> types;
  for (const Item& item : m_items) types.push_back(item.type);
  return types;
}

}  // namespace wplat
