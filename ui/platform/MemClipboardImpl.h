// A clipboard kept in memory: what the headless back end offers, and what a
// back end without a system clipboard falls back to.
#pragma once

#include "tarnw/Platform.h"

namespace wplat {

class MemClipboard final : public IClipboard {
 public:
  bool SetItems(std::vector<Item> items) override;
  bool GetItem(const std::string& type, std::vector<uint8_t>* data) override;
  std::vector<std::string> Types() override;

 private:
  std::vector<Item> m_items;
};

}  // namespace wplat
